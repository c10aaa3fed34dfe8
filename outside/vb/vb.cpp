/*
 * Implements the runtime error object, the process-wide regional settings, Moneda's fixed-point
 * arithmetic and the text conversions of numbers and dates. The regional settings are read from
 * the system the first time anything asks for them, and every parser and formatter reads them
 * again at each call, so setRegional changes all later conversions. Money texts are parsed by
 * parseInvariant, with parseRegional first turning the regional separators into a plain decimal
 * point; CDbl and CCur both start there. Every range failure ends in ErrorDesbordamiento, which
 * throws VbError number 6.
 */
#include "vb.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kv {

void ErrorDesbordamiento() { throw VbError(kErrOverflow, QStringLiteral("Desbordamiento")); }

// The runtime_error text is the description; an empty source is replaced by a fixed default source
// name.
VbError::VbError(long number, const QString& description, const QString& source)
    : std::runtime_error(description.toStdString()),
      number_(number),
      description_(description),
      source_(source.isEmpty() ? QStringLiteral("rp_quevandil") : source) {}

// ---------------------------------------------------------------- regional

QLocale Regional::localeDe(const QLocale& sistema) {
    // A C or POSIX system locale reports the C language, so it falls back to Spanish (Argentina).
    if (sistema.language() == QLocale::C) return QLocale(QLocale::Spanish, QLocale::Argentina);
    return sistema;
}

Regional Regional::fromSystem() { return fromLocale(localeDe(QLocale::system())); }

Regional Regional::fromLocale(const QLocale& loc) {
    Regional r;
    // Qt gives the separators as strings; only their first character is kept, and an empty one
    // falls back to the point-decimal default.
    r.decimalSep = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
    r.groupSep = loc.groupSeparator().isEmpty() ? QLatin1Char(',') : loc.groupSeparator().at(0);
    // Lowercased so that 'M' and 'm' are found alike; the order comes from the first position of
    // d, m and y. Example: 'dd/MM/yyyy' gives d=0, m=3, y=6, so m<d fails and the order is dmy;
    // 'M/d/yy' gives m=0, d=2, so mdy.
    QString fmt = loc.dateFormat(QLocale::ShortFormat).toLower();
    int d = fmt.indexOf(QLatin1Char('d')), m = fmt.indexOf(QLatin1Char('m')), y = fmt.indexOf(QLatin1Char('y'));
    // If any of the three letters is missing, the default order dmy stays. Only y before m before
    // d gives ymd.
    if (d >= 0 && m >= 0 && y >= 0) {
        if (y < m && m < d) r.dateOrder = QStringLiteral("ymd");
        else if (m < d) r.dateOrder = QStringLiteral("mdy");
        else r.dateOrder = QStringLiteral("dmy");
    }
    // The date separator is the first '/', '-' or '.' in the format; if there is none, the default
    // '/' stays.
    for (QChar c : fmt)
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            r.dateSep = c;
            break;
        }
    // timeSep and fractionalDigits are never read from the locale here, so they keep their
    // defaults.
    return r;
}

// Only the number separators change; the date order and separator keep their defaults (dmy, '/').
Regional Regional::commaDecimal() {
    Regional r;
    r.decimalSep = QLatin1Char(',');
    r.groupSep = QLatin1Char('.');
    return r;
}

Regional Regional::pointDecimal() { return Regional(); }

namespace {
Regional& regionalStore() {
    // Built once, on the first call, from the system. setRegional overwrites this single object,
    // so every later conversion sees the new settings.
    static Regional r = Regional::fromSystem();
    return r;
}
}  // namespace

const Regional& regional() { return regionalStore(); }
void setRegional(const Regional& r) { regionalStore() = r; }

// ---------------------------------------------------------------- Moneda

namespace {
// Divides with rounding half to even.
template <class Int>
Int divHalfEven(Int num, Int den) {
    // Division truncates toward zero, so q is the truncated quotient and r carries num's sign.
    // Twice the remainder's size is compared with den: above it rounds away from zero, equal to it
    // rounds only an odd q. Example: 25/10 gives 2, 35/10 gives 4, -35/10 gives q=-3, which is
    // odd, so -4. Callers pass a positive den.
    Int q = num / den, r = num % den;
    Int twice = 2 * (r < 0 ? -r : r);
    if (twice > den || (twice == den && (q % 2 != 0))) q += (num < 0) ? -1 : 1;
    return q;
}
}  // namespace

