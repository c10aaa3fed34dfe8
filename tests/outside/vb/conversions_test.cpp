// The runtime's conversions, money and masks under pinned locales; the
// cipher and the INI reader.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/cifrado.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace kv;

TEST(Conversions, LeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"12abc", 12}, {"2.5", 2.5}, {"abc", 0}, {"", 0}, {" ", 0}, {" 1 2 3", 123}, {"-4.5x", -4.5}, {"1e3", 1000},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.first)), c.second) << c.first;
}

// A system without regional settings counts as Argentina; a real one wins.
TEST(Conversions, RegionalSettingsFromTheSystemLocale) {
    const struct {
        const char* sistema;
        const char* usado;
        char decimal, grupo;
        const char* orden;
    } casos[] = {
        {"C", "es_AR", ',', '.', "dmy"},
        {"en_US", "en_US", '.', ',', "mdy"},
        {"es_AR", "es_AR", ',', '.', "dmy"},
        {"de_DE", "de_DE", ',', '.', "dmy"},
    };
    for (const auto& c : casos) {
        const QLocale usado = Regional::localeDe(QLocale(QString::fromLatin1(c.sistema)));
        EXPECT_EQ(usado.name().toStdString(), c.usado);
        const Regional r = Regional::fromLocale(usado);
        EXPECT_EQ(r.decimalSep, QLatin1Char(c.decimal)) << c.sistema;
        EXPECT_EQ(r.groupSep, QLatin1Char(c.grupo)) << c.sistema;
        EXPECT_EQ(r.dateOrder.toStdString(), c.orden) << c.sistema;
    }
}

TEST(Conversions, HalfToEvenAndOverflow) {
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.125, 2), 1.12);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.375, 2), 1.38);
    EXPECT_EQ(CInt(32767.4), 32767);
    try {
        CInt(40000);
        FAIL();
    } catch (const VbError& e) { EXPECT_EQ(e.number(), 6); }
}

TEST(Conversions, MoneyIsExactUnderEitherLocale) {
    setRegional(Regional::commaDecimal());
    Moneda m = CCur(QStringLiteral("1.234,567"));
    EXPECT_EQ(m.raw(), 12345670);
    EXPECT_EQ(FormatNumber(m, QStringLiteral("###,###,###,###0.00")), QStringLiteral("1.234,57"));
    EXPECT_EQ(FormatNumber(m, QStringLiteral("############0.00")), QStringLiteral("1234,57"));
    EXPECT_EQ(FormatNumber(CCur(QStringLiteral("0,125")), QStringLiteral("0.00")), QStringLiteral("0,12"));
    EXPECT_THROW(CCur(QStringLiteral("doce")), VbError);
    EXPECT_EQ(Str(10.0 / 4), QStringLiteral("2,5"));
    setRegional(Regional::pointDecimal());
    EXPECT_EQ(CCur(QStringLiteral("1,234.5")).raw(), 12345000);
    EXPECT_EQ((Moneda::fromInt(3) + CCur(QStringLiteral("0.1"))).toInvariant(), QStringLiteral("3.1"));
    EXPECT_EQ(Moneda::fromRaw(25000).rounded(0).raw(), 20000);
    EXPECT_EQ(FormatNumber(-0.001, QStringLiteral("0.00")), QStringLiteral("0.00"));
}

