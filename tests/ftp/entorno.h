// What a job of the transfer runner needs of a test: settings of its own, a
// program folder (for the command file), a local folder, no fallback server
// and the dialog seam answered by the test; all undone at the end.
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
        kv::ftp::SetServidorAlternativo(QString());
        destino = local.path() + u'/';
    }
    ~EntornoRunner() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::SetCarpetaPrograma(QString());
        kv::ui::testing::Reset();
    }
    kvtest::AjustesAislados ajustes;
    QTemporaryDir programa, local;
    QString destino;  // the local folder, with its "/"
};
