// A program folder on the demo database for the sending window, with the
// shared window unloaded before and after each test.
#pragma once

#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "report_window/rp_quevandil.h"
#include "sending/frmenviar.h"
#include "servidor_ftp.h"
#include "startup/config.h"
#include "startup/inicio.h"
#include "support/fixtures.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using kvtest::Control;

// Every test gets its own program folder, connects to it, logs in as "demo" and resets the sending
// window. The same reset runs again in TearDown, because kv::frmEnviar() hands every test the same
// window object.
struct ConVentana : ::testing::Test {
    kvtest::ProgramFolder pf{true};
    void SetUp() override {
        pf.connect();
        kv::gUsuarioLogeado = QStringLiteral("demo");
        // Resetting here as well as in TearDown means a test starts clean even if the previous one
        // stopped before its own TearDown could finish the job.
        Reiniciar();
    }
    void TearDown() override { Reiniciar(); }
    // Unloads the window only when it is loaded, hides it, and clears every field a test or a
    // sending can set, so nothing from one test reaches the next.
    static void Reiniciar() {
        kv::FrmEnviar& f = kv::frmEnviar();
        if (f.Cargado()) f.Form_Unload();
        f.hide();
        f.archAdjunto.clear();
        f.ArchivoWeb.clear();
        f.MostrarAntes = false;
        f.IdEvento.clear();
        f.TC.clear();
        f.IdComprobante.clear();
        f.Cuenta.clear();
        f.pSalir = false;
        // The reset leaves the recipient list holding one empty string rather than no entries at
        // all.
        kv::gListaDestinatarios = QStringList{QString()};
    }
    // One setting of kestrova.conf in the program folder.
    void Ajustar(const QString& clave, const QString& valor) { ASSERT_TRUE(kv::EscribirAjuste(clave, valor)); }
    // Runs the statement on the shared connection and ignores any result; tests use it to rewrite
    // the demo user's mail account.
    static void Sql(const QString& sql) { kv::objConexion().Ejecutar(sql); }
    // The rows of the sending log, oldest first.
    static kv::RecordsetPtr Log() {
        kv::RecordsetPtr rs;
        // The order by IdEmailMov is what lets tests take the first row as the first recipient
        // sent to.
        kv::objConexion().AbrirRecordset(QStringLiteral("select * from v_ma_emailmov order by IdEmailMov"), rs);
        return rs;
    }
    // Writes the given bytes to the path and hands the same path back, so a test can create a file
    // and use its name in one expression. The default content starts with a PDF header.
    static QString Archivo(const QString& ruta, const QByteArray& datos = "%PDF-1.4 prueba\n") {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        return ruta;
    }
};

// The report window on the demo database with a report range.
struct ConReporte : ConVentana {
    // The report window lives as long as the test does; SetUp creates it and loads it.
    std::unique_ptr<kv::Rp_Quevandil> w;
    void SetUp() override {
        ConVentana::SetUp();
        // Puts the report definition into the program folder before the window is built and
        // loaded.
        QFile::copy(kvtest::SourcePath(QStringLiteral("reports/Out_Quevandil.rpt")),
                    pf.path() + QStringLiteral("Out_Quevandil.rpt"));
        // The command line is set before the window is built, and the check after Form_Load
        // confirms the connection is up.
        kv::SetLineaDeComandos(
            QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo; @UsuarioLogeado=demo;"));
        w = std::make_unique<kv::Rp_Quevandil>();
        w->Form_Load();
        ASSERT_TRUE(kv::objConexion().Conectado());
        // Fills the four range fields: dates 01/03/2026 to 31/03/2026 in the first two, and 1001
        // to 1003 in the last two.
        w->txtfields()[0]->setText(QStringLiteral("01/03/2026"));
        w->txtfields()[1]->setText(QStringLiteral("31/03/2026"));
        w->txtfields()[2]->setText(QStringLiteral("1001"));
        w->txtfields()[3]->setText(QStringLiteral("1003"));
        // Clearing the record of shown boxes here means a test counts only the boxes its own
        // actions bring up.
        kv::ui::testing::Shown().clear();
    }
};

// The document web server on a loopback FTP server, with the client code
// C0042.
template <class Base>
struct ConServidorDocumentos : Base {
    kvtest::AjustesAislados ajustes;
    std::unique_ptr<kvtest::ServidorFTP> ftp;
    void SetUp() override {
        Base::SetUp();
        // The FTP server starts only after the base fixture is set up, and its port must be known
        // before the settings below can name it.
        ftp = std::make_unique<kvtest::ServidorFTP>();
        ASSERT_GT(ftp->Puerto(), 0);
        // Points the document server settings at loopback, using the FTP server's port, user and
        // password.
        this->Ajustar(QStringLiteral("DocumentosServidor"), QStringLiteral("127.0.0.1"));
        this->Ajustar(QStringLiteral("DocumentosPuerto"), ftp->PuertoTexto());
        this->Ajustar(QStringLiteral("DocumentosUsuario"), QLatin1String(kvtest::ServidorFTP::kUsuario));
        this->Ajustar(QStringLiteral("DocumentosClave"), QLatin1String(kvtest::ServidorFTP::kClave));
        // Stores the client code C0042, which CarpetaMes and the expected links both rely on.
        kv::GrabaCfgKV(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("C0042"), QString(), false,
                       QStringLiteral("DATOS"), true);
    }
    // Gives the current month as yyyyMM; in March 2026 it returns "202603".
    QString Mes() const { return QDate::currentDate().toString(QStringLiteral("yyyyMM")); }
    // For March 2026 this is the server's folder for "DOC_ONLINE/C0042/202603", where an upload is
    // expected to land.
    QString CarpetaMes() const { return ftp->Ruta(QStringLiteral("DOC_ONLINE/C0042/") + Mes()); }
};
