// The unattended mailing of a voucher to an account with two contacts: a
// relay that is down or refuses one address leaves a row for each recipient
// and a line in the error log, and asks nobody.
#include "entorno_envio.h"

using namespace kv;
using namespace kvtest;

namespace {

struct Caso {
    const char* nombre;
    bool caido;              // nothing listens on the relay's port
    const char* rechazar;    // addresses the relay refuses
    const char* estados[2];  // start of each row's Status (administracion, jquiroga)
    const char* linea;       // said in the error log
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class AvisosEnvio : public EnvioTest, public ::testing::WithParamInterface<Caso> {};

}  // namespace

TEST_P(AvisosEnvio, EachRecipientItsRowAndTheErrorLogItsLine) {
    const Caso& c = GetParam();
    Servidor(QString::fromUtf8(c.rechazar));
    if (c.caido) Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(PuertoLibre()));
    Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    Enviar("FC", "000100000101A", "C001");

    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    const QStringList para{QStringLiteral("administracion@delta.example"), QStringLiteral("jquiroga@delta.example")};
    for (int i = 0; i < 2; ++i, rs->MoveNext()) {
        EXPECT_EQ(rs->Text(QStringLiteral("Para")), para[i]);
        EXPECT_TRUE(rs->Text(QStringLiteral("Status")).startsWith(QString::fromUtf8(c.estados[i])))
            << rs->Text(QStringLiteral("Status")).toStdString();
        EXPECT_EQ(rs->Text(QStringLiteral("IdComprobante")), QStringLiteral("000100000101A"));
    }
    const QString log = ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_EQ(log.count(QString::fromUtf8(c.linea)), 1) << log.toStdString();
    EXPECT_TRUE(ui::testing::Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AvisosEnvio,
    ::testing::Values(Caso{"RelayDown",
                           true,
                           "",
                           {"No se ha podido conectar con el server SMTP",
                            "No se ha podido conectar con el server SMTP"},
                           "Rutina: - EnviarPyMail Mensaje No se ha podido conectar con el server SMTP"},
                      Caso{"OneRefused",
                           false,
                           "^administracion@",
                           {"El servidor de correo rechazó la dirección administracion@delta.example", "OK"},
                           "El servidor de correo rechazó la dirección administracion@delta.example"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// The invoice shown on screen with its form missing: the operator's box about
// the missing form has its line in the error log, once.
TEST_F(EnvioTest, AMissingFormToldToTheOperatorIsLogged) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    Sql("UPDATE TA_REPORTES SET Archivo = 'NoEsta.rpt' WHERE NOMBRE = 'FC-A'");
    QFile::remove(pf.path() + QStringLiteral("FC.rpt"));
    QString cuenta = QStringLiteral("C001");
    bool porPantalla = true;
    VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla);

    const auto& cajas = ui::testing::Shown();
    ASSERT_FALSE(cajas.empty());
    EXPECT_TRUE(cajas[0].prompt.startsWith(QStringLiteral("No se encuentra el Archivo ")))
        << cajas[0].prompt.toStdString();
    const QString log = ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("NoEsta.rpt"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" Mensaje No se encuentra el Archivo ")), 1) << log.toStdString();
}
