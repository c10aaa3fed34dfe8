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

// Val reads the number at the start of a text, skipping blanks even between digits and accepting a
// sign, a point decimal and an exponent; with no digits it gives 0.
TEST(Conversions, LeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"12abc", 12}, {"2.5", 2.5}, {"abc", 0}, {"", 0}, {" ", 0}, {" 1 2 3", 123}, {"-4.5x", -4.5}, {"1e3", 1000},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.first)), c.second) << c.first;
}

// A system without regional settings counts as Argentina; a real one wins.
TEST(Conversions, RegionalSettingsFromTheSystemLocale) {
    // Regional::localeDe turns the "C" locale into es_AR and keeps any named locale; fromLocale
    // then takes that locale's decimal and group separators and its day, month, year order.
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

// CCur keeps four decimals exactly, so "1.234,567" is raw 12345670. FormatNumber also rounds half
// to even, so 0,125 shows as 0,12, and group separators appear only where the mask has commas.
TEST(Conversions, MoneyIsExactUnderEitherLocale) {
    setRegional(Regional::commaDecimal());
    Moneda m = CCur(QStringLiteral("1.234,567"));
    EXPECT_EQ(m.raw(), 12345670);
    EXPECT_EQ(FormatNumber(m, QStringLiteral("###,###,###,###0.00")), QStringLiteral("1.234,57"));
    EXPECT_EQ(FormatNumber(m, QStringLiteral("############0.00")), QStringLiteral("1234,57"));
    EXPECT_EQ(FormatNumber(CCur(QStringLiteral("0,125")), QStringLiteral("0.00")), QStringLiteral("0,12"));
    EXPECT_THROW(CCur(QStringLiteral("doce")), VbError);
    // Str writes the decimal separator of the current regional settings.
    EXPECT_EQ(Str(10.0 / 4), QStringLiteral("2,5"));
    setRegional(Regional::pointDecimal());
    EXPECT_EQ(CCur(QStringLiteral("1,234.5")).raw(), 12345000);
    EXPECT_EQ((Moneda::fromInt(3) + CCur(QStringLiteral("0.1"))).toInvariant(), QStringLiteral("3.1"));
    // Raw 25000 is 2.5, which rounds to the even 2, raw 20000.
    EXPECT_EQ(Moneda::fromRaw(25000).rounded(0).raw(), 20000);
    // A value that rounds to zero is shown without a minus sign.
    EXPECT_EQ(FormatNumber(-0.001, QStringLiteral("0.00")), QStringLiteral("0.00"));
}

// Amounts are a signed 64-bit count of ten-thousandths, from -922337203685477.5808 to
// 922337203685477.5807. CCur rounds a fifth decimal before checking the range, so ,58075 rounds up
// past the top while ,58074 stays on it. An over-long number is an overflow, but a text that is
// not a number is a type mismatch first.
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
            // A case that should have thrown but returned fails here, because its c.error is
            // non-zero.
            EXPECT_EQ(c.error, 0) << c.texto;
            EXPECT_EQ(m.raw(), c.raw) << c.texto;
        } catch (const VbError& e) { EXPECT_EQ(e.number(), c.error) << c.texto; }
    }
    // A number beyond the money range is still a number for CDbl.
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("922337203685477,8")), 922337203685477.8);
    // Rounding for a mask, sums and the lowest amount.
    const Moneda tope = Moneda::fromRaw(std::numeric_limits<int64_t>::max());
    const Moneda piso = Moneda::fromRaw(std::numeric_limits<int64_t>::min());
    // Mask rounding: ,4 rounds down to 922337203685477, which is in range; the ,5 case in the list
    // below rounds up past the top.
    EXPECT_EQ(FormatNumber(CCur(QStringLiteral("922337203685477,4")), QStringLiteral("0")),
              QStringLiteral("922337203685477"));
    // The lowest amount prints whole both in the invariant form and under a mask, where the mask
    // uses the regional comma decimal.
    EXPECT_EQ(piso.toInvariant(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(FormatNumber(piso, QStringLiteral("0.0000")), QStringLiteral("-922337203685477,5808"));
    // Each of these must throw the overflow error. Rounding the top to three decimals gives .581,
    // adding 1 to the top or subtracting 1 from the bottom steps outside the range, negating the
    // bottom has no positive counterpart, and fromInt gets a whole number one past the top.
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
    // Restores point decimals for the tests that follow.
    setRegional(Regional::pointDecimal());
}

// In a date mask, mm means minutes after hh and month otherwise. ParseShortDate reads day first,
// reads the year 24 as 2024, and gives an invalid QDate for impossible dates and for words.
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

// The reporter's answers are message-box results: 4 retries the failing step, 5 ignores it and
// moves on, and 3 aborts, so later steps don't run and RunSteps returns false.
TEST(ErrorConvention, RetryIgnoreAbort) {
    int intentos = 0, despues = 0;
    std::deque<int> respuestas = {4, 5};
    auto reporter = [&](const VbError&) {
        int r = respuestas.front();
        respuestas.pop_front();
        return r;
    };
    // The first step fails twice: the answer 4 runs it again, then the answer 5 skips it, so
    // intentos ends at 2 and the second step still runs.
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
    // IgnoreErrors goes on past any exception, a std::runtime_error included, so despues reaches
    // 2.
    IgnoreErrors({[&] { throw std::runtime_error("x"); }, [&] { ++despues; }});
    EXPECT_EQ(despues, 2);
}

// A key file that is damaged or can't be read is reported and left alone:
// the values enciphered with it read again once the key is restored.
TEST(Utilities, DamagedKeyIsReportedNeverReplaced) {
    // The first Cifrar leaves a 64-byte key at ruta, read back as the good copy to restore later.
    kvtest::ProgramFolder pf;
    const QString ruta = pf.path() + QStringLiteral("clave.key");
    const QString guardado = Cifrar(QStringLiteral("brenozu"));
    const QByteArray buena = kvtest::ReadFile(ruta);
    ASSERT_EQ(buena.size(), 64);
    // A truncated key, plain text and an empty file: each must make Cifrar throw naming the file,
    // make Descifrar give an empty string for the old value, and leave the damaged bytes
    // untouched.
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
    // The user sees one critical message across all three damaged keys, not one per call.
    ASSERT_EQ(ui::testing::Shown().size(), 1u);  // told once
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(QStringLiteral("No se puede usar la clave de cifrado")));
    EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbCritical);
    // A key that can't be read at all is not replaced either.
    QFile::remove(ruta);
    // A directory in the key's place makes the key unreadable; Cifrar must throw, and the
    // directory must still be there afterwards.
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
    // 400 sections make a file large enough to be cut off at several points while it is rewritten.
    kvtest::ProgramFolder pf;
    QByteArray antes;
    for (int i = 0; i < 400; ++i) antes += QStringLiteral("[PUESTO%1|ANA]\r\nStyles=%2\r\n").arg(i).arg(i % 5).toUtf8();
    const QString ruta = pf.path() + QStringLiteral("RM407ts.INI");
    kvtest::WriteFile(ruta, antes);
    // Writes are limited to just under the file's size, to half of it and to 100 bytes. In each
    // case the write must report failure, the file must keep its old bytes, and no other file
    // starting with RM407ts, hidden ones included, may be left behind.
    for (qint64 limite : {qint64(antes.size()) - 10, qint64(antes.size()) / 2, qint64(100)}) {
        SCOPED_TRACE(limite);
        bool escrito;
        {
            // The limit holds only inside this block, so the checks after it read the file freely.
            kvtest::LimiteArchivos limitado(limite);
            escrito = objIni().EscribirValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO0|ANA"),
                                             QStringLiteral("FlatToolbars"), QStringLiteral("0"));
        }
        EXPECT_FALSE(escrito);
        EXPECT_EQ(kvtest::ReadFile(ruta), antes);
        EXPECT_EQ(QDir(pf.path()).entryList({QStringLiteral("RM407ts*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("RM407ts.INI")});
    }
    // With no limit the same write succeeds and the last section still reads: PUESTO399 has Styles
    // 399 % 5 = 4.
    ASSERT_TRUE(objIni().EscribirValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO0|ANA"),
                                       QStringLiteral("FlatToolbars"), QStringLiteral("0")));
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("PUESTO399|ANA"),
                                 QStringLiteral("Styles"), QString()),
              QStringLiteral("4"));
}

