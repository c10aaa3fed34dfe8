// The pictures of a printed voucher (Aux_MV_CpteQR): the tax agency's QR
// code read back from the stored picture with zbarimg, the agency's logo and
// the company logo as configured. Money under a comma-decimal locale.
#include "entorno.h"
#include "support/lector_qr.h"

#include "startup/cargar_config.h"
#include "startup/config.h"
#include "vouchers/buffer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace kv::vouchers;
using kvtest::BufferTest;

namespace {

// The voucher's row of pictures.
struct FilaQR {
    // Number of rows found for the voucher's type and id, so a test can tell "no row" (0) from
    // "two rows"; when it is 0 the other fields keep their defaults.
    int filas = 0;
    QString usuario, muestraLogo;
    QVariant qr, afip, logo;
};

// Each test starts with the logo printed on the left, an empty image-folder setting and the
// workstation and user "PUESTO1|ANA", which the tests expect back in the row's Usuario column.
class ImagenesComprobante : public BufferTest {
public:
    using BufferTest::pf;
    using BufferTest::sql;
    // The base set-up runs first; the configuration is reset before the keys are written, so that
    // settings read by an earlier test don't carry over.
    void SetUp() override {
        BufferTest::SetUp();
        kv::ReiniciarConfiguracion();
        kv::gSeccionIni = QStringLiteral("PUESTO1|ANA");
        ajuste("PrintLogo_FC_NC_ND", "SI");
        ajuste("FORMULARIOS_LOGO_IZQUIERDA", "SI");
        // With this empty folder setting the logo cases expect the program folder's own logo.jpg.
        ajuste("RutaImagenes", "");
    }
    // The section is cleared and the configuration reset again, so that the next test doesn't
    // start with this fixture's workstation or logo settings.
    void TearDown() override {
        kv::gSeccionIni.clear();
        kv::ReiniciarConfiguracion();
    }

    // Splits a 13-character id into its parts: "000100000101A" gives "0001", "00000101" and "A".
    // The fill starts at complement "0" with 3 title lines, and the type goes in as a named copy.
    ResumenBuffer llenar(const QString& tc, const QString& id, const QString& tarea = QString()) {
        QString t = tc;
        return GeneraAuxiliarComprobantes(t, id.left(4), id.mid(4, 8), id.mid(12, 1), "0", 3, "", "", "", "", "", "",
                                          tarea, false);
    }
    // The key is deleted and then written again, so it is never duplicated; a null QString leaves
    // it missing, while "" stores an empty value, and the tests treat these two cases differently.
    void ajuste(const QString& clave, const QString& valor) {
        cn().EjecutarConValores("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ?", {clave});
        if (!valor.isNull())
            cn().EjecutarConValores("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES (?, ?)", {clave, valor});
    }
    // Reads the voucher's row of pictures; the pictures stay as raw QVariants so the tests can
    // check for null columns.
    FilaQR fila(const QString& tc, const QString& id) {
        kv::RecordsetPtr rs;
        cn().AbrirConValores("SELECT * FROM Aux_MV_CpteQR WHERE TC = ? AND IdComprobante = ?", {tc, id}, rs);
        FilaQR f;
        f.filas = rs->RecordCount();
        if (rs->Eof()) return f;
        f.usuario = rs->Text("Usuario");
        f.muestraLogo = rs->Text("muestra_logo");
        f.qr = rs->Field("QR_AFIP");
        f.afip = rs->Field("IMG_AFIP");
        f.logo = rs->Field("LOGO_EMPRESA");
        return f;
    }
    // The values of the stored code's payload, in its order, as written.
    static QString valores(const QVariant& png) {
        // Reads the QR code back from the stored PNG, takes the agency JSON out of it, then keeps
        // each "key":value pair's value in order and drops the key. For example
        // `"ver":1,"fecha":"2026-03-10"` gives `1 "2026-03-10"`. Quoted values keep their quotes
        // and unquoted ones run to the next comma or brace, so the expected strings depend on the
        // payload's key order.
        const QString json = kvtest::JsonDeQrAfip(kvtest::LeerQrDeImagen(png.toByteArray()));
        static const QRegularExpression par(R"re("(\w+)":("[^"]*"|[^,}]*))re");
        QStringList l;
        for (auto it = par.globalMatch(json); it.hasNext();) l << it.next().captured(2);
        return l.join(' ');
    }
    // Error numbers joined by single spaces; with no errors this is "", which is what the `{}`
    // cases compare against.
    static QString numeros(const ResumenBuffer& r) {
        QStringList l;
        for (const auto& e : r.errores) l << QString::number(e.number());
        return l.join(' ');
    }
    // Used only in failure messages, so a mismatch in the numbers also shows the program's texts.
    static QString textos(const ResumenBuffer& r) {
        QStringList l;
        for (const auto& e : r.errores) l << e.description();
        return l.join("; ");
    }
    // A picture that the program ships.
    static QByteArray archivo(const QString& nombre) {
        // The picture is read from the source tree, so the stored bytes are compared byte for byte
        // with the shipped file.
        return kvtest::ReadFile(kvtest::SourcePath(QStringLiteral("resources/programa/") + nombre));
    }

