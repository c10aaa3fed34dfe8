// Voucher printing of N invoices of 30 lines each (N on the command line,
// default 200): (a) each invoice printed to PDF through the voucher print
// request after its print buffer was filled, against (b) the report
// engine's own export to PDF of the same N documents from saved report
// files (the floor of the engine). The last line is "ratio: a/b".
#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "report_window/exportar.h"
#include "startup/config.h"
#include "vouchers/buffer.h"
#include "vouchers/imprimir_cpte.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

bool correrScript(sqlite3* h, const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    char* err = nullptr;
    const int rc = sqlite3_exec(h, f.readAll().constData(), nullptr, nullptr, &err);
    if (err) std::fprintf(stderr, "%s: %s\n", qPrintable(ruta), err);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

// The schema, the demo (forms, settings, company) and N invoices A of 30
// lines on point of sale 0009.
bool crearBase(const QString& archivo, long n) {
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(archivo).constData(), &h) != SQLITE_OK) return false;
    kv::sql::RegisterExtensions(h);
    bool ok = correrScript(h, QStringLiteral(KV_SOURCE_DIR "/db/schema.sql")) &&
              correrScript(h, QStringLiteral(KV_SOURCE_DIR "/db/demo.sql"));
    const QByteArray datos =
        QStringLiteral(
            "WITH RECURSIVE v(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM v WHERE k < %1) "
            "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, "
            "DOCUMENTONUMERO, Importe, Importe_S_IVA, Moneda, CodCpteAfip) "
            "SELECT 'FC', printf('0009%08dA', k), 0, '2026-03-10', 'C001', '   1', 'Construcciones Delta', '1', "
            "'30-12345678-9', 30 * 121, 30 * 100, '   1', 1 FROM v;"
            "WITH RECURSIVE v(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM v WHERE k < %1), "
            "l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < 30) "
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, "
            "CANTIDAD, "
            "IMPORTE, IMPORTE_S_IVA, AlicIVA, Total) "
            "SELECT 'FC', printf('0009%08dA', k), 0, printf('ART%04d', j), printf('Artículo de prueba %d', j), 'UN', "
            "1, "
            "121, 100, 21, 121 FROM v, l;")
            .arg(n)
            .toUtf8();
    char* err = nullptr;
    ok = ok && sqlite3_exec(h, datos.constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (err) std::fprintf(stderr, "%s\n", err);
    sqlite3_free(err);
    sqlite3_close(h);
    return ok;
}

QString idDe(long k) { return QStringLiteral("0009%1A").arg(k, 8, 10, QLatin1Char('0')); }

// One invoice's buffer filled, then the invoice through the print request
// to a file of the format given; returns the seconds of the print request.
double imprimir(long k, const QString& archivo, int formato) {
    kv::ClsReporte& r = kv::objReporte();
    r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    r.AsignarPropiedad(QStringLiteral("PrintFileType"), formato);
    QString tc = QStringLiteral("FC");
    kv::vouchers::GeneraAuxiliarComprobante(tc, idDe(k));
    QStringList orden;
    QString seleccion;
    int16_t destino = kv::ClsReporte::DestinoArchivo;
    bool contable = false;
    QElapsedTimer t;
    t.start();
    kv::vouchers::ImprimirComprobante(QStringLiteral("FC"), idDe(k), QStringLiteral("0"), QStringLiteral("FC"), orden,
                                      seleccion, {}, destino, false, QString(), QString(), contable, true);
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    long n = argc > 1 ? std::atol(argv[1]) : 200;
    if (n <= 0) n = 200;
    qputenv("KV_EQUIPO", "BENCH");
    qputenv("KV_USUARIO", "operador");

    QTemporaryDir dir;
    const QString carpeta = dir.path() + QLatin1Char('/');
    if (!crearBase(carpeta + QStringLiteral("bench.db"), n) ||
        !QFile::copy(QStringLiteral(KV_SOURCE_DIR "/reports/Factura.rpt"), carpeta + QStringLiteral("Factura.rpt"))) {
        std::fprintf(stderr, "no database or form\n");
        return 1;
    }
    kv::SetCarpetaPrograma(carpeta);
    kv::gSeccionIni = QStringLiteral("BENCH|operador");
    kv::ClsConexion& cx = kv::objConexion();
    cx.Servidor = dir.path();
    cx.BaseDeDatos = QStringLiteral("bench");
    cx.Usuario = cx.Password = QStringLiteral("demo");
    cx.Conectar(false, 3, QString(), true, false);
    if (!cx.Conectado()) {
        std::fprintf(stderr, "no connection: %s\n",
                     cx.Errors().isEmpty() ? "" : qPrintable(cx.Errors()[0].Description));
        return 1;
    }
    // No dialog may wait for an operator: a message ends the run.
    kv::ui::testing::SetActive(true);
    kv::ui::testing::SetBoxHandler([](const kv::ui::ShownBox& b) {
        std::fprintf(stderr, "message: %s\n", b.prompt.toUtf8().constData());
        return 3;  // Abort
    });
    QDir().mkpath(carpeta + QStringLiteral("pdf"));
    QDir().mkpath(carpeta + QStringLiteral("guardados"));

    // (a) The print request to PDF of each invoice after its buffer fill
    // (the fill is not timed: it has its own benchmark).
    double a = 0;
    for (long k = 1; k <= n; ++k) a += imprimir(k, carpeta + QStringLiteral("pdf/%1.pdf").arg(k), 31);
    QElapsedTimer t;

    // (b) The same documents saved with their data, then exported to PDF by
    // the engine alone (only the export is timed).
    for (long k = 1; k <= n; ++k) imprimir(k, carpeta + QStringLiteral("guardados/%1.rpt").arg(k), 7);
    t.restart();
    try {
        for (long k = 1; k <= n; ++k)
            kv::ExportarReporte(carpeta + QStringLiteral("guardados/%1.rpt").arg(k),
                                carpeta + QStringLiteral("pdf/e%1.pdf").arg(k), 31);
    } catch (const kv::VbError& e) {
        std::fprintf(stderr, "error %ld: %s\n", e.number(), e.description().toUtf8().constData());
        return 1;
    }
    const double b = t.nsecsElapsed() / 1e9;
    if (!kv::ui::testing::Shown().empty()) return 1;
    for (long k = 1; k <= n; ++k)
        if (QFileInfo(carpeta + QStringLiteral("pdf/%1.pdf").arg(k)).size() == 0 ||
            QFileInfo(carpeta + QStringLiteral("pdf/e%1.pdf").arg(k)).size() == 0) {
            std::fprintf(stderr, "invoice %ld: no PDF\n", k);
            return 1;
        }

    std::printf("print request of %ld invoices of 30 lines to PDF: %.3f s\n", n, a);
    std::printf("engine export of the same saved documents to PDF: %.3f s\n", b);
    std::printf("ratio: %.2f\n", b > 0 ? a / b : 0.0);
    return 0;
}