TEST(Conversions, AmountsBeyondTheRangeAreTheOverflowError) {
    setRegional(Regional::commaDecimal());
    struct Caso {
        const char* texto;
        long error;
        int64_t raw;
    } casos[] = {
        {"922337203685477,8", kErrOverflow, 0},
        {"922.337.203.685.478", kErrOverflow, 0},
        {"-922337203685477,5809", kErrOverflow, 0},
        {"922337203685477,58075", kErrOverflow, 0},  // rounds up past the top
        {"123456789012345678901234567890123456789012", kErrOverflow, 0},
        {"123456789012345678901234567890123456789012x", kErrTypeMismatch, 0},
        {"922337203685477,5807", 0, std::numeric_limits<int64_t>::max()},
        {"-922337203685477,5808", 0, std::numeric_limits<int64_t>::min()},
        {"922337203685477,58074", 0, std::numeric_limits<int64_t>::max()},
    };
    for (const Caso& c : casos) {
        try {
            Moneda m = CCur(QString::fromUtf8(c.texto));
            EXPECT_EQ(c.error, 0) << c.texto;
            EXPECT_EQ(m.raw(), c.raw) << c.texto;
        } catch (const VbError& e) { EXPECT_EQ(e.number(), c.error) << c.texto; }
    }
    // A number beyond the money range is still a number for CDbl.
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("922337203685477,8")), 922337203685477.8);
    // Rounding for a mask, sums and the lowest amount.
    const Moneda tope = Moneda::fromRaw(std::numeric_limits<int64_t>::max());
    const Moneda piso = Moneda::fromRaw(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(FormatNumber(CCur(QStringLiteral("922337203685477,4")), QStringLiteral("0")),
              QStringLiteral("922337203685477"));
    EXPECT_EQ(piso.toInvariant(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(FormatNumber(piso, QStringLiteral("0.0000")), QStringLiteral("-922337203685477,5808"));
    const std::function<void()> desbordan[] = {
        [] { FormatNumber(CCur(QStringLiteral("922337203685477,5")), QStringLiteral("0")); },
        [&] { (void)tope.rounded(3); },
        [&] { (void)(tope + Moneda::fromRaw(1)); },
        [&] { (void)(piso - Moneda::fromRaw(1)); },
        [&] { (void)-piso; },
        [&] { (void)(tope * 2); },
        [] { (void)Moneda::fromInt(922337203685478); },
    };
    for (const auto& f : desbordan) {
        try {
            f();
            ADD_FAILURE() << "sin desbordamiento";
        } catch (const VbError& e) { EXPECT_EQ(e.number(), kErrOverflow); }
    }
    setRegional(Regional::pointDecimal());
}

TEST(Conversions, DateMasksAndShortDates) {
    QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatDate(t, QStringLiteral("dd/mm/yy hh:mm")), QStringLiteral("05/03/24 14:07"));
    EXPECT_EQ(FormatDate(t, QStringLiteral("mm-dd-yyyy")), QStringLiteral("03-05-2024"));
    EXPECT_EQ(FormatDate(t, QStringLiteral("hhmmss")), QStringLiteral("140709"));
    EXPECT_EQ(ParseShortDate(QStringLiteral("31/01/2021")), QDate(2021, 1, 31));
    EXPECT_EQ(ParseShortDate(QStringLiteral("1/2/24")), QDate(2024, 2, 1));
    EXPECT_FALSE(ParseShortDate(QStringLiteral("31/02/2021")).isValid());
    EXPECT_FALSE(ParseShortDate(QStringLiteral("hoy")).isValid());
}

TEST(ErrorConvention, RetryIgnoreAbort) {
    int intentos = 0, despues = 0;
    std::deque<int> respuestas = {4, 5};
    auto reporter = [&](const VbError&) {
        int r = respuestas.front();
        respuestas.pop_front();
        return r;
    };
    bool ok = RunSteps({[&] {
                            ++intentos;
                            throw VbError(11, QStringLiteral("x"));
                        },
                        [&] { ++despues; }},
                       reporter);
    EXPECT_TRUE(ok);
    EXPECT_EQ(intentos, 2);  // retried once, then ignored
    EXPECT_EQ(despues, 1);
    ok = RunSteps({[&] { throw VbError(11, QStringLiteral("x")); }, [&] { ++despues; }},
                  [](const VbError&) { return 3; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(despues, 1);
    IgnoreErrors({[&] { throw std::runtime_error("x"); }, [&] { ++despues; }});
    EXPECT_EQ(despues, 2);
}

// A key file that is damaged or can't be read is reported and left alone:
// the values enciphered with it read again once the key is restored.
TEST(Utilities, DamagedKeyIsReportedNeverReplaced) {
    kvtest::ProgramFolder pf;
    const QString ruta = pf.path() + QStringLiteral("clave.key");
    const QString guardado = Cifrar(QStringLiteral("brenozu"));
    const QByteArray buena = kvtest::ReadFile(ruta);
    ASSERT_EQ(buena.size(), 64);
    for (const QByteArray& danada : {buena.left(20), QByteArray("no es una clave\n"), QByteArray()}) {
        kvtest::WriteFile(ruta, danada);
        try {
            Cifrar(QStringLiteral("otra"));
            ADD_FAILURE() << "a value was enciphered with a key other than the stored values'";
        } catch (const VbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("está dañado"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("clave.key")));
        }
        EXPECT_EQ(Descifrar(guardado), QString());
        EXPECT_EQ(kvtest::ReadFile(ruta), danada);
    }
    ASSERT_EQ(ui::testing::Shown().size(), 1u);  // told once
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(QStringLiteral("No se puede usar la clave de cifrado")));
    EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbCritical);
    // A key that can't be read at all is not replaced either.
    QFile::remove(ruta);
    ASSERT_TRUE(QDir().mkdir(ruta));
    EXPECT_THROW(Cifrar(QStringLiteral("otra")), VbError);
    EXPECT_TRUE(QFileInfo(ruta).isDir());
    ASSERT_TRUE(QDir().rmdir(ruta));
    // The key back: the stored value reads again.
    kvtest::WriteFile(ruta, buena);
    EXPECT_EQ(Descifrar(guardado), QStringLiteral("brenozu"));
}