    // Held for the whole fixture (money under a comma-decimal locale); the QR payload still
    // carries point decimals, such as 1633.5.
    kvtest::Coma coma;
};

// Adds point-of-sale 3 invoices that vary currency, rate, date and document fields, and checks
// each one's decoded payload against the voucher-type codes of the demo vouchers.
TEST_F(ImagenesComprobante, TheCodeCarriesTheVouchersFieldsInEveryCurrency) {
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, documentotipo, DOCUMENTONUMERO, Importe, Moneda) VALUES "
        "('FC', '000300000001A', '2026-03-11', '96', '20-12345678/7 ', 1234.56, '0'), "
        "('FC', '000300000002A', '2026-03-12 18:30:00', '80', '', 99.999, '3'), "
        "('FC', '000300000003A', '2026-03-11', '80', '30-1', 10, '   4'), "
        "('FC', '000300000004A', '2026-03-11', '80', '30-1', 10, '9'), "
        "('FC', '000300000005A', '2026-03-11', '80', '30 1', 10, '   3')");
    // Inserted without a Moneda column, and with a type "DNI" that is no number: the payload gets
    // document type 0 and the number 20123456, with its points dropped.
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, documentotipo, DOCUMENTONUMERO, Importe) VALUES "
        "('FC', '000300000006A', '2026-03-11', 'DNI', '20.123.456', 10)");
    // clang-format off
    struct Caso {
        const char* nombre;
        QString tc, id;
        // ver fecha cuit ptoVta tipoCmp nroCmp importe moneda ctz tipoDocRec nroDocRec tipoCodAut codAut
        QString valores;
        // Error numbers expected from the fill; only the currency "9" case, whose currency has no
        // rate column, expects 3265, and its row is still written.
        QString errores;
    } casos[] = {
        {"pesos, electronic", "FC", "000100000101A",
         R"(1 "2026-03-10" 30712345678 1 1 101 1633.5 "PES" 1 80 30123456789 "A" 76104123456789)", {}},
        {"no currency code", "FC", "000100000102B",
         R"(1 "2026-03-10" 30712345678 1 6 102 968 "PES" 1 80 30234567891 "A" 76104123456790)", {}},
        {"dollars: the day's last rate", "FC", "000100000103A",
         R"(1 "2026-03-10" 30712345678 1 1 103 2499.86 "DOL" 1050.75 80 30234567891 "A" 76104123456792)", {}},
        {"credit note", "NC", "000100000015A",
         R"(1 "2026-03-11" 30712345678 1 3 15 121 "PES" 1 80 30123456789 "A" 76114123456791)", {}},
        {"pro-forma without CAE", "FP", "000100000007X",
         R"(1 "2026-03-11" 30712345678 1 0 7 605 "PES" 1 80 30345678912 "A" "")", {}},
        {"currency 0 is pesos; the separators of the document number left out", "FC", "000300000001A",
         R"(1 "2026-03-11" 30712345678 3 0 1 1234.56 "PES" 1 96 20123456787 "A" "")", {}},
        {"a day without rate; decimals cut", "FC", "000300000002A",
         R"(1 "2026-03-12" 30712345678 3 0 2 99.99 "DOL" 1 80 "" "A" "")", {}},
        {"a currency without rate that day", "FC", "000300000003A",
         R"(1 "2026-03-11" 30712345678 3 0 3 10 "DOL" 1 80 301 "A" "")", {}},
        {"a currency without a rate column", "FC", "000300000004A",
         R"(1 "2026-03-11" 30712345678 3 0 4 10 "DOL" 1 80 301 "A" "")", "3265"},
        {"another currency: its own column", "FC", "000300000005A",
         R"(1 "2026-03-11" 30712345678 3 0 5 10 "DOL" 1136 80 301 "A" "")", {}},
        {"a document type that is no number; a document number with points", "FC", "000300000006A",
         R"(1 "2026-03-11" 30712345678 3 0 6 10 "PES" 1 0 20123456 "A" "")", {}},
    };
    // clang-format on
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The first two rows show how fields are derived: the document "20-12345678/7 " becomes
        // 20123456787, and the amount 99.999 becomes 99.99 because decimals are cut rather than
        // rounded. The date "2026-03-12 18:30:00" keeps only its day, and a currency stored as "
        // 4" still finds its rate.
        const ResumenBuffer r = llenar(c.tc, c.id);
        EXPECT_EQ(numeros(r), c.errores) << textos(r).toStdString();
        const FilaQR f = fila(c.tc, c.id);
        // An ASSERT failure ends the whole test, not only this case, because a missing row leaves
        // nothing to decode.
        ASSERT_EQ(f.filas, 1);
        EXPECT_EQ(f.usuario, "PUESTO1|ANA");
        EXPECT_EQ(valores(f.qr), c.valores);
        // The agency logo goes into every row unchanged, whatever the currency.
        EXPECT_EQ(f.afip.toByteArray(), archivo("AFIP.PNG"));
    }
}

