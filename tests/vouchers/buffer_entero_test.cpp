// A voucher of the print buffer counts as whole only when every step of its
// fill succeeded: a full disk (the database's page limit) at any statement
// of the fill never leaves a voucher counted with rows short of something.
#include "entorno.h"

#include "vouchers/buffer.h"

using namespace kv::vouchers;
using kvtest::BufferTest;

namespace {

ResumenBuffer llenarFactura() {
    QString tc = QStringLiteral("FC");
    return GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A"));
}

}  // namespace

TEST_F(BufferTest, AFullDiskAtAnyStatementLeavesNoVoucherCountedShort) {
    kvtest::Coma coma;
    // A long header observation: the header text written on every row at the
    // end of the fill takes pages of its own.
    sql("UPDATE V_MV_CPTE_Observ SET Observacion = Observacion || ' ' || replace(hex(zeroblob(1000)), '0', 'x') "
        "WHERE TC = 'FC' AND IdComprobante = '000100000101A' AND Tipo_Obs = 'EN'");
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
