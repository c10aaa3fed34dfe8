// What a job of the transfer runner needs of a test: settings of its own, a
// program folder, a temporary folder (for the command file), a local folder,
// no fallback server and the dialog seam answered by the test; all undone at
// the end.
#pragma once

#include "ftp/rizadu.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "servidor_ftp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

struct EntornoRunner {
    EntornoRunner() {
        kv::ui::testing::Reset();
        kv::SetCarpetaPrograma(programa.path());
        temp = qgetenv("TEMP");
        qputenv("TEMP", temporal.path().toLocal8Bit());
        kv::ftp::SetServidorAlternativo(QString());
        destino = local.path() + u'/';
    }
    ~EntornoRunner() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::SetCarpetaPrograma(QString());
        if (temp.isNull()) qunsetenv("TEMP");
        else qputenv("TEMP", temp);
        kv::ui::testing::Reset();
    }
    kvtest::AjustesAislados ajustes;
    QTemporaryDir programa, temporal, local;
    QString destino;  // the local folder, with its "/"
    QByteArray temp;  // TEMP as it was
};