bool Moneda::parseInvariant(const QString& text, Moneda& out) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool neg = false;
    int i = 0;
    // A leading sign is allowed only as the first character; a sign anywhere else fails the digit
    // test below.
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    // A whole part above this is out of range whatever follows; its digits
    // are still read, so that a long text that is no number stays no number.
    constexpr int64_t kFueraDeRango = std::numeric_limits<int64_t>::max() / kScale + 1;
    int64_t whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool any = false, point = false, roundUp = false, exactHalf = true, sawRoundDigit = false, tooBig = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        // Any character other than a digit or the first point makes the text no number, including
        // a second point or a blank inside it.
        if (!c.isDigit()) return false;
        any = true;
        int dgt = c.digitValue();
        if (!point) {
            // Once tooBig is set, whole stops growing, so it cannot overflow however many digits
            // follow.
            if (!tooBig) whole = whole * 10 + dgt;
            if (whole > kFueraDeRango) tooBig = true;
        } else if (fracDigits < 4) {
            frac = frac * 10 + dgt;
            ++fracDigits;
        } else if (!sawRoundDigit) {
            sawRoundDigit = true;
            roundUp = dgt > 5;
            exactHalf = dgt == 5;
        } else if (dgt != 0 && exactHalf) {
            roundUp = true;
            exactHalf = false;
        }
    }
    // A sign or a point with no digit is no number; '.5' and '5.' are numbers.
    if (!any) return false;
    if (tooBig) ErrorDesbordamiento();
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // Built in 128 bits so that rounding and sign come before the range check. Example:
    // '-922337203685477.5808' gives raw one above the int64 maximum, and it fits only after
    // negation.
    __int128 raw = __int128(whole) * kScale + frac;
    // A tie is decided on the magnitude: '0.00015' has frac 1, which is odd, so it becomes 2,
    // while '0.00025' stays 2.
    if (sawRoundDigit && (roundUp || (exactHalf && (raw % 2 != 0)))) ++raw;
    if (neg) raw = -raw;
    if (raw < std::numeric_limits<int64_t>::min() || raw > std::numeric_limits<int64_t>::max()) ErrorDesbordamiento();
    out.raw_ = int64_t(raw);
    return true;
}

// Only the first decimal separator becomes '.'. Group separators before it are dropped wherever
// they stand, with no check of grouping by threes. Any group separator after it is kept, so
// parseInvariant rejects the text. Example with comma decimals: '1.234,5' becomes '1234.5'.
bool Moneda::parseRegional(const QString& text, Moneda& out) {
    const Regional& r = regional();
    QString t = text.trimmed();
    QString clean;
    clean.reserve(t.size());
    bool seenDecimal = false;
    for (QChar c : t) {
        if (c == r.decimalSep && !seenDecimal) {
            clean += QLatin1Char('.');
            seenDecimal = true;
        } else if (c == r.groupSep && !seenDecimal) continue;
        else clean += c;
    }
    return parseInvariant(clean, out);
}

Moneda Moneda::fromDouble(double d) {
    double scaled = d * kScale;
    // The bound keeps the cast inside int64, and the finiteness test rejects NaN and infinities.
    // nearbyint in the default rounding mode rounds half to even.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18) ErrorDesbordamiento();
    return fromRaw(int64_t(std::nearbyint(scaled)));
}

Moneda Moneda::rounded(int decimals) const {
    // Four or more decimals leave the amount as it is; a negative count is treated as 0.
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t unit = 1;
    // unit is 10 to the power (4 - decimals). Example with 2 decimals: unit 100; raw 12350 gives q
    // 123, an exact half with q odd, so 124 and raw 12400 (1.24). Raw 12250 stays at 12200.
    for (int i = decimals; i < 4; ++i) unit *= 10;
    int64_t r;
    // Rounding up near either end of the range can give a multiple of unit beyond int64, hence the
    // overflow check.
    if (__builtin_mul_overflow(divHalfEven<int64_t>(raw_, unit), unit, &r)) ErrorDesbordamiento();
    return fromRaw(r);
}

