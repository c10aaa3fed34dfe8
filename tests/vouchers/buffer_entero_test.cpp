// A voucher of the print buffer counts as whole only when every step of its
// fill succeeded: a full disk (the database's page limit) at any statement
// of the fill never leaves a voucher counted with rows short of something.
// A write that the disk refuses is told with its reason.
#include "entorno.h"

#include "support/limite_archivos.h"
#include "vouchers/buffer.h"

#include <QFileInfo>

using namespace kv::vouchers;
using kvtest::BufferTest;

namespace {

ResumenBuffer llenarFactura() {
    QString tc = QStringLiteral("FC");
    return GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A"));
}

// A long header observation: the header text written on every row at the
// end of the fill takes pages of its own.
const QString kObservacionLarga =
    "UPDATE V_MV_CPTE_Observ SET Observacion = Observacion || ' ' || replace(hex(zeroblob(1000)), '0', 'x') "
    "WHERE TC = 'FC' AND IdComprobante = '000100000101A' AND Tipo_Obs = 'EN'";

}  // namespace

TEST_F(BufferTest, AFullDiskAtAnyStatementLeavesNoVoucherCountedShort) {
    kvtest::Coma coma;
    sql(kObservacionLarga);
    const ResumenBuffer entero = llenarFactura();
    ASSERT_EQ(entero.comprobantes, 1);
    ASSERT_TRUE(entero.errores.empty());
    // What the whole voucher's rows hold: kinds, words and header text.
    const QString filas = "Tipo || '/' || IFNULL(ImporteEnLetras, '-') || '/' || IFNULL(Encabezado, '-')";
    const QString completas = columna(filas);
    const QString tipos = columna("Tipo");

    auto pagina = [&](const QString& pragma) {
        QSqlQuery q(cn().Db());
        EXPECT_TRUE(q.exec(pragma) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toLongLong();
    };
    // Every page limit from the database's own size up, until the fill fits:
    // the fill fails somewhere along its statements, the last ones included.
    int enLasUltimas = 0;  // the rows all written, only the last statements refused
    bool cupo = false;
    for (int extra = 0; extra < 400 && !cupo; ++extra) {
        SCOPED_TRACE(extra);
        crudo("DELETE FROM Aux_MV_Cpte");
        crudo("DELETE FROM Aux_MV_CpteQR");
        crudo("VACUUM");
        pagina(QStringLiteral("PRAGMA max_page_count = %1").arg(pagina("PRAGMA page_count") + extra));
        const ResumenBuffer r = llenarFactura();
        pagina("PRAGMA max_page_count = 1073741823");
        EXPECT_FALSE(cn().TransaccionAbierta());
        if (r.errores.empty()) {
            // Whole: counted, and every row complete.
            EXPECT_EQ(r.comprobantes, 1);
            EXPECT_EQ(columna(filas), completas);
            cupo = true;
            continue;
        }
        // Short of something: never counted, so a caller prints nothing.
        EXPECT_EQ(r.comprobantes, 0) << r.errores.front().description().toStdString();
        if (columna("Tipo") == tipos && columna(filas) != completas) ++enLasUltimas;
    }
    EXPECT_TRUE(cupo);
    // The case of the refused amount in words and header text was met.
    EXPECT_GT(enLasUltimas, 0);
}

// A fill whose writes the system refuses is told as what it is: the reason
// in the operator's words, then the database's own. Under a limit on the
// size of files, the journal's first write (at the fill's first statement)
// or the database's own pages (at its commit) are refused: the fill is lost
// whole, told once, and leaves none of its rows. At the database's page
// limit, met afterwards on the same connection, the reason is the full disk,
// not the file-size limit of the failure before.
TEST_F(BufferTest, AWriteTheSystemRefusesIsToldWithItsReason) {
    sql(kObservacionLarga);
    const QString filas = "Tipo || '/' || IFNULL(ImporteEnLetras, '-') || '/' || IFNULL(Encabezado, '-')";
    ASSERT_EQ(llenarFactura().comprobantes, 1);
    const QString completas = columna(filas);
    ASSERT_FALSE(completas.isEmpty());
    const qint64 tamano = QFileInfo(pf.dbFile()).size();
    const QString demasiado = "el archivo supera el tamaño máximo que el sistema permite escribir: disk I/O error";
    for (const qint64 limite : {qint64(4096), tamano - 4096}) {
        SCOPED_TRACE(limite);
        crudo("DELETE FROM Aux_MV_Cpte");
        ResumenBuffer r;
        {
            const kvtest::LimiteArchivos lim(limite);
            r = llenarFactura();
        }
        EXPECT_EQ(r.comprobantes, 0);
        ASSERT_EQ(r.errores.size(), 1u);
        EXPECT_EQ(r.errores.front().description(), demasiado);
        EXPECT_EQ(r.errores.front().number(), kv::kErrNoEspecificadoSql);
        EXPECT_FALSE(cn().TransaccionAbierta());
        EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte").toInt(), 0);
    }

    auto pagina = [&](const QString& pragma) {
        QSqlQuery q(cn().Db());
        EXPECT_TRUE(q.exec(pragma) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toLongLong();
    };
    crudo("VACUUM");  // no free pages left
    pagina(QStringLiteral("PRAGMA max_page_count = %1").arg(pagina("PRAGMA page_count")));
    const ResumenBuffer r = llenarFactura();
    pagina("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(r.comprobantes, 0);
    ASSERT_FALSE(r.errores.empty());
    EXPECT_EQ(r.errores.front().description(), "no queda espacio en el disco: database or disk is full");

    // The database is whole, and the next fill writes the voucher whole.
    EXPECT_EQ(escalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(llenarFactura().comprobantes, 1);
    EXPECT_EQ(columna(filas), completas);
}
