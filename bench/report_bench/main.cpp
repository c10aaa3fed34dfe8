// The supplier report over N stock movements (N on the command line,
// default 1000000): (a) the summarised report exported to PDF against (b)
// the bare SQL aggregate of the same totals on the same file (the best of
// three runs each, alternating); then the
// detailed report over about 100,000 movements to PDF with the peak
// resident memory. The last line is "ratio: a/b".
#include "bench/base_bench.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// ru_maxrss is the peak resident size so far (kilobytes on Linux) and never goes down, so a
// before-and-after pair compares peaks, not current use.
long picoKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A report selection formula: %1 takes the end date as "yyyy,M,d", and the supplier range keeps
// P0001 to P0100 of the 120 suppliers made below.
const char* kSeleccion =
    "{V_MV_STOCK.FECHA} >= Date(2026,01,01) AND {V_MV_STOCK.FECHA} <= Date(%1) AND "
    "{V_MA_ARTICULOS.CUENTAPROVEEDOR} >= 'P0001' AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} <= 'P0100'";

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // A missing argument, a zero or a negative count, or text that atol reads as zero, falls back
    // to the default.
    if (n <= 0) n = 1000000;

    try {
        QTemporaryDir dir;
        if (!kvbench::CrearBase(dir.filePath(QStringLiteral("bench.db")))) return 1;
        kv::ClsConexion& cx = kv::objConexion();
        cx.Servidor = dir.path();
        cx.BaseDeDatos = QStringLiteral("bench");
        cx.Conectar(false, 3, QString(), true, false);
        if (!cx.Conectado()) {
            std::fprintf(stderr, "no database\n");
            return 1;
        }

        QElapsedTimer t;
        t.start();
        cx.Ejecutar(
            QStringLiteral("WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 120) "
                           "INSERT INTO VT_PROVEEDORES (CODIGO, DESCRIPCION) SELECT printf('P%04d', k), "
                           "printf('Proveedor %d', k) FROM p"));
        // Each article gets supplier 1 + k % 120, e.g. k = 5 gives P0006, so each supplier has 20
        // articles, and those of P0101 to P0120 fall outside the selection.
        cx.Ejecutar(QStringLiteral(
            "WITH RECURSIVE a(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM a WHERE k < 2400) "
            "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, UNIDAD) "
            "SELECT printf('ART%05d', k), printf('Artículo %d', k), printf('P%04d', 1 + k % 120), 'UN' FROM a"));
        // Builds movements k = 0 to n - 1 (hence n - 1 as the bound), four to a voucher, with
        // every third one an RM that adds 1 to 50 units and the rest FC that remove 1 to 20. For
        // example, k = 1 gives 2026-09-12 (+254 days), FC, ART00032, quantity -12 and cost 79.07.
        cx.Ejecutar(
            QStringLiteral("WITH RECURSIVE m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < %1) "
                           "INSERT INTO V_MV_STOCK (FECHA, TC, IDCOMPROBANTE, IDARTICULO, DEPOSITO, CANTIDAD, COSTO) "
                           "SELECT date('2026-01-01', printf('+%d days', (k * 7919) % 365)), CASE WHEN k % 3 = 0 THEN "
                           "'RM' ELSE 'FC' END, "
                           "printf('0001%08dA', 1 + k / 4), printf('ART%05d', 1 + (k * 31) % 2400), '1', "
                           "CASE WHEN k % 3 = 0 THEN 1 + (k * 17) % 50 ELSE -(1 + (k * 11) % 20) END, "
                           "round(50 + (k * 29) % 400 + ((k * 7) % 100) / 100.0, 2) FROM m")
                .arg(n - 1));
        std::printf("database: %ld movements built in %.2f s\n", n, t.elapsed() / 1000.0);

        // The report file is copied into the temporary folder that RutaReportes points to.
        QFile::copy(QStringLiteral(KV_SOURCE_DIR "/reports/Out_Quevandil.rpt"),
                    dir.filePath(QStringLiteral("Out_Quevandil.rpt")));
        kv::ClsReporte& rep = kv::objReporte();
        rep.RutaReportes = dir.path();
        rep.Destino = rep.DestinoArchivo;
        rep.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        const QString todo = QString::fromLatin1(kSeleccion).arg(QStringLiteral("2026,12,31"));

        // Only the Imprimir call is timed: resumido 1 gives the summarised report and 0 the
        // detailed one, each into its own PDF in the temporary folder.
        auto informe = [&](int resumido, const QString& sel, const QString& pdf) {
            rep.AsignarPropiedad(QStringLiteral("PrintFileName"), dir.filePath(pdf));
            QElapsedTimer r;
            r.start();
            rep.Imprimir(QStringLiteral("Out_Quevandil"), {}, sel, QString(),
                         QStringLiteral("Parametros = 'Benchmark'"), QStringLiteral("Resumido = %1").arg(resumido),
                         QStringLiteral("empresa = 'Empresa'"));
            return r.nsecsElapsed() / 1e9;
        };
        auto agregado = [&]() {
            QElapsedTimer r;
            r.start();
            // The date bounds compare ISO text dates, which takes in the same whole year as the
            // report's selection.
            QSqlQuery q = cx.Consulta(
                QStringLiteral("SELECT a.CUENTAPROVEEDOR, s.IDARTICULO, SUM(s.CANTIDAD), SUM(s.CANTIDAD * s.COSTO) "
                               "FROM V_MV_STOCK s INNER JOIN V_MA_ARTICULOS a ON a.IDARTICULO = s.IDARTICULO "
                               "WHERE s.FECHA >= '2026-01-01' AND s.FECHA < '2027-01-01' AND a.CUENTAPROVEEDOR >= "
                               "'P0001' AND a.CUENTAPROVEEDOR <= 'P0100' "
                               "GROUP BY a.CUENTAPROVEEDOR, s.IDARTICULO ORDER BY a.CUENTAPROVEEDOR, s.IDARTICULO"));
            double suma = 0;
            long filas = 0;
            while (q.next()) {
                // The value sum makes every row's columns be read, not only stepped over.
                suma += q.value(3).toDouble();
                ++filas;
            }
            return std::pair(r.nsecsElapsed() / 1e9, filas);
        };

        {
            double a = 1e30, b = 1e30;
            long grupos = 0;
            // The two sides alternate, each keeping its best of three runs, and the group count
            // comes from the last aggregate run.
            for (int i = 0; i < 3; ++i) {
                auto [tb, f] = agregado();
                b = std::min(b, tb);
                grupos = f;
                a = std::min(a, informe(1, todo, QStringLiteral("resumido.pdf")));
            }
            std::printf("(b) SQL aggregate: %.3f s (%ld article rows)\n", b, grupos);
            std::printf("(a) summarised report to PDF: %.3f s (%lld bytes)\n", a,
                        static_cast<long long>(QFile(dir.filePath(QStringLiteral("resumido.pdf"))).size()));

            // About 100,000 movements in detail: the first days of the year.
            int dias = int(std::min<long>(365, std::max<long>(1, (100000L * 365 + n - 1) / n)));
            // With 37 days the range ends on 2026-02-06.
            QDate hasta = QDate(2026, 1, 1).addDays(dias - 1);
            // Counts the movements before the day after hasta, which is the date range the
            // detailed report selects, so the printed count matches what it prints.
            QSqlQuery c = cx.Consulta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE FECHA < '%1'")
                                          .arg(hasta.addDays(1).toString(Qt::ISODate)));
            c.next();
            // This peak already includes the summarised runs, so the after value only rises if the
            // detailed report needs more than they did.
            long antes = picoKb();
            double d = informe(0, QString::fromLatin1(kSeleccion).arg(hasta.toString(QStringLiteral("yyyy,M,d"))),
                               QStringLiteral("detalle.pdf"));
            std::printf("detailed report to PDF: %lld movements in %.3f s (%lld bytes)\n", c.value(0).toLongLong(), d,
                        static_cast<long long>(QFile(dir.filePath(QStringLiteral("detalle.pdf"))).size()));
            std::printf("peak resident memory: %.1f MB before the detailed report, %.1f MB after\n", antes / 1024.0,
                        picoKb() / 1024.0);
            // The summarised report's best time over the bare aggregate's best time.
            std::printf("ratio: %.3f\n", a / b);
        }
    } catch (const kv::VbError& e) {
        // Errors raised by the connection or the report end the run with their number and text.
        std::fprintf(stderr, "error %ld: %s\n", e.number(), e.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
