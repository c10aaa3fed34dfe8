// The automatic mailing under test: the demo database, the program's voucher
// forms in the program folder, the demo user's sending account on a loopback SMTP
// server (STARTTLS and login), and the sending window unloaded around each
// test.
#pragma once

#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "receipts/envio_comprobantes.h"
#include "sending/entorno.h"
#include "sending/frmenviar.h"
#include "servidor_prueba.h"
#include "startup/config.h"
#include "startup/inicio.h"
#include "support/fixtures.h"
#include "support/reportes_prueba.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace kvtest {

// A small form over the print buffer (the export's tests).
inline const char* kFormaRecibo = R"(
[Reporte]
Titulo = Recibo
[Datos]
Origen = AUX_MV_CPTE
[Formulas]
Prm_ImporteCpte = ''
[EncabezadoReporte]
Alto = 10
Texto    0 0 30 5 | Recibo
Campo   30 0 50 5 | {AUX_MV_CPTE.IDCOMPROBANTE}
Texto   80 0 20 5 | Importe
Campo  100 0 40 5 | {@Prm_ImporteCpte}
)";

inline const QString kLogin = QStringLiteral("ana@kestrova.example");
inline const QString kClave = QStringLiteral("Cl4ve/Smtp");

class EnvioTest : public ConVentana {
protected:
    std::unique_ptr<ServidorSmtpPrueba> smtp;
    int ventanas = 0;  // windows the seam was asked to show

    void SetUp() override {
        ConVentana::SetUp();
        qputenv("KV_EQUIPO", "PUESTO1");
        qputenv("KV_USUARIO", "ANA");
        kv::gSeccionIni = QStringLiteral("PUESTO1|ANA");
        kv::gConexionReporte = QStringLiteral("DSN=DEMO; UID=demo; PWD=demo");
        // The program's forms in the program folder.
        CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports")));
        // A form whose data can't be read.
        Forma(QStringLiteral("Roto.rpt"),
              "[Reporte]\nTitulo = Roto\n[Datos]\nOrigen = NO_EXISTE\n[Detalle]\nAlto = 5\n"
              "Campo 0 0 30 5 | {NO_EXISTE.X}\n");
        kv::ui::testing::SetWindowHandler([this](QWidget&) { ++ventanas; });
        // Each test writes the mailing rules it needs (not the demo's).
        Sql("DELETE FROM v_ma_email");
    }
    void TearDown() override {
        ConVentana::TearDown();
        kv::ui::testing::Reset();
        kv::ui::testing::SetActive(true);
        qunsetenv("KV_SMTP_CA_FILE");
        qunsetenv("KV_EQUIPO");
        qunsetenv("KV_USUARIO");
        kv::objReporte().Destino = kv::ClsReporte::DestinoPantalla;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &kv::frmEnviar()) w->close();
    }

    void Forma(const QString& nombre, const char* texto) {
        QFile f(pf.path() + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    using ConVentana::Sql;
    static void Sql(const char* sql) { ConVentana::Sql(QString::fromUtf8(sql)); }
    static void Cfg(const QString& clave, const QString& valor) {
        kv::ClsConexion& cn = kv::objConexion();
        Sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ") + cn.FormatoSQL(clave, QStringLiteral("'")));
        Sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo) VALUES (") +
            cn.FormatoSQL(clave, QStringLiteral("'")) + QStringLiteral(", ") +
            cn.FormatoSQL(valor, QStringLiteral("'")) + QStringLiteral(", '', 'DATOS')"));
    }
    // A mailing rule for the types given.
    static void Regla(const QString& tipos, bool sinConfirmacion, const QString& para = QString()) {
        Sql(QStringLiteral("INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, Mensaje) "
                           "VALUES ('%1', 0, %2, 'ventas@kestrova.example', '%3', 'Su comprobante ', "
                           "'Adjuntamos su comprobante.')")
                .arg(tipos, sinConfirmacion ? QStringLiteral("1") : QStringLiteral("0"), para));
    }

    // Mails one voucher by its rule, as the program does (not on screen).
    static void Enviar(const char* tc, const char* id, const char* cuenta) {
        QString c = QString::fromUtf8(cuenta);
        bool porPantalla = false;
        kv::VerificaeMail(c, QString::fromUtf8(tc), QString::fromUtf8(id), porPantalla);
    }

    // The demo user's account on a fresh loopback server.
    void Servidor(const QString& rechazar = QString()) {
        qputenv("KV_SMTP_CA_FILE", CertificadoPrueba().cert.toLocal8Bit());
        OpcionesSmtp o;
        o.tls = QStringLiteral("starttls");
        o.usuario = kLogin;
        o.password = kClave;
        o.rechazar = rechazar;
        smtp = std::make_unique<ServidorSmtpPrueba>(o);
        ASSERT_GT(smtp->puerto(), 0);
        Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(smtp->puerto()));
        Sql(QStringLiteral("UPDATE ta_usuarios SET eMail_Server='Otro', email_usuario='%1', email_Password='%2', "
                           "email_ServerOtro='127.0.0.1', email_De='%1' WHERE Nombre='demo'")
                .arg(kLogin, kClave));
    }

    // The files under the sending folders (relative to ENVIOS/<date>/<time>/).
    QStringList ArchivosEnviados() const {
        QStringList r;
        QDirIterator it(pf.tempDir() + QStringLiteral("E-MAILS/ENVIOS"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << it.next();
        r.sort();
        return r;
    }
    static QStringList Nombres(const QStringList& rutas) {
        QStringList r;
        for (const QString& p : rutas) r << QFileInfo(p).fileName();
        return r;
    }
};

// An unattended run asks nobody: a message box fails the test.
inline void NadieDebePreguntar() {
    kv::ui::testing::SetBoxHandler([](const kv::ui::ShownBox& b) {
        ADD_FAILURE() << "an unattended mailing asked: " << b.title.toStdString() << ": " << b.prompt.toStdString();
        return int(kv::ui::vbAbort);
    });
}

inline QString Q(const QJsonValue& v) { return v.toString(); }

// The attachments of a received message: file name and SHA-256.
inline QList<QPair<QString, QString>> Adjuntos(const QJsonObject& recibido) {
    QList<QPair<QString, QString>> r;
    for (const QJsonValue& p : recibido[QStringLiteral("message")].toObject()[QStringLiteral("parts")].toArray()) {
        const QJsonObject o = p.toObject();
        if (Q(o[QStringLiteral("disposition")]) == QLatin1String("attachment"))
            r.append({Q(o[QStringLiteral("filename")]), Q(o[QStringLiteral("sha256")])});
    }
    return r;
}

}  // namespace kvtest
