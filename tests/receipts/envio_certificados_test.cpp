// The retention certificates mailed by their tax: the certificate of a tax
// the payment order retained goes out with the amount retained; one of a tax
// it did not retain is not sent, and its failure row says why.
#include "entorno_envio.h"
#include "startup/helpers.h"

using namespace kv;
using namespace kvtest;

TEST_F(EnvioTest, ACertificateOfATaxNotRetainedIsNotSentAndItsRowSaysWhy) {
    LocaleScope locale{Regional::commaDecimal()};
    Servidor();
    Regla(QStringLiteral("IBR IVA GAN SUSS"), true, QStringLiteral("pagos@proveedor.example"));
    NadieDebePreguntar();
    // Payment order 0002-00000001X retained no social security, 0002-00000002X
    // no gross income.
    Enviar("SUSS", "000200000001X", "1001");
    Enviar("IBR", "000200000002X", "1004");
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    EXPECT_EQ(ventanas, 0);
    EXPECT_FALSE(frmEnviar().Cargado());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    const char* motivos[] = {"La orden de pago PG 0002-00000001X no retuvo SUSS",
                             "La orden de pago PG 0002-00000002X no retuvo Ingresos Brutos"};
    const char* tipos[] = {"SUSS", "IBR"};
    for (int i = 0; !rs->Eof(); rs->MoveNext(), ++i) {
        EXPECT_EQ(rs->Text(QStringLiteral("TC")), QString::fromUtf8(tipos[i]));
        EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QString::fromUtf8(motivos[i])))
            << rs->Text(QStringLiteral("Status")).toStdString();
    }
    // No attachment was made for them.
    for (const QString& f : ArchivosEnviados()) EXPECT_FALSE(f.endsWith(QStringLiteral(".PDF"))) << f.toStdString();
}

TEST_F(EnvioTest, ACertificateOfARetainedTaxIsSent) {
    LocaleScope locale{Regional::commaDecimal()};
    Servidor();
    Regla(QStringLiteral("IBR IVA GAN SUSS"), true, QStringLiteral("pagos@proveedor.example"));
    NadieDebePreguntar();
    Enviar("SUSS", "000200000002X", "1004");
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), 1) << (ui::testing::Shown().empty() ? std::string()
                                                                    : ui::testing::Shown()[0].prompt.toStdString());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    QString pdf;
    for (const QString& f : ArchivosEnviados())
        if (f.endsWith(QStringLiteral(".PDF"))) pdf = f;
    const QString texto = PdfText(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Seguridad Social (SUSS)"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("48,40"))) << texto.toStdString();
}
