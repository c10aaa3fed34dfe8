// The kitchen ticket's lines and numbers, as tables, under both decimal
// notations.
#include "fixtures.h"
#include "imprimir.h"
#include "vouchers/comandera.h"

#include "startup/inicio.h"
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::comandera;

namespace {

// A text that doesn't parse fails the test but still returns a default Moneda, so the case goes
// on.
Moneda M(const char* invariante) {
    Moneda m;
    EXPECT_TRUE(Moneda::parseInvariant(QString::fromLatin1(invariante), m)) << invariante;
    return m;
}

QString S(const char* s) { return QString::fromUtf8(s); }

// Runs the body once with the point and once with the comma as decimal
// separator; expected texts are written with "." and get "," in the second run.
template <class F>
void EnAmbasNotaciones(F cuerpo) {
    // setRegional changes the global notation. Because the last line puts the point back, later
    // tests start from the point notation.
    for (const Regional& r : {Regional::pointDecimal(), Regional::commaDecimal()}) {
        setRegional(r);
        const QChar sep = r.decimalSep;
        // Every '.' in the expected text is replaced. For example, "[3.00 X $ 10.50]" becomes
        // "[3,00 X $ 10,50]", so an expected text can't hold a literal point.
        cuerpo([sep](const char* esperado) {
            QString e = S(esperado);
            return e.replace(QLatin1Char('.'), sep);
        });
    }
    setRegional(Regional::pointDecimal());
}

// A line is the text padded or cut to 24 columns, then "$ ", then the amount right-aligned in 7
// columns with two decimals. For example, "Milanesa napolitana grande" is cut to 24 characters,
// and 31.5 becomes "  31.50": 33 characters in all. The value 1234.565 rounds to 1234.56 because 6
// is even.
TEST(ComanderaLineas, AmountLine) {
    struct Caso {
        const char* texto;
        const char* importe;
        const char* linea;
    } casos[] = {
        {"Milanesa napolitana grande", "31.5", "Milanesa napolitana gran$   31.50"},
        {"Flan", "4", "Flan                    $    4.00"},
        {"", "0", "                        $    0.00"},
        {"Descuento", "-12.345", "Descuento               $  -12.34"},  // half to even
        {"Cordero", "1234.565", "Cordero                 $ 1234.56"},
        // An amount wider than its 7 columns is never cut: the line grows.
        {"Banquete", "98765432.1", "Banquete                $ 98765432.10"},
    };
    EnAmbasNotaciones([&](auto esperado) {
        for (const Caso& c : casos)
            EXPECT_EQ(FormateaImporteComandera(S(c.texto), M(c.importe)), esperado(c.linea)) << c.texto;
    });
    // The 25-character text is cut to 24 columns, so the line is still 33 characters long.
    EXPECT_EQ(FormateaImporteComandera(QStringLiteral("[3.00 X $ 10.50] Milanesa"), M("31.5")).size(), 33);
}

TEST(ComanderaLineas, QuantityPriceAndTotal) {
    EnAmbasNotaciones([&](auto esperado) {
        // Both numbers take two decimals and no padding, so 123456.789 becomes 123456.79.
        EXPECT_EQ(CantidadPorPrecio(M("3"), M("10.5")), esperado("[3.00 X $ 10.50]"));
        EXPECT_EQ(CantidadPorPrecio(M("0.25"), M("123456.789")), esperado("[0.25 X $ 123456.79]"));
        EXPECT_EQ(CantidadPorPrecio(M("-1"), M("0")), esperado("[-1.00 X $ 0.00]"));
        // The total is right-aligned in 9 columns after "TOTAL $": 31.5 becomes "    31.50".
        EXPECT_EQ(LineaTotal(M("31.5")), esperado("TOTAL $    31.50"));
        EXPECT_EQ(LineaTotal(M("0")), esperado("TOTAL $     0.00"));
        EXPECT_EQ(LineaTotal(M("123456789.5")), esperado("TOTAL $123456789.50"));  // grows
    });
}

// The first line is the quantity with two decimals and two blanks, then up to 27 characters. Each
// further 27 characters go on a line indented by six blanks. Only the first 81 characters are
// kept, so there are at most three lines.
TEST(ComanderaLineas, DescriptionPieces) {
    const QString d81 = QString(27, QLatin1Char('a')) + QString(27, QLatin1Char('b')) + QString(27, QLatin1Char('c'));
    struct Caso {
        QString descripcion;
        QStringList lineas;
    } casos[] = {
        {QString(), {S("2.00  ")}},
        {QString(27, QLatin1Char('a')), {S("2.00  ") + QString(27, QLatin1Char('a'))}},
        {QString(27, QLatin1Char('a')) + QLatin1Char('Z'), {S("2.00  ") + QString(27, QLatin1Char('a')), S("      Z")}},
        {d81,
         {S("2.00  ") + QString(27, QLatin1Char('a')), S("      ") + QString(27, QLatin1Char('b')),
          S("      ") + QString(27, QLatin1Char('c'))}},
        {d81 + QString(19, QLatin1Char('x')), {}},  // as 81: the last 19 dropped
    };
    // The 100-character description is expected to give the same three lines as the 81-character
    // one.
    casos[4].lineas = casos[3].lineas;
    for (const Caso& c : casos) EXPECT_EQ(LineasDescripcion(M("2"), c.descripcion), c.lineas) << c.descripcion.size();
    setRegional(Regional::commaDecimal());
    EXPECT_EQ(LineasDescripcion(M("0.5"), S("Café")), QStringList{S("0,50  Café")});
    setRegional(Regional::pointDecimal());
}

// The product is rounded to two decimals, half to even. For example, 2.5 × 0.05 = 0.125 rounds to
// 0.12, 2.5 × 0.15 = 0.375 rounds to 0.38, and 19.99 × 0.333 = 6.65667 rounds to 6.66.
TEST(ComanderaLineas, ItemAmountRoundsHalfToEven) {
    struct Caso {
        const char *precio, *cantidad, *importe;
    } casos[] = {
        {"10.5", "3", "31.5"},      {"0.125", "1", "0.12"},
        {"0.375", "1", "0.38"},     {"2.5", "0.05", "0.12"},
        {"2.5", "0.15", "0.38"},    {"0.3333", "3", "1"},
        {"1.00005", "1", "1"},      {"-0.125", "1", "-0.12"},
        {"19.99", "0.333", "6.66"}, {"922337203685.4775", "1", "922337203685.48"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ImporteItem(M(c.precio), M(c.cantidad)), M(c.importe)) << c.precio << " x " << c.cantidad;
    // A product beyond the type's range throws VbError.
    EXPECT_THROW(ImporteItem(M("922337203685"), M("100000")), VbError);  // overflow, never a wrong amount
}

// A kitchen ticket takes items marked C, in either case, that still have quantity to prepare, and
// counts quantity minus prepared. A bar ticket takes items marked B with quantity still to
// invoice, and counts quantity minus invoiced. "ambos" passes both tests: 4−1=3 for the kitchen
// and 4−3=1 for the bar, and the bar's 1 is used.
TEST(ComanderaLineas, WhichItemsAndQuantities) {
    // cantidad, preparada, facturada, talle
    const Item cocina{S("Bife"), M("10"), M("3"), M("1"), M("2"), S("C")};
    const Item listo{S("Bife"), M("10"), M("3"), M("3"), M("0"), S("c")};
    const Item barra{S("Vino"), M("10"), M("2"), M("0"), M("1"), S("B")};
    const Item ambos{S("Agua"), M("10"), M("4"), M("1"), M("3"), S("xbc")};
    const Item facturado{S("Vino"), M("10"), M("2"), M("0"), M("2"), S("B")};
    struct Caso {
        const char* que;
        Item item;
        bool cocina, barra, sale;
        const char* cantidad;
    } casos[] = {
        {"full ticket: every item, ordered quantity", listo, false, false, true, "3"},
        {"kitchen: still to prepare", cocina, true, false, true, "2"},
        {"kitchen: all prepared", listo, true, false, false, "0"},
        {"kitchen: not marked C", barra, true, false, false, "2"},
        {"bar: still to invoice", barra, false, true, true, "1"},
        {"bar: all invoiced", facturado, false, true, false, "0"},
        {"bar: not marked B", cocina, false, true, false, "1"},
        {"both: both tests, the bar quantity", ambos, true, true, true, "1"},
        {"both: fails the kitchen test", barra, true, true, false, "2"},
    };
    for (const Caso& c : casos) {
        Moneda q;
        EXPECT_EQ(CantidadEnTicket(c.item, c.cocina, c.barra, q), c.sale) << c.que;
        // The quantity is checked only for items that go on the ticket.
        if (c.sale) { EXPECT_EQ(q, M(c.cantidad)) << c.que; }
    }
}

TEST(ComanderaLineas, DestinationAndPort) {
    struct {
        const char* destino;
        const char* nombre;
    } destinos[] = {{"Comandera : Cocina", "Cocina"},
                    {"Comandera :", ""},
                    {"COMANDERA : Barra Norte ", "Barra Norte"},
                    {"Salon", "Salon"}};
    // A leading "Comandera :" in any case is removed and the rest trimmed; a destination without
    // it comes back unchanged.
    for (const auto& d : destinos) EXPECT_EQ(NombreDestino(S(d.destino)), S(d.nombre)) << d.destino;
    struct {
        const char* puerto;
        int numero;
    } puertos[] = {{"COM3 ", 3}, {"com3", 3},  {"COM12", 12}, {"3", 3},   {"COM", 0},
                   {"LPT1", 0},  {"     ", 0}, {"COM-1", 0},  {"COM0", 0}};
    // An optional "COM" in any case and trailing blanks are accepted. Anything that isn't a port
    // number of 1 or more gives 0.
    for (const auto& p : puertos) EXPECT_EQ(NumeroPuerto(S(p.puerto)), p.numero) << p.puerto;
}

TEST(ComanderaLineas, PortDeviceAndCodePageSettings) {
    kvtest::ProgramFolder pf;
    // By default, port n maps to /dev/ttyS(n−1).
    EXPECT_EQ(DispositivoPuerto(1), S("/dev/ttyS0"));
    EXPECT_EQ(DispositivoPuerto(4), S("/dev/ttyS3"));
    EXPECT_EQ(PaginaCodigos(), S("windows-1252"));
    ASSERT_TRUE(
        EscribirAjuste(QStringLiteral("PuertoCOM4"), QStringLiteral("/dev/serial/by-id/usb-Epson_TM-T20-if00-port0")));
    ASSERT_TRUE(EscribirAjuste(QStringLiteral("ComanderaPaginaCodigos"), QStringLiteral("IBM850")));
    // A PuertoCOM4 setting overrides only port 4; port 1 keeps its default.
    EXPECT_EQ(DispositivoPuerto(4), S("/dev/serial/by-id/usb-Epson_TM-T20-if00-port0"));
    EXPECT_EQ(DispositivoPuerto(1), S("/dev/ttyS0"));
    EXPECT_EQ(PaginaCodigos(), S("IBM850"));
}

}  // namespace