Moneda Moneda::operator*(const Moneda& o) const {
    // Both raws carry the scale, so their product carries it twice, and one half-even division by
    // kScale restores four decimals. Example: 1.5 x 2.25 is 15000 x 22500 = 337500000, which
    // becomes 33750, i.e. 3.375.
    __int128 q = divHalfEven<__int128>(__int128(raw_) * o.raw_, kScale);
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) ErrorDesbordamiento();
    return fromRaw(int64_t(q));
}

Moneda Moneda::MulDiv(const Moneda& factor, int64_t divisor) const {
    if (divisor == 0) throw VbError(kErrDivByZero, QStringLiteral("División por cero"));
    // Scale and divisor form one denominator, so only one rounding happens. Example: 200 with
    // MulDiv(fromInt(121), 100) gives num 2000000 x 1210000 and den 1000000, so q = 2420000, i.e.
    // 242.
    __int128 num = __int128(raw_) * factor.raw_, den = __int128(kScale) * divisor;
    // divHalfEven needs a positive denominator, so a negative divisor moves its sign to the
    // numerator.
    if (den < 0) num = -num, den = -den;
    __int128 q = divHalfEven<__int128>(num, den);
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) ErrorDesbordamiento();
    return fromRaw(int64_t(q));
}

namespace {
// The magnitude of a raw amount (the lowest one has no positive twin).
uint64_t magnitud(int64_t raw) { return raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw); }
}  // namespace

QString Moneda::toInvariant() const {
    // Works on the magnitude so that the lowest amount, whose negation overflows, still prints.
    uint64_t a = magnitud(raw_);
    QString s = QString::number(a / kScale);
    uint64_t f = a % kScale;
    if (f) {
        // The fraction is padded to four digits, then its trailing zeros are stripped. Example:
        // raw 12345000 gives '1234' and '5000', then '5', so '1234.5'; raw 5 gives '0.0005'.
        QString fs = QString::number(f).rightJustified(4, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0'))) fs.chop(1);
        s += QLatin1Char('.') + fs;
    }
    // Zero is never signed, because only a negative raw gets the minus.
    return raw_ < 0 ? QLatin1Char('-') + s : s;
}

// ---------------------------------------------------------------- numbers

double Val(const QString& text) {
    // Blanks, tabs and line breaks are removed everywhere in the text, not only at its start, so
    // '1 2' reads as 12.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) s += c;
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) num += s[i++];
    bool point = false, digits = false;
    for (; i < s.size(); ++i) {
        // Only ASCII digits count. The number ends at the first character that is neither a digit
        // nor the first point.
        if (s[i].isDigit() && s[i].unicode() < 128) {
            num += s[i];
            digits = true;
        } else if (s[i] == QLatin1Char('.') && !point) {
            num += s[i];
            point = true;
        } else break;
    }
    // An exponent is taken only after some digit and only if digits follow the 'e' and its
    // optional sign: '1e3' reads as 1000, while '1e' and '1e-' read as 1.
    if (digits && i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) exp += s[j++];
        int start = exp.size();
        for (; j < s.size() && s[j].isDigit(); ++j) exp += s[j];
        if (exp.size() > start) num += exp;
    }
    // A sign or point with no digit gives 0.
    if (!digits) return 0.0;
    return num.toDouble();
}

double RoundHalfEven(double value, int decimals) {
    double p = std::pow(10.0, decimals);
    double x = value * p;
    // Compensate binary noise so that 1.125 rounds as written.
    double r = std::nearbyint(x);
    // diff is x's distance from its whole part toward zero. Within 1e-9 of one half, the tie goes
    // explicitly to the even neighbour. Example: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, -3.5
    // gives -4; with 2 decimals, 1.125 scales to 112.5 and gives 1.12.
    double diff = std::fabs(x - std::trunc(x));
    if (std::fabs(diff - 0.5) < 1e-9) {
        double fl = std::floor(x);
        r = (std::fmod(fl, 2.0) == 0.0) ? fl : fl + 1.0;
        if (x < 0) {
            double c = std::ceil(x);
            r = (std::fmod(c, 2.0) == 0.0) ? c : c - 1.0;
        }
    }
    return r / p;
}

