// The header observation of a voucher ("EN"): its own row first, and at the
// end copied into every row of the voucher; and the total in words.
#include "secciones.h"

namespace kv::vouchers {

namespace {

// The first "EN" observation of the voucher, "." when it has none; read
// once per voucher. Empty when it could not be read.
std::optional<QString> encabezado(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.cpte.encabezado) {
        s([&] {
            RecordsetPtr rs =
                e.Leer(QStringLiteral("SELECT Observacion FROM V_MV_CPTE_Observ") + QLatin1String(kCondicionClave) +
                           QStringLiteral(" AND Tipo_Obs = 'EN' ORDER BY ID"),
                       e.cpte.Clave());
            e.cpte.encabezado = rs->BOF() ? QStringLiteral(".") : rs->Text(QStringLiteral("Observacion"));
        });
    }
    return e.cpte.encabezado;
}

}  // namespace

void SeccionEncabezado(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.idTarea.isEmpty()) return;
    // A voucher whose observations can't be read still gets its header row.
    const QString texto = encabezado(s).value_or(QStringLiteral("."));
    s([&] { e.InsertarFila(QString(), {{QStringLiteral("Encabezado"), texto}}); });
}

void SeccionImporteEnLetras(Seccion& s) {
    EstadoBuffer& e = s.estado();
    s([&] { e.ActualizarFilas({{QStringLiteral("ImporteEnLetras"), QLatin1Char(' ') + e.cpte.importeEnLetras}}); });
}

void SeccionTextoEncabezado(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.idTarea.isEmpty()) return;
    const std::optional<QString> texto = encabezado(s);
    if (texto) s([&] { e.ActualizarFilas({{QStringLiteral("Encabezado"), *texto}}); });
}

}  // namespace kv::vouchers
