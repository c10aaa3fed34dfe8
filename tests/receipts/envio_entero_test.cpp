// The automatic mailing sends whole vouchers only: a fill refused by a second
// connection's lock, a damaged contact address, a window the operator has
// open, a rule of another voucher type, and unattended runs that never ask.
#include "entorno_envio.h"
#include "startup/helpers.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace kv;
using namespace kvtest;

namespace {

// A second connection holds the write lock of the database (BEGIN
// IMMEDIATE) until the connection under test writes to the sending log:
// every other write of the mailing is refused at once.
class CerrojoHastaElRegistro {
public:
    explicit CerrojoHastaElRegistro(const QString& archivo) {
        sqlite3_open(QFile::encodeName(archivo).constData(), &otra_);
        tomado_ = sqlite3_exec(otra_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        QVariant h = objConexion().Db().driver()->handle();
        nuestra_ = *static_cast<sqlite3* const*>(h.data());
        sqlite3_busy_handler(nuestra_, &Espera, this);
    }
    ~CerrojoHastaElRegistro() {
        Soltar();
        sqlite3_busy_timeout(nuestra_, 30000);
        sqlite3_close(otra_);
    }
    bool tomado() const { return tomado_; }
    int rechazos = 0;  // writes refused while it held the lock

private:
    void Soltar() {
        if (tomado_) sqlite3_exec(otra_, "ROLLBACK", nullptr, nullptr, nullptr);
        tomado_ = false;
    }
    static int Espera(void* p, int) {
        auto* c = static_cast<CerrojoHastaElRegistro*>(p);
        for (sqlite3_stmt* s = sqlite3_next_stmt(c->nuestra_, nullptr); s; s = sqlite3_next_stmt(c->nuestra_, s)) {
            if (sqlite3_stmt_busy(s) &&
                QString::fromUtf8(sqlite3_sql(s)).contains(QLatin1String("emailmov"), Qt::CaseInsensitive)) {
                c->Soltar();
                return 1;
            }
        }
        ++c->rechazos;
        return 0;
    }
    sqlite3* otra_ = nullptr;
    sqlite3* nuestra_ = nullptr;
    bool tomado_ = false;
};

// The engine fails as a failing disk does on every print row of the
// voucher's lines (a trigger calls a function that raises SQLITE_IOERR):
// SQLite then rolls back the whole transaction of the statement.
void FallaDeDisco(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(ctx, "disk I/O error", -1);
    sqlite3_result_error_code(ctx, SQLITE_IOERR);
}

struct DiscoQueFalla {
    DiscoQueFalla() {
        QVariant h = objConexion().Db().driver()->handle();
        sqlite3* db = *static_cast<sqlite3* const*>(h.data());
        sqlite3_create_function(db, "falla_de_disco", 0, SQLITE_UTF8, nullptr, FallaDeDisco, nullptr, nullptr);
        QSqlQuery q(objConexion().Db());
        q.exec(
            QStringLiteral("CREATE TRIGGER falla_al_escribir BEFORE INSERT ON Aux_MV_Cpte "
                           "WHEN NEW.Tipo IN ('IN', '1') BEGIN SELECT falla_de_disco(); END"));
    }
    ~DiscoQueFalla() { QSqlQuery(objConexion().Db()).exec(QStringLiteral("DROP TRIGGER falla_al_escribir")); }
};

struct CasoEntero {
    const char* tc;
    const char* id;
    const char* cuenta;
    const char* bueno;                // the good contact address
    const char* roto;                 // the damaged one, tried before it
    std::vector<const char*> textos;  // number, customer, a line and the total, as the database holds them
};

class EnvioEntero : public EnvioTest, public ::testing::WithParamInterface<CasoEntero> {
protected:
    void SetUp() override {
        EnvioTest::SetUp();
        Servidor();
        Regla(QStringLiteral("FC CB PG"), true);
        // The first contact of each account has a damaged address.
        Sql("UPDATE ma_contactos SET email = 'laura en delta' WHERE email = 'administracion@delta.example'");
        Sql("UPDATE ma_contactos SET email = 'marta@@acerosdelplata' WHERE email = 'marta@acerosdelplata.example'");
        Sql("INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, email, mailPGCB) "
            "VALUES ('1001', 'Caja', 'caja@acerosdelplata.example', 1)");
        NadieDebePreguntar();
    }
    void Enviar() { EnvioTest::Enviar(GetParam().tc, GetParam().id, GetParam().cuenta); }
    // Nothing was sent, no window was shown or left loaded, and the log holds
    // one row of this voucher: its status (empty when there is no such row).
    QString EstadoDeLaUnicaFalla() {
        EXPECT_TRUE(smtp->mensajes().isEmpty());
        EXPECT_EQ(ventanas, 0);
        EXPECT_FALSE(frmEnviar().Cargado());
        RecordsetPtr rs = Log();
        EXPECT_EQ(rs->RecordCount(), 1);
        if (rs->RecordCount() != 1) return QString();
        EXPECT_EQ(rs->Text(QStringLiteral("TC")), QString::fromUtf8(GetParam().tc));
        EXPECT_EQ(rs->Text(QStringLiteral("IdComprobante")), QString::fromUtf8(GetParam().id));
        return rs->Text(QStringLiteral("Status"));
    }
};

}  // namespace

// Every recipient is tried: the damaged address gets its failure row, the
// good one the whole voucher.
TEST_P(EnvioEntero, ADamagedAddressStopsOnlyItself) {
    const CasoEntero& c = GetParam();
    LocaleScope locale{Regional::commaDecimal()};
    Enviar();
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QString::fromUtf8(c.bueno)});
    const QString texto = PdfText(ArchivosEnviados().value(0));
    for (const char* t : c.textos)
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), QString::fromUtf8(c.roto));
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QStringLiteral("no es una dirección de correo válida")))
        << rs->Text(QStringLiteral("Status")).toStdString();
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), QString::fromUtf8(c.bueno));
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    EXPECT_EQ(ventanas, 0);
}