int16_t CInt(double value) {
    // Rounded before the range test: 32767.4 passes, but 32767.5 rounds to the even 32768 and
    // overflows.
    double r = RoundHalfEven(value, 0);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) ErrorDesbordamiento();
    return int16_t(r);
}

int32_t CLng(double value) {
    double r = RoundHalfEven(value, 0);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) ErrorDesbordamiento();
    return int32_t(r);
}

double CDbl(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    Moneda m;
    bool numero = false, grande = false;
    try {
        numero = Moneda::parseRegional(text, m);
    } catch (const VbError&) {
        numero = grande = true;  // a number beyond the money range is still a number
    }
    if (!numero) throw VbError(kErrTypeMismatch, QStringLiteral("No coinciden los tipos"));
    // Keep precision beyond four decimals for plain numbers.
    const Regional& r = regional();
    QString t = text.trimmed();
    // Group separators go everywhere here; one after the decimal separator already failed the
    // parse above.
    t.remove(r.groupSep);
    t.replace(r.decimalSep, QLatin1Char('.'));
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok && grande) ErrorDesbordamiento();
    return ok ? d : m.toDouble();
}

Moneda CCur(const QString& text) {
    // An empty or blank text is zero, not an error; an overflow from the parse passes on as error
    // 6.
    if (text.trimmed().isEmpty()) return Moneda();
    Moneda m;
    if (!Moneda::parseRegional(text, m)) throw VbError(kErrTypeMismatch, QStringLiteral("No coinciden los tipos"));
    return m;
}

QString Str(double value) {
    // Fifteen significant digits. When that needs an exponent, ten fixed decimals are used
    // instead. Example: 1e-12 becomes '0.0000000000', then '0' once the zeros and the point are
    // stripped.
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) s = QString::number(value, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // Only the decimal point is localised; no group separators are added.
    s.replace(QLatin1Char('.'), regional().decimalSep);
    return s;
}

namespace {
// Formats digits of an exact decimal (given as whole-part digits and
// fraction digits) with a number mask.
QString applyNumberMask(bool negative, const QString& wholeDigits, const QString& fracDigitsIn, const QString& mask) {
    const Regional& r = regional();
    int dot = mask.indexOf(QLatin1Char('.'));
    QString intMask = dot >= 0 ? mask.left(dot) : mask;
    QString fracMask = dot >= 0 ? mask.mid(dot + 1) : QString();
    bool thousands = intMask.contains(QLatin1Char(','));
    QString im = intMask;
    im.remove(QLatin1Char(','));
    // minInt counts the '0' and '#' of the whole-part mask from its first '0' on: '#,##0' gives 1,
    // '000' gives 3, '##' gives 0.
    int minInt = 0;
    bool seenZero = false;
    for (QChar c : im) {
        if (c == QLatin1Char('0')) seenZero = true;
        if (seenZero && (c == QLatin1Char('0') || c == QLatin1Char('#'))) ++minInt;
    }
    // Leading zeros are stripped and a lone 0 cleared. So with no '0' in the whole mask, 0.5 with
    // '#.##' prints '.5'.
    QString w = wholeDigits;
    while (w.size() > 1 && w.startsWith(QLatin1Char('0'))) w.remove(0, 1);
    if (w == QLatin1String("0")) w.clear();
    while (w.size() < minInt) w.prepend(QLatin1Char('0'));
    // A separator goes in after every three digits from the right: '1234567' becomes '1,234,567'
    // with ',' grouping.
    if (thousands && w.size() > 3) {
        QString g;
        int n = 0;
        for (int i = w.size() - 1; i >= 0; --i) {
            g.prepend(w[i]);
            if (++n % 3 == 0 && i > 0) g.prepend(r.groupSep);
        }
        w = g;
    }
    QString f = fracDigitsIn;
    int minFrac = 0, maxFrac = 0;
    // minFrac is the position of the last '0' and maxFrac the count of '0' and '#': '0##' gives 1
    // and 3, '0#0' gives 3 and 3.
    for (QChar c : fracMask) {
        if (c == QLatin1Char('0')) {
            ++maxFrac;
            minFrac = maxFrac;
        } else if (c == QLatin1Char('#')) ++maxFrac;
    }
    // Extra digits are cut, not rounded; both callers round to the mask's decimals first.
    f = f.left(maxFrac);
    while (f.size() > minFrac && f.endsWith(QLatin1Char('0'))) f.chop(1);
    while (f.size() < minFrac) f += QLatin1Char('0');
    QString out = w;
    // A mask with a point always prints the separator, even when no fraction digit is left: 5 with
    // '0.' gives '5.' in point notation.
    if (dot >= 0) out += r.decimalSep + f;
    // No minus sign is printed when every digit of the output is zero.
    bool allZero = true;
    for (QChar c : out)
        if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
    if (negative && !allZero) out.prepend(QLatin1Char('-'));
    return out;
}

int maskDecimals(const QString& mask) {
    // Counts the '0' and '#' after the first point; other characters there are ignored.
    int dot = mask.indexOf(QLatin1Char('.'));
    if (dot < 0) return 0;
    int n = 0;
    for (QChar c : mask.mid(dot + 1))
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) ++n;
    return n;
}
}  // namespace