TEST_F(ImagenesComprobante, TheCompanyLogoAsConfiguredAndFound) {
    // The logo is stored in upper case under a lower-case path, so the lookups have to ignore case
    // to find it.
    QDir(pf.path()).mkpath("Imagenes/empresa");
    QFile::copy(pf.path() + "logo.jpg", pf.path() + "Imagenes/empresa/LOGO.JPG");
    QDir(pf.path()).mkpath("vacia");
    // One folder with no logo and one whose logo.jpg is text; only the second one reports an error
    // (481).
    QDir(pf.path()).mkpath("danada");
    kvtest::WriteFile(pf.path() + "danada/logo.jpg", "no es una imagen");
    // This path ends in "/"; its chopped(1) form, without the separator, is expected to find no
    // logo.
    const QString absoluta = pf.path() + "Imagenes/empresa/";
    struct Caso {
        const char* nombre;
        QString imprime, izquierda, ruta;  // null: the key is missing
        QString muestra;
        bool logo;
        QString errores;
    } casos[] = {
        {"left", "SI", "SI", "", "IZ", true, {}},
        {"centred", "si", "NO", "", "CE", true, {}},
        {"logo off", "NO", "SI", "", "NO", false, {}},
        {"no logo setting", QString(), "SI", "", "NO", false, {}},
        {"relative folder with backslashes, names in other case", "SI", "SI", "imagenes\\EMPRESA\\", "IZ", true, {}},
        {"absolute folder", "SI", "SI", absoluta, "IZ", true, {}},
        {"folder without its separator", "SI", "SI", absoluta.chopped(1), "NO", false, {}},
        {"no image folder setting", "SI", "SI", QString(), "NO", false, {}},
        {"no logo in the folder", "SI", "SI", "vacia/", "NO", false, {}},
        {"a damaged logo", "SI", "SI", "danada/", "NO", false, "481"},
    };
    // All three settings are rewritten on each iteration, so no case inherits the previous case's
    // keys.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // "si" in small letters turns printing on, and an "izquierda" of "NO" centres the logo
        // ("CE"). A missing print key, or the value "NO", stores "NO" and no picture.
        ajuste("PrintLogo_FC_NC_ND", c.imprime);
        ajuste("FORMULARIOS_LOGO_IZQUIERDA", c.izquierda);
        ajuste("RutaImagenes", c.ruta);
        const ResumenBuffer r = llenar("FC", "000100000101A");
        EXPECT_EQ(numeros(r), c.errores) << textos(r).toStdString();
        const FilaQR f = fila("FC", "000100000101A");
        EXPECT_EQ(f.muestraLogo, c.muestra);
        // The logo column is null exactly when no logo is expected; when one is present it must be
        // the shipped logo.jpg's bytes.
        EXPECT_EQ(f.logo.isNull(), !c.logo);
        if (c.logo) { EXPECT_EQ(f.logo.toByteArray(), archivo("logo.jpg")); }
        // The QR code is written whatever happens to the logo.
        EXPECT_FALSE(valores(f.qr).isEmpty());
    }
}

