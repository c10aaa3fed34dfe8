// The small services of the voucher print buffer: the voucher key, batch
// and series lists and fixed-width numbers.
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "vouchers/clave.h"
#include "vouchers/nro_fijo.h"
#include "vouchers/reglas_impresion.h"
#include "vouchers/series_lotes.h"
#include "vouchers/tipos.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kv::vouchers;

// TipoComprobante4 drops leading blanks, keeps four characters and pads with trailing blanks.
// MismoTexto ignores case and trailing blanks, but a leading blank makes the texts differ.
TEST(ClaveComprobante, TypeCodesAreFourWideAndCompareAsTheServerDoes) {
    EXPECT_EQ(TipoComprobante4(" RM"), "RM  ");
    EXPECT_EQ(TipoComprobante4("NCFPX"), "NCFP");
    EXPECT_TRUE(MismoTexto(TipoComprobante4("rm"), "RM"));
    EXPECT_TRUE(MismoTexto(TipoComprobante4("OT"), "ot"));
    EXPECT_FALSE(MismoTexto(" RM", "RM"));

    // The id is trimmed, and then read as 4 characters of point of sale, 8 of number and 1 of
    // letter. The type keeps the case it was given ("fc  ").
    ClaveComprobante c = ClaveDe("fc", " 000100000101A ", "0");
    EXPECT_EQ(c.TC, "fc  ");
    EXPECT_EQ(c.PtoVta() + "-" + c.Numero() + "-" + c.Letra(), "0001-00000101-A");
    EXPECT_EQ(c.IdComprobante, "000100000101A");

    struct Caso {
        const char* valor;
        bool si;
    } casos[] = {{"SI", true},  {"si", true}, {"SI        ", true}, {" SI", false},
                 {"NO", false}, {" ", false}, {"SIN", false}};
    // EsSI accepts "SI" in any case with trailing blanks. A leading blank or an extra letter
    // fails.
    for (const Caso& k : casos) EXPECT_EQ(EsSI(k.valor), k.si) << k.valor;
}

TEST(TiposComprobante, AFamilyKnowsItsCodesAsTheServerComparesThem) {
    struct Caso {
        FamiliaTipos familia;
        const char* tc;
        bool es;
    } casos[] = {{kTiposVentas, "FC", true},
                 {kTiposVentas, "fc  ", true},
                 {kTiposVentas, "FCC", false},
                 {kTiposCompras, "NCCP", true},
                 {kTiposCompras, "LQCO", false},
                 {kTiposComprasConLiquidacion, "lqco", true},
                 {kTiposComprasSinNCCP, "NCCP", false},
                 {kTiposCobranza, "CBCT    ", true},
                 {kTiposComanda, " PEC", false},
                 {kFormulariosRetencion, "RetSuss", true}};
    // Family codes compare by the same rule. "fc  " and "lqco" match, while "FCC" and " PEC" do
    // not.
    for (const Caso& c : casos) EXPECT_EQ(EsTipoDe(c.familia, QString::fromLatin1(c.tc)), c.es) << c.tc;
}

TEST(ReglasImpresion, ATypeFindsItsRuleAndItsFragmentsNameTheVoucherOnce) {
    using namespace kv::vouchers::detalle;
    // The quote in the id is doubled in the fragment ("'X" becomes "''X"), so the SQL literal
    // stays closed.
    const ValoresRegla v{"FC", "FC  ", "0001$ID'X", "3", "PC|ana", "PC|ANA"};
    // The type is found despite its lower case and trailing blank.
    const ReglaImpresion* ventas = ReglaDe("fc ", "");
    ASSERT_NE(ventas, nullptr);
    EXPECT_EQ(Fragmento(ventas->fragmento, v), " {V_MV_CPTE.TC} = 'FC  '");
    EXPECT_EQ(Fragmento(ventas->fragmentoComprobante, v),
              "{V_MV_CPTE.IDCOMPROBANTE} = '0001$ID''X' AND {V_MV_CPTE.IDCOMPLEMENTO} = 3 AND "
              "{Aux_MV_CPte.USUARIO} = 'PC|ana'");

    struct Caso {
        const char* tc;
        const char* formulario;
        FormaRegla forma;
        const char* nombre;
    } casos[] = {
        {"PG", "RETIVA", FormaRegla::LaPedida, nullptr}, {"PG", "", FormaRegla::Nombrada, "LiqOPG"},
        {"OPG", "", FormaRegla::TipoYLetra, nullptr},    {"STK5", "stk5cliente", FormaRegla::LaPedida, nullptr},
        {"STK7", "", FormaRegla::TipoYLetra, nullptr},   {"AutOt", "", FormaRegla::NombradaEnTodasLasCopias, "AutOT"},
        {"PEBA", "", FormaRegla::Comanda, nullptr},      {"LQCO", "", FormaRegla::TipoYLetra, nullptr}};
    // A form name that is given can change the rule of the type. PG with "RETIVA" takes the
    // requested form, and PG with no form takes its own named one.
    for (const Caso& c : casos) {
        const ReglaImpresion* r = ReglaDe(c.tc, c.formulario);
        ASSERT_NE(r, nullptr) << c.tc;
        EXPECT_EQ(r->forma, c.forma) << c.tc;
        EXPECT_EQ(QLatin1String(r->formulario), QLatin1String(c.nombre)) << c.tc;
    }
    // A lower-case comanda code still finds its form.
    EXPECT_EQ(FormularioComanda("pebr"), "COMANDA_BAR2");
    // A type with no rule gives nullptr.
    EXPECT_EQ(ReglaDe("AS", ""), nullptr);
}