QString FormatNumber(const Moneda& value, const QString& mask) {
    // Moneda holds four decimals, so a mask asking for more is rounded at four, and the mask pads
    // the rest. The digits come from the raw value as exact text, never through a double.
    int dec = std::min(maskDecimals(mask), 4);
    Moneda m = value.rounded(dec);
    uint64_t a = magnitud(m.raw());
    QString whole = QString::number(a / Moneda::kScale);
    QString frac = QString::number(a % Moneda::kScale).rightJustified(4, QLatin1Char('0'));
    return applyNumberMask(m.raw() < 0, whole, frac, mask);
}

QString FormatNumber(double value, const QString& mask) {
    int dec = maskDecimals(mask);
    // Rounded half to even, then printed with exactly dec decimals; the sign is taken from the
    // rounded value.
    double r = RoundHalfEven(value, dec);
    QString s = QString::number(std::fabs(r), 'f', dec);
    int dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot >= 0 ? s.left(dot) : s;
    QString frac = dot >= 0 ? s.mid(dot + 1) : QString();
    return applyNumberMask(r < 0, whole, frac, mask);
}

QString FormatDate(const QDateTime& when, const QString& mask) {
    const Regional& r = regional();
    QString out;
    QDate d = when.date();
    QTime t = when.time();
    bool lastWasHour = false;
    int i = 0;
    // Counts a run of the same letter, case-blind; the run's length chooses the padding.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < mask.size() && mask[i + n].toLower() == c) ++n;
        return n;
    };
    while (i < mask.size()) {
        QChar c = mask[i].toLower();
        int n;
        if (c == QLatin1Char('d')) {
            n = run(c);
            out += n >= 2 ? QString::number(d.day()).rightJustified(2, QLatin1Char('0')) : QString::number(d.day());
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            n = run(c);
            // 'm' means minutes only right after an hour run: 'hh:mm' gives minutes and 'dd/mm'
            // the month. Literal characters and 'n' runs leave the flag as it is.
            int v = lastWasHour ? t.minute() : d.month();
            out += n >= 2 ? QString::number(v).rightJustified(2, QLatin1Char('0')) : QString::number(v);
            lastWasHour = false;
        } else if (c == QLatin1Char('n')) {
            n = run(c);
            out +=
                n >= 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0')) : QString::number(t.minute());
        } else if (c == QLatin1Char('y')) {
            n = run(c);
            // Three or more 'y' print four digits; one or two print the last two digits of the
            // year.
            out += n >= 3 ? QString::number(d.year()).rightJustified(4, QLatin1Char('0'))
                          : QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'));
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            n = run(c);
            out += n >= 2 ? QString::number(t.hour()).rightJustified(2, QLatin1Char('0')) : QString::number(t.hour());
            lastWasHour = true;
        } else if (c == QLatin1Char('s')) {
            n = run(c);
            out +=
                n >= 2 ? QString::number(t.second()).rightJustified(2, QLatin1Char('0')) : QString::number(t.second());
            lastWasHour = false;
        } else {
            // Any other character is copied one at a time.
            n = 1;
            if (mask[i] == QLatin1Char('/')) out += r.dateSep;
            else if (mask[i] == QLatin1Char(':')) out += r.timeSep;
            else out += mask[i];
        }
        i += n;
    }
    return out;
}

