// Times opening the grid lookup over a table of N rows until its rows are
// shown, against the bare query reading the same rows through the
// connection manager. Usage: lookup_bench [N] (default 100000).
#include "lookup/lib_frmcons3.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv) {
    // The platform is always forced to offscreen, even when one is already set, so the grid can be
    // built and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    ui::testing::SetActive(true);
    QTemporaryDir dir;
    // The empty BANCO.db is made in the program folder, so the connection below has a file for the
    // BANCO base to open.
    SetCarpetaPrograma(dir.path() + QLatin1Char('/'));
    {
        QFile f(dir.path() + QStringLiteral("/BANCO.db"));  // an empty database file
        f.open(QIODevice::WriteOnly);
    }
    ClsConexion& cn = objConexion();
    cn.Servidor = QStringLiteral("SQLITE");
    cn.BaseDeDatos = QStringLiteral("BANCO");
    cn.Usuario = cn.Password = QStringLiteral("demo");
    cn.Conectar(false, 3, QString(), true, false);
    if (!cn.Conectado()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QSqlQuery q(cn.Db());
    q.exec(QStringLiteral(
        "CREATE TABLE MA_BANCO (CODIGO VARCHAR(15) COLLATE KV PRIMARY KEY, DESCRIPCION VARCHAR(100) COLLATE KV, "
        "LOCALIDAD VARCHAR(60) COLLATE KV, PRECIO NUMERIC(18,4))"));
    // One transaction around all n inserts gives one commit for the whole table instead of one per
    // row.
    cn.Db().transaction();
    q.prepare(QStringLiteral("INSERT INTO MA_BANCO VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < n; ++i) {
        // Codes are zero-padded to eight digits, e.g. i = 42 gives "C00000042", so under a plain
        // text comparison they sort in the order of i.
        q.addBindValue(QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Articulo de prueba numero %1").arg(i));
        q.addBindValue(QStringLiteral("Localidad %1").arg(i % 97));
        // Prices repeat every 1000 rows, e.g. i = 1234 gives 234.25.
        q.addBindValue(double(i % 1000) + 0.25);
        q.exec();
    }
    cn.Db().commit();
    const QString sql = QStringLiteral("SELECT CODIGO, DESCRIPCION, LOCALIDAD, PRECIO FROM MA_BANCO ORDER BY CODIGO");

    // The timed span covers building and showing the grid, running its queued events and
    // repainting its viewport, so the grid's rows are loaded and drawn.
    auto ventana = [&] {
        QElapsedTimer t;
        t.start();
        Lib_FrmCons3 g;
        g.sql = sql;
        g.show();
        QApplication::processEvents();
        // A wrong row count is reported, but the time is still returned.
        if (g.modelo()->rowCount() != n) std::fprintf(stderr, "rows: %d\n", g.modelo()->rowCount());
        g.lista()->viewport()->repaint();
        return t.nsecsElapsed() / 1e6;
    };
    auto consulta = [&] {
        QElapsedTimer t;
        t.start();
        QSqlQuery r = cn.Consulta(sql);
        long filas = 0;
        QString s;
        while (r.next()) {
            // Every column is turned into text, so the bare query also pays the conversion the
            // grid needs to show its values.
            for (int i = 0; i < 4; ++i) s = r.value(i).toString();
            ++filas;
        }
        if (filas != n) std::fprintf(stderr, "rows: %ld\n", filas);
        return t.nsecsElapsed() / 1e6;
    };
    ventana();  // warm-up of fonts and caches
    consulta();
    // Each side keeps the best of three alternating runs, after one warm-up run of each.
    double a = 1e18, b = 1e18;
    for (int k = 0; k < 3; ++k) {
        a = std::min(a, ventana());
        b = std::min(b, consulta());
    }
    std::printf("rows: %d\n", n);
    std::printf("grid lookup open: %.1f ms\n", a);
    std::printf("bare query: %.1f ms\n", b);
    std::printf("ratio: %.2f\n", a / b);
    std::fflush(stdout);
    // The query is released before the connection is closed, so no statement is left open on it.
    q = QSqlQuery();
    cn.Cerrar();
    return 0;
}
