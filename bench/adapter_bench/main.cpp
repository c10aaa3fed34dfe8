// Times the SQL adapter (SQL Server text to SQLite text) on statements of
// several shapes, each made at 16 KB and at N KB: repeated SELECT keywords,
// nested subqueries (closed and left open), nested TOP, nested
// concatenations and ordinary statements. Prints the time per KB of each
// shape at both sizes; the ratio is the worst shape's time per KB at N KB
// over its time per KB at 16 KB (a linear adapter: near 1).
// Usage: adapter_bench [N] (KB, default 256).
#include "outside/db/sql_adapter.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>

namespace {

struct Forma {
    const char* nombre;
    // The statement of about kb KB.
    std::function<QString(int kb)> hacer;
};

// The piece repeated until the text reaches kb KB, then the end.
QString repetir(int kb, const QString& pieza, const QString& fin = QString(), const QString& cierre = QString()) {
    QString s;
    const qsizetype total = qsizetype(kb) * 1024;
    int veces = 0;
    while (s.size() + fin.size() + qsizetype(veces + 1) * cierre.size() < total) {
        s += pieza;
        ++veces;
    }
    s += fin;
    for (int i = 0; i < veces; ++i) s += cierre;
    return s;
}

const Forma kFormas[] = {
    {"SELECT SELECT ... 1", [](int kb) { return repetir(kb, QStringLiteral("SELECT "), QStringLiteral("1")); }},
    {"SELECT (SELECT (... 1))",
     [](int kb) { return repetir(kb, QStringLiteral("SELECT ("), QStringLiteral("1"), QStringLiteral(")")); }},
    {"(SELECT (SELECT ... left open",
     [](int kb) { return repetir(kb, QStringLiteral("(SELECT "), QStringLiteral("'a' || 'b'")); }},
    {"SELECT TOP 1 (SELECT TOP 1 (...))",
     [](int kb) { return repetir(kb, QStringLiteral("SELECT TOP 1 ("), QStringLiteral("1"), QStringLiteral(")")); }},
    {"SELECT 'a' || (SELECT 'a' || (...))",
     [](int kb) { return repetir(kb, QStringLiteral("SELECT 'a' || ("), QStringLiteral("'b'"), QStringLiteral(")")); }},
    {"ordinary statements",
     [](int kb) {
         return repetir(kb, QStringLiteral("SELECT TOP 5 A.Codigo, UPPER(A.Nombre) FROM dbo.MA_CLIENTES A with(nolock) "
                                           "WHERE A.Nombre = 'x' AND B.Zona IN ('1', '2') ORDER BY 1;\n"));
     }},
};

// The best of a few runs, in milliseconds.
double medir(const QString& texto) {
    double mejor = 1e18;
    const int veces = texto.size() > 128 * 1024 ? 5 : 9;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        const QString r = kv::sql::ToSqlite(texto);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (r.isEmpty()) std::fprintf(stderr, "empty result\n");
        mejor = std::min(mejor, ms);
    }
    return mejor;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator keeps the memory it was given between runs: the best run
    // times the adapter's work, not the kernel's handing out of fresh pages
    // for every large block.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const int n = argc > 1 ? std::max(16, std::atoi(argv[1])) : 256;
    const int chico = 16;
    double peor = 0;
    std::printf("%-38s %14s %14s %8s\n", "shape", "ms/KB at 16KB", "ms/KB at NKB", "ratio");
    for (const Forma& f : kFormas) {
        const double a = medir(f.hacer(chico)) / chico;
        const double b = medir(f.hacer(n)) / n;
        const double r = b / std::max(a, 1e-6);
        std::printf("%-38s %14.4f %14.4f %8.2f\n", f.nombre, a, b, r);
        std::fflush(stdout);
        peor = std::max(peor, r);
    }
    std::printf("N = %d KB\n", n);
    std::printf("ratio: %.2f\n", peor);
    return 0;
}