QDate ParseShortDate(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return QDate();
    QStringList parts;
    QString cur;
    for (QChar c : t) {
        if (c.isDigit()) cur += c;
        else if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == regional().dateSep) {
            parts << cur;
            cur.clear();
        } else return QDate();
    }
    parts << cur;
    // Exactly three non-empty parts are needed: '1/2' and '1//2' give a null date.
    if (parts.size() != 3) return QDate();
    for (const QString& p : parts)
        if (p.isEmpty()) return QDate();
    const QString order = regional().dateOrder;
    int vals[3] = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
    int d = 0, m = 0, y = 0, ylen = 0;
    for (int k = 0; k < 3; ++k) {
        // The regional order assigns each part, by position, to day, month or year.
        QChar o = order[k];
        if (o == QLatin1Char('d')) d = vals[k];
        else if (o == QLatin1Char('m')) m = vals[k];
        else {
            y = vals[k];
            ylen = parts[k].size();
        }
    }
    // A one- or two-digit year gets a century: below 30 goes to the 2000s, so '29' gives 2029 and
    // '30' gives 1930. Three digits, or more than four, are rejected.
    if (ylen <= 2) y += (y < 30) ? 2000 : 1900;
    else if (ylen != 4) return QDate();
    // QDate rejects impossible days, so '31/02/2020' gives a null date.
    QDate date(y, m, d);
    return date.isValid() ? date : QDate();
}

QString ShortDate(const QDate& date) {
    // Day and month are padded to two digits and the year to four, in the regional order. Any
    // order other than mdy or ymd is written day first.
    if (!date.isValid()) return QString();
    const Regional& r = regional();
    QString dd = QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
    QString mm = QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
    QString yy = QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    if (r.dateOrder == QLatin1String("mdy")) return mm + r.dateSep + dd + r.dateSep + yy;
    if (r.dateOrder == QLatin1String("ymd")) return yy + r.dateSep + mm + r.dateSep + dd;
    return dd + r.dateSep + mm + r.dateSep + yy;
}

// ---------------------------------------------------------------- texts

QString Trim(const QString& s) {
    // Only the space character is removed, from both ends; tabs and line breaks stay.
    int b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// A negative count is treated as 0.
QString Left(const QString& s, int n) { return s.left(std::max(0, n)); }

QString Mid(const QString& s, int start1, int n) {
    // start1 counts from 1, and below 1 it raises error 5. A negative n takes the rest of the
    // text.
    if (start1 < 1) throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return n < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, n);
}

int InStr(const QString& hay, const QString& needle, bool ignoreCase, int start1) {
    // Positions are 1-based both ways; 0 means not found. Example: InStr("abcabc", "c", false, 4)
    // searches from index 3, finds 5 and returns 6.
    if (start1 < 1) start1 = 1;
    int p = hay.indexOf(needle, start1 - 1, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return p < 0 ? 0 : p + 1;
}

QString ValorTexto(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    // Doubles go through Str, so they get the regional decimal separator and no exponent; other
    // types use QVariant's own text.
    if (v.typeId() == QMetaType::Double) return Str(v.toDouble());
    return v.toString();
}

QString ProperCase(const QString& s) {
    QString out = s;
    bool inicio = true;
    for (QChar& c : out) {
        // Vertical tab, form feed and the null character also separate words. Example: "o'BRIEN"
        // gives "O'brien", since the apostrophe does not start a word.
        const bool separador = c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                               c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f') ||
                               c == QChar(0);
        if (separador) {
            inicio = true;
            continue;
        }
        c = inicio ? c.toUpper() : c.toLower();
        inicio = false;
    }
    return out;
}

}  // namespace kv
