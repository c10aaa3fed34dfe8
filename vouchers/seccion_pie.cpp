// The footer of a voucher: its first "PP" observation as one row.
#include "secciones.h"

namespace kv::vouchers {

void SeccionPie(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.idTarea.isEmpty()) return;
    RecordsetPtr rs =
        FilasDelComprobante(s, QStringLiteral("V_MV_CPTE_Observ"), QStringLiteral(" AND Tipo_Obs = 'PP' ORDER BY ID"));
    if (!rs || rs->BOF()) return;
    const QString texto = rs->Text(QStringLiteral("Observacion"));
    s([&] { e.InsertarFila(QString(), {{QStringLiteral("PieDePagina"), texto}}); });
}

}  // namespace kv::vouchers