// A missing or damaged part leaves its column empty; the rest of the row and
// the voucher's print rows are still written.
struct Faltante {
    const char* nombre;
    std::function<void(ImagenesComprobante&)> preparar;
    // Whether the QR and the agency-logo columns are expected to be non-null after the
    // preparation.
    bool qr, afip;
    QString errores;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const Faltante& f, std::ostream* os) { *os << f.nombre; }

class ImagenesFaltantes : public ImagenesComprobante, public ::testing::WithParamInterface<Faltante> {};

// The preparation runs after the fixture's set-up and before the fill, so it changes only this
// case's files or rows.
TEST_P(ImagenesFaltantes, LeaveTheirColumnEmptyAndTheVoucherPrints) {
    const Faltante& c = GetParam();
    c.preparar(*this);
    const ResumenBuffer r = llenar("FC", "000100000101A");
    EXPECT_EQ(numeros(r), c.errores) << textos(r).toStdString();
    const FilaQR f = fila("FC", "000100000101A");
    ASSERT_EQ(f.filas, 1);
    EXPECT_EQ(f.qr.isNull(), !c.qr);
    if (c.qr) { EXPECT_FALSE(valores(f.qr).isEmpty()); }
    EXPECT_EQ(f.afip.isNull(), !c.afip);
    EXPECT_EQ(f.muestraLogo, "IZ");
    // The print rows are the same as those of the untouched invoice, so a missing picture never
    // removes a section.
    EXPECT_EQ(columna("Tipo"), "|3|M|3|IN|IN|ZZ|3|M|3|OC|OC|");
}

// The cases are named "caso0" to "caso6" by their index, because gtest test names can't hold the
// spaces in the descriptions. A missing agency logo gives 53, and a damaged one (100 zero bytes)
// gives 481. A file under another case is still found. Bad tax or document numbers, or a type code
// of 1000, empty the QR column with 5, and a missing date adds 13 before the 5.
INSTANTIATE_TEST_SUITE_P(
    Casos, ImagenesFaltantes,
    ::testing::Values(
        Faltante{"no agency logo", [](ImagenesComprobante& t) { QFile::remove(t.pf.path() + "AFIP.PNG"); }, true, false,
                 "53"},
        Faltante{"the agency logo under another case",
                 [](ImagenesComprobante& t) { QFile::rename(t.pf.path() + "AFIP.PNG", t.pf.path() + "afip.png"); },
                 true, true, ""},
        Faltante{"a damaged agency logo",
                 [](ImagenesComprobante& t) { kvtest::WriteFile(t.pf.path() + "AFIP.PNG", QByteArray(100, '\0')); },
                 true, false, "481"},
        Faltante{"a tax number with letters", [](ImagenesComprobante& t) { t.ajuste("cuit", "30-7123456A-8"); }, false,
                 true, "5"},
        Faltante{"a document number with letters",
                 [](ImagenesComprobante& t) {
                     t.sql(
                         "UPDATE V_MV_CPTE SET DOCUMENTONUMERO = '20.123.456-X' WHERE IDCOMPROBANTE = '000100000101A'");
                 },
                 false, true, "5"},
        Faltante{"a voucher type beyond the agency's codes",
                 [](ImagenesComprobante& t) {
                     t.sql("UPDATE V_MV_CPTE SET CodCpteAfip = 1000 WHERE IDCOMPROBANTE = '000100000101A'");
                 },
                 false, true, "5"},
        Faltante{"a voucher without date",
                 [](ImagenesComprobante& t) {
                     t.sql("UPDATE V_MV_CPTE SET FECHA = NULL WHERE IDCOMPROBANTE = '000100000101A'");
                 },
                 false, true, "13 5"}),
    [](const ::testing::TestParamInfo<Faltante>& i) { return std::string("caso") + std::to_string(i.index); });