// A fill that a second connection's lock refuses sends nothing: one failure
// row says why.
TEST_P(EnvioEntero, AFillRefusedByALockSendsNothing) {
    {
        CerrojoHastaElRegistro cerrojo(pf.dbFile());
        ASSERT_TRUE(cerrojo.tomado());
        Enviar();
        EXPECT_GT(cerrojo.rechazos, 0);
    }
    const QString estado = EstadoDeLaUnicaFalla();
    EXPECT_TRUE(estado.startsWith(QStringLiteral("No se pudo preparar el comprobante"))) << estado.toStdString();
}

// A fill whose disk fails under it sends nothing: one failure row says why.
TEST_P(EnvioEntero, AFillWhoseDiskFailsSendsNothing) {
    {
        DiscoQueFalla disco;
        Enviar();
    }
    const QString estado = EstadoDeLaUnicaFalla();
    EXPECT_TRUE(estado.contains(QStringLiteral("disk I/O error"))) << estado.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Comprobantes, EnvioEntero,
    ::testing::Values(
        CasoEntero{"FC",
                   "000100000101A",
                   "C001",
                   "jquiroga@delta.example",
                   "laura en delta",
                   {"Nº 0001-00000101", "Construcciones Delta (C001)", "Caño galvanizado N° 6", "1.633,50"}},
        CasoEntero{"CB",
                   "000200000001X",
                   "C001",
                   "jquiroga@delta.example",
                   "laura en delta",
                   {"Nº 0002-00000001", "Construcciones Delta (C001)", "FC-000200000011A", "3.515,00"}},
        CasoEntero{"PG",
                   "000200000001X",
                   "1001",
                   "caja@acerosdelplata.example",
                   "marta@@acerosdelplata",
                   {"Nº 0002-00000001", "Aceros del Plata S.R.L. (1001)", "FCC-001000000501A", "5.761,00"}}),
    [](const ::testing::TestParamInfo<CasoEntero>& i) { return std::string(i.param.tc); });

// A rule for purchase invoices ("FCC") is no rule for sales invoices ("FC").
TEST_F(EnvioTest, ARuleOfAnotherTypeIsNotUsed) {
    Servidor();
    NadieDebePreguntar();
    Sql("INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto) "
        "VALUES ('FCC,NCC', 0, 1, 'compras@kestrova.example', 'proveedor@otro.example', 'Compra ')");
    Regla(QStringLiteral("fc;CB"), true, QStringLiteral("ventas@delta.example"));
    Sql("DELETE FROM ma_contactos WHERE cuentarel = 'C001'");
    Sql("DELETE FROM ma_cuentasadic WHERE Codigo = 'C001'");
    Enviar("FC", "000100000101A", "C001");
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("ventas@delta.example")});
    EXPECT_EQ(Q(recibidos[0][QStringLiteral("message")].toObject()[QStringLiteral("subject")]),
              QStringLiteral("Su comprobante (FC 000100000101A)"));
}

