// A program folder on the demo database for the sending window, with the
// shared window unloaded before and after each test.
#pragma once

#include "outside/conexion.h"
#include "outside/seams.h"
#include "sending/frmenviar.h"
#include "startup/config.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

struct ConVentana : ::testing::Test {
    kvtest::ProgramFolder pf{true};
    void SetUp() override {
        pf.connect();
        kv::gUsuarioLogeado = QStringLiteral("demo");
        Reiniciar();
    }
    void TearDown() override { Reiniciar(); }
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
        kv::gListaDestinatarios = QStringList{QString()};
    }
    // One setting of kestrova.conf in the program folder.
    void Ajustar(const QString& clave, const QString& valor) {
        QSettings s(pf.path() + QStringLiteral("kestrova.conf"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Ajustes/") + clave, valor);
    }
    static void Sql(const QString& sql) { kv::objConexion().Ejecutar(sql); }
    // The rows of the sending log, oldest first.
    static kv::RecordsetPtr Log() {
        kv::RecordsetPtr rs;
        kv::objConexion().AbrirRecordset(QStringLiteral("select * from v_ma_emailmov order by IdEmailMov"), rs);
        return rs;
    }
    static QString Archivo(const QString& ruta, const QByteArray& datos = "%PDF-1.4 prueba\n") {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        return ruta;
    }
};