// An INI file is read in its own code page: UTF-8 when it is valid UTF-8
// (with or without a BOM), else windows-1252; with CRLF or LF line ends.
TEST(Utilities, AnIniIsReadInItsOwnCodePage) {
    // The same section, path and password in four encodings and line-end styles; each file must
    // read back the same text.
    kvtest::ProgramFolder pf;
    const std::pair<const char*, QByteArray> archivos[] = {
        {"UTF-8 with a BOM, CRLF",
         "\xEF\xBB\xBF[DEP\xC3\x93SITO|ANA]\r\nServidor=/srv/Facturaci\xC3\xB3n\r\nClave=contrase\xC3\xB1"
         "a\r\n"},
        {"UTF-8, LF",
         "[DEP\xC3\x93SITO|ANA]\nServidor=/srv/Facturaci\xC3\xB3n\nClave=contrase\xC3\xB1"
         "a\n"},
        {"windows-1252, CRLF",
         "[DEP\xD3SITO|ANA]\r\nServidor=/srv/Facturaci\xF3n\r\nClave=contrase\xF1"
         "a\r\n"},
        {"windows-1252, LF, no final line end",
         "[DEP\xD3SITO|ANA]\nServidor=/srv/Facturaci\xF3n\nClave=contrase\xF1"
         "a"},
    };
    for (const auto& [nombre, bytes] : archivos) {
        SCOPED_TRACE(nombre);
        kvtest::WriteFile(pf.path() + QStringLiteral("RM407ts.INI"), bytes);
        // The section and key are looked up in a different case than written, the accented capital
        // included, so names match without regard to case.
        auto leer = [](const char* clave) {
            return objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("depósito|ana"),
                                      QString::fromUtf8(clave), QStringLiteral("ninguno"));
        };
        EXPECT_EQ(leer("Servidor"), QStringLiteral("/srv/Facturación"));
        EXPECT_EQ(leer("clave"), QStringLiteral("contraseña"));
    }
}