TEST(SeriesLotes, SplitsBarLists) {
    struct Caso {
        const char* texto;
        QStringList lista;
    } casos[] = {
        {"A|B", {"A", "B", ""}},
        {"|A|B|", {"A", "B", ""}},
        {"A||B", {"A", "", "B", ""}},
        {"   ", {""}},
        {"|", {""}},
        {"A", {"A", ""}},
        {" A | B ", {"A ", " B", ""}},
        {"A|  ", {"A", ""}},
    };
    // Seeding the list with "basura" checks that the call replaces its content and does not append
    // to it. The cases show that outer bars and outer blanks are dropped, inner empty items are
    // kept, and the list always ends with one empty entry.
    for (const Caso& c : casos) {
        QStringList l{"basura"};
        Cuenta_Series_Y_Lotes(c.texto, l);
        EXPECT_EQ(l, c.lista) << c.texto;
    }
}

// Each code whose quantity is above zero is kept and followed by a blank. A code with no quantity
// is dropped, and a quantity of -1 or 0 drops its code.
TEST(SeriesLotes, KeepsTheCodesWithAPositiveQuantity) {
    struct Caso {
        QString codigos, cantidades, resultado;
    } casos[] = {
        {"L1|L2|L3", "2|0|1", "L1 L3 "},
        {"L1|L2|L3", "2", "L1 "},
        {"L1|L2|L3", "", ""},
        {"", "1|2", " "},  // the empty code still takes its blank
        {"L1|L2", "0,5|-1", "L1 "},
        {QString("L1") + QChar(0xFF) + "|L" + QChar(0xFF) + "2", "1|1", "L1 L2 "},
    };
    // Comma decimals make "0,5" read as a half, so L1 passes.
    kv::setRegional(kv::Regional::commaDecimal());
    for (const Caso& c : casos) {
        QString codigos = c.codigos, cantidades = c.cantidades;
        EXPECT_EQ(Cuenta_Series_Lotes(codigos, cantidades), c.resultado) << c.codigos.toStdString();
        // The codes text is changed in place: the 0xFF character is removed from it.
        EXPECT_FALSE(codigos.contains(QChar(0xFF)));
    }
    // Point decimals are restored for the tests that follow.
    kv::setRegional(kv::Regional::pointDecimal());
    // None of these cases showed a message box.
    EXPECT_TRUE(kv::ui::testing::Shown().empty());
}

TEST(SeriesLotes, AQuantityThatIsNoNumberNeverPasses) {
    QString codigos = "L1|L2|L3", cantidades = "1|x|2";
    int preguntas = 0;
    // A quantity that is not a number reaches the handler as a type mismatch. An answer of 5 skips
    // that item and goes on, so L1 and L3 remain; an answer of 3 ends the call with empty text.
    auto seguir = [&](const kv::VbError& e) {
        ++preguntas;
        EXPECT_EQ(e.number(), kv::kErrTypeMismatch);
        return 5;
    };
    EXPECT_EQ(Cuenta_Series_Lotes(codigos, cantidades, seguir), "L1 L3 ");
    EXPECT_EQ(preguntas, 1);
    // Leaving the routine gives the empty text.
    EXPECT_EQ(Cuenta_Series_Lotes(codigos, cantidades, [](const kv::VbError&) { return 3; }), "");
}

// The digits of the integer and decimal parts are written with no separator and padded with zeros.
// Extra decimals are cut, not rounded ("1234,5678" gives ...123456). A minus sign comes first, and
// an integer part wider than its width is kept whole.
TEST(NroFijo, DigitsWithImpliedDecimals) {
    struct Caso {
        const char* numero;
        int enteros, decimales;
        const char* comaDecimal;
    } casos[] = {
        {"1234,5", 13, 2, "000000000123450"},
        {"1234", 13, 2, "000000000123400"},
        {"1,5", 13, 6, "0000000000001500000"},
        {"1234,5678", 13, 2, "000000000123456"},
        {"-12,5", 13, 2, "-000000000001250"},
        {"-0,5", 13, 2, "-000000000000050"},
        {"123456789012345,1", 13, 2, "12345678901234510"},
        {"7", 3, 0, "007"},
        {"1050,75", 13, 6, "0000000001050750000"},
    };
    kv::setRegional(kv::Regional::commaDecimal());
    for (const Caso& c : casos) EXPECT_EQ(FormateaNroFijo(c.numero, c.enteros, c.decimales), c.comaDecimal) << c.numero;
    kv::setRegional(kv::Regional::pointDecimal());
    // With point decimals, the point is read as the decimal mark and gives the same digits.
    EXPECT_EQ(FormateaNroFijo("1234.5", 13, 2), "000000000123450");
    EXPECT_EQ(FuncionSinUso3("FC", "A", true), 0);
    EXPECT_EQ(FuncionSinUso1("80"), 0);
}
