// What the benchmarks share: a SQLite database made from the project's
// schema script, run whole by SQLite as the database tool does.
#pragma once

#include "outside/db/sql_adapter.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

namespace kvbench {

// Makes the database file from db/schema.sql; false (with the reason on
// stderr) when it can't.
inline bool CrearBase(const QString& archivo) {
    QFile f(QStringLiteral(KV_SOURCE_DIR "/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no schema script: %s\n", qPrintable(f.fileName()));
        return false;
    }
    const QByteArray esquema = f.readAll();
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(archivo).constData(), &h) != SQLITE_OK) {
        std::fprintf(stderr, "can't create %s\n", qPrintable(archivo));
        sqlite3_close(h);
        return false;
    }
    kv::sql::RegisterExtensions(h);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, esquema.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) std::fprintf(stderr, "schema: %s\n", error ? error : "error");
    sqlite3_free(error);
    sqlite3_close(h);
    return rc == SQLITE_OK;
}

}  // namespace kvbench
