// Section of the print-buffer fill: the materials still pending of the order
// ("NP") a delivery note was made from, after a title block of their own.
#include "insumos.h"
#include "outside/utilidades.h"
#include "secciones.h"

namespace kv::vouchers {

void SeccionInsumosOrigen(Seccion& s) {
    EstadoBuffer& e = s.estado();
    QVariant origen;
    QString tcOrigen;
    if (!s([&] {
            origen = e.cpte.Campo(QStringLiteral("ComprobanteOrigen"));
            tcOrigen = e.cpte.Texto(QStringLiteral("TcOrigen"));
        }))
        return;
    if (origen.isNull() || !MismoTexto(tcOrigen, QStringLiteral("NP"))) return;
    RecordsetPtr rs;
    s([&] {
        rs = e.Leer(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE = ? ORDER BY ID"),
                    {ValorTexto(origen)});
    });
    if (!rs || rs->BOF()) return;
    // Written even when nothing turns out to be pending.
    InsertaTituloSeccion(e, QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
    for (; !rs->Eof(); rs->MoveNext()) {
        bool pendiente = false;
        s([&] {
            pendiente = !e.Leer(QStringLiteral("SELECT TC FROM VT_V_MV_Insumos_NPPendiente WHERE TC = 'NP' AND "
                                               "IDCOMPROBANTE = ? AND IDARTICULO = ?"),
                                {rs->Text(QStringLiteral("IdComprobante")), rs->Text(QStringLiteral("IdArticulo"))})
                             ->BOF();
        });
        if (!pendiente) continue;
        Columnas fila;
        ColumnasDeInsumo(s, fila, *rs);
        // The order's quantity goes to CANTIDAD_ORIGEN; none is delivered yet.
        fila.append({QStringLiteral("Columna4"), QStringLiteral("0")});
        const std::pair<const char*, const char*> importes[] = {
            {"Columna5", "Importe"}, {"Columna6", "Total"}, {"Columna7", "Importe_S_IVA"}};
        for (const auto& par : importes)
            AgregarColumna(s, fila, QLatin1String(par.first),
                           [&] { return ImporteFila(rs->Field(QLatin1String(par.second))); });
        AgregarColumna(s, fila, QStringLiteral("Columna8"), [&] {
            return Trim(objUtilidades().LimpiarTexto(
                objUtilidades().QuitarCaracter(rs->Text(QStringLiteral("Nro_Lote")), QStringLiteral("|"))));
        });
        AgregarColumna(s, fila, QStringLiteral("CANTIDAD_ORIGEN"),
                       [&] { return rs->Text(QStringLiteral("Cantidad")); });
        s([&] { e.InsertarFila(QStringLiteral("IN"), fila); });
    }
}

}  // namespace kv::vouchers