// Writing one key changes only its line (or adds it after its section's last
// key, or its section at the end), in the file's code page and line ends;
// every other line keeps its bytes. A file of plain ASCII, or a new one,
// takes windows-1252 unless the value needs UTF-8. A value the file's code
// page can't hold, or that would make the file read in another one, is
// refused and the file left as it was.
TEST(Utilities, WritingAKeyKeepsTheFilesCodePageAndEveryOtherLine) {
    // cajas is windows-1252 with CRLF line ends, a comment line, a blank line and two sections.
    kvtest::ProgramFolder pf;
    const QByteArray cajas =
        "; Cajas del dep\xF3sito\r\n[CAJA1|ANA]\r\nServidor=/srv/Facturaci\xF3n\r\n"
        "Clave=contrase\xF1"
        "a\r\n\r\n[DEP\xD3SITO|ANA]\r\nStyles=2\r\n";
    struct Caso {
        const char* nombre;
        QByteArray antes;  // null: no file
        const char *seccion, *clave, *valor;
        QByteArray despues;  // null: refused, the file as it was
    };
    // The expected bytes of each case show where a new key or section goes and which encoding each
    // value takes. The last two cases are refused: one for a character windows-1252 can't hold,
    // the other for a value that would make the file read as UTF-8.
    const Caso casos[] = {
        {"windows-1252 CRLF, a key changed", cajas, "caja1|ana", "Servidor", "/srv/Depósito",
         "; Cajas del dep\xF3sito\r\n[CAJA1|ANA]\r\nServidor=/srv/Dep\xF3sito\r\nClave=contrase\xF1"
         "a\r\n\r\n[DEP\xD3SITO|ANA]\r\nStyles=2\r\n"},
        {"windows-1252 CRLF, a key added", cajas, "CAJA1|ANA", "Usuario", "Ñandú",
         "; Cajas del dep\xF3sito\r\n[CAJA1|ANA]\r\nServidor=/srv/Facturaci\xF3n\r\nClave=contrase\xF1"
         "a\r\nUsuario=\xD1"
         "and\xFA\r\n\r\n[DEP\xD3SITO|ANA]\r\nStyles=2\r\n"},
        {"windows-1252 CRLF, a section added", cajas, "CAJA Ñ|ANA", "Styles", "1",
         cajas + "[CAJA \xD1|ANA]\r\nStyles=1\r\n"},
        {"windows-1252 CRLF, a key of another section", cajas, "Depósito|Ana", "Styles", "Ó",
         "; Cajas del dep\xF3sito\r\n[CAJA1|ANA]\r\nServidor=/srv/Facturaci\xF3n\r\nClave=contrase\xF1"
         "a\r\n\r\n[DEP\xD3SITO|ANA]\r\nStyles=\xD3\r\n"},
        {"windows-1252 LF without a final line end", "[DEP\xD3SITO|ANA]\nStyles=2", "DEPÓSITO|ANA", "FlatToolbars", "0",
         "[DEP\xD3SITO|ANA]\nStyles=2\nFlatToolbars=0\n"},
        {"UTF-8 with a BOM, CRLF", "\xEF\xBB\xBF[A]\r\nX=1\r\nY=2\r\n", "A", "X", "Facturación",
         "\xEF\xBB\xBF[A]\r\nX=Facturaci\xC3\xB3n\r\nY=2\r\n"},
        {"UTF-8, LF", "[DEP\xC3\x93SITO]\nX=1\n", "Depósito", "X", "Ñ", "[DEP\xC3\x93SITO]\nX=\xC3\x91\n"},
        {"UTF-8, a character windows-1252 lacks", "[DEP\xC3\x93SITO]\nX=1\n", "Depósito", "X", "Ω",
         "[DEP\xC3\x93SITO]\nX=\xCE\xA9\n"},
        {"ASCII takes windows-1252", "[A]\nX=1\n", "A", "X", "Facturación", "[A]\nX=Facturaci\xF3n\n"},
        {"ASCII takes UTF-8 for what windows-1252 lacks", "[A]\nX=1\n", "A", "X", "Ω", "[A]\nX=\xCE\xA9\n"},
        {"a new file", QByteArray(), "A", "X", "ó", "[A]\r\nX=\xF3\r\n"},
        {"windows-1252, a character it lacks", cajas, "CAJA1|ANA", "Clave", "Ω", QByteArray()},
        {"windows-1252 that would read as UTF-8", "[A]\r\nX=\xF3\r\n", "A", "X", "Ã±", QByteArray()},
    };
    const QString ruta = pf.path() + QStringLiteral("RM407ts.INI");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from its own file, or from none when antes is null.
        QFile::remove(ruta);
        if (!c.antes.isNull()) kvtest::WriteFile(ruta, c.antes);
        const QString seccion = QString::fromUtf8(c.seccion), clave = QString::fromUtf8(c.clave);
        // EscribirValor must return true exactly when the case expects a written file.
        EXPECT_EQ(objIni().EscribirValor(QStringLiteral("RM407ts.INI"), seccion, clave, QString::fromUtf8(c.valor)),
                  !c.despues.isNull());
        if (c.despues.isNull()) {
            EXPECT_EQ(kvtest::ReadFile(ruta), c.antes);
            continue;
        }
        EXPECT_EQ(kvtest::ReadFile(ruta), c.despues);
        // Reading the key back must give the value written, which checks the encoding chosen for
        // it.
        EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), seccion, clave, QString()),
                  QString::fromUtf8(c.valor));
    }
}