// Adds complement 1 of the same invoice with other date, document, amount, currency and type; the
// code must still carry complement 0's values, the same string as the first case of the currency
// test.
TEST_F(ImagenesComprobante, TheCodeOfAVoucherWithComplementsCarriesTheVouchersOwnValues) {
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, documentotipo, DOCUMENTONUMERO, Importe, "
        "Moneda, CodCpteAfip) VALUES ('FC', '000100000101A', 1, '2026-03-20', '96', '1', 10, '2', 6)");
    const QString propios = R"(1 "2026-03-10" 30712345678 1 1 101 1633.5 "PES" 1 80 30123456789 "A" 76104123456789)";
    struct Caso {
        const char* nombre;
        QString desde, hasta;  // complements
    } casos[] = {{"the complement alone", "1", "1"}, {"both, the complement last", "0", "1"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString tc = "FC";
        // The complement range goes from "desde" to "hasta" on the same point of sale, number and
        // letter; "1".."1" leaves out complement 0 altogether, yet the payload is unchanged.
        const ResumenBuffer r = GeneraAuxiliarComprobantes(tc, "0001", "00000101", "A", c.desde, 3, "0001", "00000101",
                                                           "A", c.hasta, "", "", "", false);
        EXPECT_EQ(numeros(r), "") << textos(r).toStdString();
        const FilaQR f = fila("FC", "000100000101A");
        ASSERT_EQ(f.filas, 1);
        EXPECT_EQ(valores(f.qr), propios);
    }
}

// Pro-forma and other vouchers get their logo from their own keys, both set to "NO" here; the
// invoice follows the PrintLogo_FC_NC_ND key set to "SI" in SetUp.
TEST_F(ImagenesComprobante, EachVoucherOfAnyTypeShowsTheLogoOfItsOwnType) {
    ajuste("PrintLogo_Proforma", "NO");
    ajuste("PrintLogo_Otros", "NO");
    // The invoice and the pro-forma invoice by their ids, of any type.
    QString tc = "Todo";
    const ResumenBuffer r = GeneraAuxiliarComprobantes(tc, "", "", "", "0", 3, "", "", "", "", "1,4", "", "", false);
    EXPECT_EQ(r.comprobantes, 2);
    EXPECT_EQ(fila("FC", "000100000101A").muestraLogo, "IZ");
    EXPECT_EQ(fila("FP", "000100000007X").muestraLogo, "NO");
    // The invoice the same way as when it is printed by its type.
    llenar("FC", "000100000101A");
    EXPECT_EQ(fila("FC", "000100000101A").muestraLogo, "IZ");
}

// The second fill comes from another workstation and asks for task T01 only; the row of pictures
// is replaced rather than added to, so there is one row in the whole table and it carries
// "PUESTO2|JUAN".
TEST_F(ImagenesComprobante, OneRowPerVoucherCarryingTheLastWorkstation) {
    llenar("FC", "000100000101A");
    kv::gSeccionIni = "PUESTO2|JUAN";
    // Another workstation prints one task of it: the pictures are still made.
    qputenv("KV_EQUIPO", "PUESTO2");
    llenar("FC", "000100000101A", "T01");
    const FilaQR f = fila("FC", "000100000101A");
    EXPECT_EQ(f.filas, 1);
    EXPECT_EQ(f.usuario, "PUESTO2|JUAN");
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_CpteQR").toInt(), 1);
    // The picture files of the code don't stay behind.
    EXPECT_TRUE(QDir(pf.tempDir()).entryList({"qr_*"}, QDir::Files).isEmpty());
}

}  // namespace
