// The voucher print buffer over a range of N vouchers of M lines each (with
// header, footer and other-concept observations, tasks, materials and
// batches; N and M on the command line, default 1000 and 20): (a) the fill
// of the whole range against (b) inserting the same rows into the buffer
// with one prepared statement in one transaction. The last line is
// "ratio: a/b".
#include "bench/base_bench.h"
#include "outside/db/conexion.h"
#include "vouchers/buffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// N invoices; per voucher header, footer and two other-concept
// observations, M material lines with batches and series (line 1 from a
// dispatch with a controller, line 2 from one that gives a dispatch row),
// M/4 tasks.
void llenarVouchers(kv::ClsConexion& cx, long n, long m) {
    const QString vouchers =
        QStringLiteral("WITH RECURSIVE v(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM v WHERE k < %1) ").arg(n);
    const QString lineas = QStringLiteral(
                               "WITH RECURSIVE v(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM v WHERE k < %1), "
                               "l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < %2) ")
                               .arg(n)
                               .arg(m);
    cx.Ejecutar(
        QStringLiteral("BEGIN TRANSACTION \r") + vouchers +
        QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, Importe, "
                       "Importe_S_IVA, Moneda, CodCpteAfip) "
                       "SELECT 'FC', printf('0001%08dA', k), 0, '2026-03-10', 'C001', 1000 + k + 0.25, 1000 + k, '   "
                       "1', 1 FROM v\r") +
        vouchers +
        QStringLiteral(
            "INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion, Importe, "
            "Importe_S_IVA) "
            "SELECT 'FC', printf('0001%08dA', k), 0, t.tipo, t.texto || ' ' || k, 10, 8 FROM v, "
            "(SELECT 'EN' AS tipo, 'Entrega en la obra de O''Higgins' AS texto UNION ALL SELECT 'PP', 'Pago a 30 días' "
            "UNION ALL SELECT 'OC', 'Flete' UNION ALL SELECT 'OC', 'Descarga') t\r") +
        lineas +
        QStringLiteral(
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, "
            "CANTIDAD, "
            "IMPORTE, IMPORTE_S_IVA, AlicIVA, Total, Nro_Lote, Nro_Serie) "
            "SELECT 'FC', printf('0001%08dA', k), 0, printf('ART%04d', j), printf('Artículo %d', j), 'UN', j, "
            "121, 100, 21, 121 * j, printf('L%d-1|L%d-2', j, j), '1|0' FROM v, l\r") +
        lineas +
        QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, Horas, "
                       "ValorHora, Total, valorHora_S_Iva) "
                       "SELECT 'FC', printf('0001%08dA', k), 0, printf('T%02d', j), 'Tarea', 60, 100, 100, 82.64 FROM "
                       "v, l WHERE j <= max(1, %1 / 4)\r")
            .arg(m) +
        QStringLiteral("COMMIT TRANSACTION"));
    cx.Ejecutar(QStringLiteral(
        "INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES ('L1-1', 'Aduana', 'Brasil'), "
        "('L2-1', '', '')"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long n = argc > 1 ? std::atol(argv[1]) : 1000;
    long m = argc > 2 ? std::atol(argv[2]) : 20;
    if (n <= 0) n = 1000;
    if (m <= 0) m = 20;
    qputenv("KV_EQUIPO", "BENCH");
    qputenv("KV_USUARIO", "operador");

    try {
        QTemporaryDir dir;
        const QString archivo = dir.filePath(QStringLiteral("bench.db"));
        if (!kvbench::CrearBase(archivo)) {
            std::fprintf(stderr, "no database\n");
            return 1;
        }
        kv::ClsConexion& cx = kv::objConexion();
        cx.Servidor = dir.path();
        cx.BaseDeDatos = QStringLiteral("bench");
        cx.Conectar(false, 3, QString(), true, false);
        if (!cx.Conectado()) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        llenarVouchers(cx, n, m);
        // The pictures of the vouchers: the agency's logo and the company
        // logo of the program folder, the company's tax number.
        kv::SetCarpetaPrograma(dir.path());
        for (const char* f : {"AFIP.PNG", "logo.jpg"})
            QFile::copy(QStringLiteral(KV_SOURCE_DIR "/resources/programa/") + QLatin1String(f),
                        dir.filePath(QLatin1String(f)));
        cx.Ejecutar(
            QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('CUIT', '30-71234567-8'), "
                           "('PrintLogo_FC_NC_ND', 'SI'), ('RutaImagenes', '')"));
        std::printf("database: %ld vouchers of %ld lines built in %.2f s\n", n, m, t.elapsed() / 1000.0);

        // (a) The fill of the whole range.
        QString tc = QStringLiteral("FC");
        t.restart();
        kv::vouchers::ResumenBuffer r = kv::vouchers::GeneraAuxiliarComprobantes(
            tc, QString(), QString(), QString(), QStringLiteral("0"), 3, QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), false);
        const double a = t.nsecsElapsed() / 1e9;
        if (r.comprobantes != n || !r.errores.empty()) {
            std::fprintf(stderr, "fill: %d vouchers, %zu errors\n", r.comprobantes, r.errores.size());
            return 1;
        }

        // (b) The same rows (print rows and pictures) inserted with one
        // prepared statement per table in one transaction.
        QSqlDatabase db = cx.Db();
        struct Tabla {
            QString nombre;
            QStringList columnas;
            QVector<QVector<QVariant>> filas;
        } tablas[] = {{QStringLiteral("Aux_MV_Cpte"), {}, {}}, {QStringLiteral("Aux_MV_CpteQR"), {}, {}}};
        for (Tabla& tabla : tablas) {
            // The stored columns (table_info leaves the computed ones out).
            QSqlQuery c(db);
            c.exec(QStringLiteral("PRAGMA table_info(") + tabla.nombre + QLatin1Char(')'));
            while (c.next())
                if (c.value(1).toString().compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                    tabla.columnas << c.value(1).toString();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT ") + tabla.columnas.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                   tabla.nombre + QStringLiteral(" ORDER BY ROWID"));
            while (q.next()) {
                QVector<QVariant> fila;
                for (int i = 0; i < tabla.columnas.size(); ++i) fila << q.value(i);
                tabla.filas << fila;
            }
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM ") + tabla.nombre);
        }
        t.restart();
        db.transaction();
        for (const Tabla& tabla : tablas) {
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO ") + tabla.nombre + QStringLiteral(" (") +
                        tabla.columnas.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                        QStringLiteral("?,").repeated(tabla.columnas.size() - 1) + QStringLiteral("?)"));
            for (const auto& fila : tabla.filas) {
                for (int i = 0; i < fila.size(); ++i) ins.bindValue(i, fila[i]);
                if (!ins.exec()) {
                    std::fprintf(stderr, "insert failed\n");
                    return 1;
                }
            }
        }
        db.commit();
        const auto& filas = tablas[0].filas;
        const double b = t.nsecsElapsed() / 1e9;

        std::printf("fill of %ld vouchers (%lld rows): %.3f s\n", n, static_cast<long long>(filas.size()), a);
        std::printf("prepared insert of the same rows: %.3f s\n", b);
        std::printf("ratio: %.2f\n", b > 0 ? a / b : 0.0);
    } catch (const kv::VbError& e) {
        std::fprintf(stderr, "error %ld: %s\n", e.number(), e.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