// A window the operator has open (the special mail leaves it so) is not
// taken over: neither a mailing, attended or not, nor another special mail
// touches the draft; each is refused with a failure row, the attended ones
// with a notice.
TEST_F(EnvioTest, AnOpenWindowIsNotTakenOver) {
    Servidor();
    const QString cuerpo = pf.tempDir() + QStringLiteral("cuerpo.htm");
    WriteFile(cuerpo, "<P>Saldo</P>\n");
    FrmEnviar& f = frmEnviar();
    EnviarMail_Especial(QStringLiteral("C001"), cuerpo);
    ASSERT_TRUE(f.isVisible());
    f.SetTexto(QStringLiteral("Para"), QStringLiteral("borrador@delta.example"));

    struct Intento {
        bool sinConfirmacion;  // the rule (an unattended run)
        bool especial;         // a special mail instead of a mailing
        size_t avisos;         // notices shown so far
    };
    const Intento intentos[] = {{true, false, 0}, {false, false, 1}, {false, true, 2}};
    int filas = 0;
    for (const Intento& i : intentos) {
        Sql("DELETE FROM v_ma_email");
        Regla(QStringLiteral("FC"), i.sinConfirmacion);
        if (i.sinConfirmacion) NadieDebePreguntar();
        else ui::testing::SetBoxHandler([](const ui::ShownBox&) { return int(ui::vbOK); });
        if (i.especial) {
            EnviarMail_Especial(QStringLiteral("C002"), cuerpo);
        } else {
            Enviar("FC", "000100000102B", "C002");
        }
        EXPECT_EQ(ui::testing::Shown().size(), i.avisos);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("borrador@delta.example"));
        EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("<P>Saldo</P>"));
        EXPECT_EQ(f.txtAttach->text(), cuerpo + QLatin1Char(';'));
        EXPECT_EQ(Log()->RecordCount(), ++filas);
    }
    RecordsetPtr rs = Log();
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QStringLiteral("en uso")));
    EXPECT_EQ(rs->Text(QStringLiteral("IdComprobante")), QStringLiteral("000100000102B"));
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    EXPECT_TRUE(ArchivosEnviados().isEmpty());
}

// A receipt whose fill meets an error (an origin voucher that is nowhere) is
// not sent, whatever the operator answers; unattended nobody is asked. Each
// run leaves one failure row.
TEST_F(EnvioTest, AReceiptWhoseFillFailsIsNotSent) {
    struct Caso {
        bool sinConfirmacion;
        int respuesta;
    };
    Servidor();
    Sql("DELETE FROM V_MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '000200000011A'");
    Sql("DELETE FROM MV_ASIENTOS WHERE TC = 'FC' AND SUCURSAL = '0002' AND NUMERO = '00000011'");
    int filas = 0;
    for (const Caso& c : {Caso{false, ui::vbAbort}, Caso{false, ui::vbIgnore}, Caso{true, 0}}) {
        SCOPED_TRACE(c.sinConfirmacion ? "unattended" : c.respuesta == ui::vbAbort ? "abort" : "ignore");
        Sql("DELETE FROM v_ma_email");
        Regla(QStringLiteral("CB"), c.sinConfirmacion);
        int preguntas = 0;
        if (c.sinConfirmacion) {
            NadieDebePreguntar();
        } else {
            ui::testing::SetBoxHandler([&](const ui::ShownBox& b) {
                ++preguntas;
                EXPECT_TRUE(b.title.contains(QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza")))
                    << b.title.toStdString();
                return c.respuesta;
            });
        }
        Enviar("CB", "000200000001X", "C001");
        EXPECT_EQ(preguntas > 0, !c.sinConfirmacion);
        EXPECT_EQ(ventanas, 0);
        EXPECT_TRUE(smtp->mensajes().isEmpty());
        RecordsetPtr rs = Log();
        ASSERT_EQ(rs->RecordCount(), ++filas);
        rs->MoveLast();
        EXPECT_TRUE(
            rs->Text(QStringLiteral("Status"))
                .startsWith(QStringLiteral("No se pudo preparar el comprobante CB 000200000001X para enviar: ")))
            << rs->Text(QStringLiteral("Status")).toStdString();
    }
}

// A receipt whose header is missing is not printed: unattended, nobody is
// told, and its failure row says why.
TEST_F(EnvioTest, AnUnattendedReceiptWithoutItsHeaderTellsNobody) {
    Servidor();
    Regla(QStringLiteral("CB"), true);
    NadieDebePreguntar();
    Sql("DELETE FROM V_MV_CPTE WHERE TC = 'CB' AND IDCOMPROBANTE = '000200000001X'");
    Enviar("CB", "000200000001X", "C001");
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(
        rs->Text(QStringLiteral("Status")).contains(QStringLiteral("No se encuentra el comprobante CB 000200000001X")))
        << rs->Text(QStringLiteral("Status")).toStdString();
}
