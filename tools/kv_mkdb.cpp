// Makes a SQLite database of the family from SQL scripts.
//   kv_mkdb [--if-absent] <database file> <script.sql>...
#include "outside/db/sql_adapter.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv) {
    int i = 1;
    bool ifAbsent = false;
    // The option is recognised only as the first argument; anywhere else it would be taken as the
    // database or a script.
    if (i < argc && QString::fromLocal8Bit(argv[i]) == QLatin1String("--if-absent")) {
        ifAbsent = true;
        ++i;
    }
    // At least the database and one script must remain, so "kv_mkdb --if-absent a.db" ends with
    // status 2.
    if (argc - i < 2) {
        std::fprintf(stderr, "uso: kv_mkdb [--if-absent] <base.db> <script.sql>...\n");
        return 2;
    }
    QString db = QString::fromLocal8Bit(argv[i++]);
    if (ifAbsent && QFileInfo::exists(db)) return 0;
    // The database is built under a side name, so the existing file is replaced only after every
    // script has run; a side file left by an earlier run is removed first.
    QString tmp = db + QStringLiteral(".nuevo");
    QFile::remove(tmp);
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(tmp).constData(), &h) != SQLITE_OK) {
        std::fprintf(stderr, "no se pudo crear %s\n", qPrintable(tmp));
        return 1;
    }
    kv::sql::RegisterExtensions(h);
    // The scripts run in command-line order on one connection, so a later script sees the tables
    // an earlier one made.
    for (; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no se pudo leer %s\n", argv[i]);
            sqlite3_close(h);
            QFile::remove(tmp);
            return 1;
        }
        QByteArray sql = f.readAll();
        char* err = nullptr;
        if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", argv[i], err ? err : "error");
            sqlite3_free(err);
            sqlite3_close(h);
            QFile::remove(tmp);
            return 1;
        }
    }
    sqlite3_close(h);
    // QFile::rename does not overwrite an existing file, so the old database is removed first; if
    // the rename still fails, the new database stays under the side name.
    QFile::remove(db);
    return QFile::rename(tmp, db) ? 0 : 1;
}