// Cifrar uses a new nonce each time, so two results for the same text differ, yet each deciphers.
TEST(Utilities, CipherAndIni) {
    kvtest::ProgramFolder pf;
    QString c = Cifrar(QStringLiteral("brenozu"));
    EXPECT_NE(c, QStringLiteral("brenozu"));
    EXPECT_NE(c, Cifrar(QStringLiteral("brenozu")));  // a new nonce each time
    EXPECT_EQ(Descifrar(c), QStringLiteral("brenozu"));
    // Changing one character near the end must make Descifrar return an empty string rather than
    // altered text.
    QString tampered = c;
    tampered[tampered.size() - 3] =
        tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(Descifrar(tampered), QString());
    // The key file must give no read permission to group or others.
    EXPECT_EQ(QFile(pf.path() + QStringLiteral("clave.key")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // The file is created as rm407TS.ini but read as RM407ts.INI, so file names match regardless
    // of case.
    QFile ini(pf.path() + QStringLiteral("rm407TS.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Blanks around = are dropped, and the value runs from the first = to the line end, keeping
    // any later equals signs.
    ini.write("[PUESTO1|ANA]\r\nFlatToolbars = 0\r\n[sala 2|X]\r\nclave=valor con = igual\r\n");
    ini.close();
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("puesto1|ana"),
                                 QStringLiteral("FLATTOOLBARS"), QStringLiteral("1")),
              QStringLiteral("0"));
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("SALA 2|x"), QStringLiteral("clave"),
                                 QString()),
              QStringLiteral("valor con = igual"));
    // A missing section, and likewise a missing file, gives the default.
    EXPECT_EQ(objIni().LeerValor(QStringLiteral("RM407ts.INI"), QStringLiteral("NADA"), QStringLiteral("clave"),
                                 QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(
        objIni().LeerValor(QStringLiteral("otro.ini"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("d")),
        QStringLiteral("d"));
}