// An INI file written on a disk that fills up midway keeps every section it
// had: the new one takes its place whole or not at all.
TEST(Utilities, AnIniWrittenOnAFullDiskKeepsItsSections) {
    kvtest::ProgramFolder pf;
    QByteArray antes;
    for (int i = 0; i < 400; ++i) antes += QStringLiteral("[PUESTO%1|ANA]\r\nStyles=%2\r\n").arg(i).arg(i % 5).toUtf8();
    const QString ruta = pf.path() + QStringLiteral("RM407ts.INI");
    kvtest::WriteFile(ruta, antes);
    for (qint64 limite : {qint64(antes.size()) - 10, qint64(antes.size()) / 2, qint64(100)}) {
        SCOPED_TRACE(limite);
        bool escrito;
        {
            kvtest::LimiteArchivos limitado(limite);
            escrito = objIni().EscribirValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO0|ANA"),
                                             QStringLiteral("FlatToolbars"), QStringLiteral("0"));
        }
        EXPECT_FALSE(escrito);
        EXPECT_EQ(kvtest::ReadFile(ruta), antes);
        EXPECT_EQ(QDir(pf.path()).entryList({QStringLiteral("RM407ts*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("RM407ts.INI")});
    }
    ASSERT_TRUE(objIni().EscribirValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO0|ANA"),
                                       QStringLiteral("FlatToolbars"), QStringLiteral("0")));
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO399|ANA"),
                                 QStringLiteral("Styles"), QString()),
              QStringLiteral("4"));
}

TEST(Utilities, CipherAndIni) {
    kvtest::ProgramFolder pf;
    QString c = Cifrar(QStringLiteral("brenozu"));
    EXPECT_NE(c, QStringLiteral("brenozu"));
    EXPECT_NE(c, Cifrar(QStringLiteral("brenozu")));  // a new nonce each time
    EXPECT_EQ(Descifrar(c), QStringLiteral("brenozu"));
    QString tampered = c;
    tampered[tampered.size() - 3] =
        tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(Descifrar(tampered), QString());
    EXPECT_EQ(QFile(pf.path() + QStringLiteral("clave.key")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    QFile ini(pf.path() + QStringLiteral("rm407TS.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PUESTO1|ANA]\r\nFlatToolbars = 0\r\n[sala 2|X]\r\nclave=valor con = igual\r\n");
    ini.close();
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("puesto1|ana"),
                                 QStringLiteral("FLATTOOLBARS"), QStringLiteral("1")),
              QStringLiteral("0"));
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("SALA 2|x"), QStringLiteral("clave"),
                                 QString()),
              QStringLiteral("valor con = igual"));
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("NADA"), QStringLiteral("clave"),
                                 QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(
        objIni().LeerValor(QStringLiteral("otro.ini"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("d")),
        QStringLiteral("d"));
}
