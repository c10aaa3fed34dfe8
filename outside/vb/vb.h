// Run-time errors, regional settings and the number, money and date
// conversions that every routine of the family follows. They exist here once.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

class QLocale;

namespace kv {

// A run-time error: number, description and the source that raised it.
// Routines raise it; the error convention (errconv.h) reports it.
class VbError : public std::runtime_error {
public:
    VbError(long number, const QString& description, const QString& source = QString());
    long number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }

private:
    long number_;
    QString description_;
    QString source_;
};

// Common error numbers of the runtime.
enum : long {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrSubscript = 9,
    kErrDivByZero = 11,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrPathNotFound = 76,
};

// The user's regional settings. One object for the whole program; tests pin it.
// A system without regional settings (the C or POSIX locale, C.UTF-8 too)
// counts as Spanish (Argentina), the family's own; any other system locale
// is taken as it is.
struct Regional {
    QChar decimalSep = QLatin1Char('.');
    QChar groupSep = QLatin1Char(',');
    QChar dateSep = QLatin1Char('/');
    QChar timeSep = QLatin1Char(':');
    int fractionalDigits = 2;
    // Order of the short date: "dmy", "mdy" or "ymd".
    QString dateOrder = QStringLiteral("dmy");

    static Regional fromSystem();
    static Regional fromLocale(const QLocale& loc);
    // The locale whose settings the program uses, given the system's.
    static QLocale localeDe(const QLocale& sistema);
    static Regional commaDecimal();  // 1.234,56 - dd/mm/yyyy
    static Regional pointDecimal();  // 1,234.56 - dd/mm/yyyy
};

const Regional& regional();
void setRegional(const Regional& r);

// Raises the overflow error (6).
[[noreturn]] void ErrorDesbordamiento();

// Fixed-point amount with four decimals (the family's currency type), from
// -922337203685477.5808 to 922337203685477.5807. A result outside that
// range raises the overflow error (6), as the runtime does.
class Moneda {
public:
    static constexpr int64_t kScale = 10000;
    constexpr Moneda() = default;
    static Moneda fromRaw(int64_t raw) {
        Moneda m;
        m.raw_ = raw;
        return m;
    }
    static Moneda fromInt(int64_t whole) {
        int64_t r;
        if (__builtin_mul_overflow(whole, kScale, &r)) ErrorDesbordamiento();
        return fromRaw(r);
    }
    // Exact conversion of a decimal text written with "." (no separators).
    // False when the text is no number; a number outside the range raises
    // the overflow error (6).
    static bool parseInvariant(const QString& text, Moneda& out);
    // A text in the user's regional notation (thousands separators allowed);
    // false and the overflow error as parseInvariant.
    static bool parseRegional(const QString& text, Moneda& out);
    // From a double (rounded half to even at the fourth decimal).
    static Moneda fromDouble(double d);

    int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / kScale; }
    // Rounded to the given decimals (0..4), an exact half to the even neighbour.
    Moneda rounded(int decimals) const;
    // Text with "." and all needed decimals ("1234.5").
    QString toInvariant() const;

    Moneda operator+(Moneda o) const {
        int64_t r;
        if (__builtin_add_overflow(raw_, o.raw_, &r)) ErrorDesbordamiento();
        return fromRaw(r);
    }
    Moneda operator-(Moneda o) const {
        int64_t r;
        if (__builtin_sub_overflow(raw_, o.raw_, &r)) ErrorDesbordamiento();
        return fromRaw(r);
    }
    Moneda operator-() const { return Moneda() - *this; }
    Moneda operator*(int64_t k) const {
        int64_t r;
        if (__builtin_mul_overflow(raw_, k, &r)) ErrorDesbordamiento();
        return fromRaw(r);
    }
    // The product of two amounts (a price by a quantity), rounded half to
    // even at the fourth decimal; beyond the range the overflow error (6).
    Moneda operator*(const Moneda& o) const;
    // The amount by a factor, divided by a whole number (a price and a
    // percentage: MulDiv(100 + rate, 100)), exact up to one rounding half to
    // even at the fourth decimal; beyond the range the overflow error (6),
    // a divisor 0 the division error (11).
    Moneda MulDiv(const Moneda& factor, int64_t divisor) const;
    Moneda& operator+=(Moneda o) { return *this = *this + o; }
    bool operator==(const Moneda& o) const = default;
    auto operator<=>(const Moneda& o) const = default;

private:
    int64_t raw_ = 0;
};

// The leading number of a text, decimal point ".", blanks skipped, 0 when
// there is none ("12abc" gives 12, "2.5" gives 2.5, "abc" gives 0).
double Val(const QString& text);

// Half-to-even rounding to a number of decimals.
double RoundHalfEven(double value, int decimals = 0);

// Whole-number conversions with half-to-even rounding; outside the range the
// overflow error (6) is raised.
int16_t CInt(double value);
int32_t CLng(double value);

// A text in the user's regional notation as a number; an empty or blank
// text gives 0; anything else that is not a number raises the type error (13).
double CDbl(const QString& text);
Moneda CCur(const QString& text);

// The number as the runtime writes it (no thousands separators, the
// regional decimal separator, no trailing zeros).
QString Str(double value);

// Format-style number masks: "0" digit, "#" optional digit, "." decimal,
// "," thousands; the output uses the regional separators.
QString FormatNumber(const Moneda& value, const QString& mask);
QString FormatNumber(double value, const QString& mask);

// Date and time masks: d, dd, m, mm (minutes after h/hh), yy, yyyy, h, hh,
// n/nn (minutes), s, ss; "/" and ":" stand for the regional separators.
QString FormatDate(const QDateTime& when, const QString& mask);

// A date typed in the user's short-date form (d/m/y order from the locale,
// two or four digit year). Invalid gives a null date.
QDate ParseShortDate(const QString& text);
QString ShortDate(const QDate& date);

// Text helpers of the runtime.
QString Trim(const QString& s);  // blanks only, as the runtime trims
QString Left(const QString& s, int n);
QString Mid(const QString& s, int start1, int n = -1);
int InStr(const QString& hay, const QString& needle, bool ignoreCase = false, int start1 = 1);

// Null-safe text of a value: Null gives the empty text.
QString ValorTexto(const QVariant& v);

// The text with the first letter of each word in capitals and the others in
// small letters; words are separated by blanks, tabs and line breaks.
QString ProperCase(const QString& s);

}  // namespace kv
