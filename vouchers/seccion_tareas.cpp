// Section of the print-buffer fill: the task rows ("TA") of the voucher with
// their hours and hour values; when one task was asked for and the voucher
// has no row of it, the entries of its work log instead.
#include "outside/utilidades.h"
#include "secciones.h"
#include "startup/config.h"
#include "startup/formato.h"

namespace kv::vouchers {

namespace {

// The description of a task: plain, or as the start of a rich text that
// carries the extra text on a line of its own (the form completes it).
QString descripcion(const QString& texto, const QString& adicional) {
    const QString d = Trim(texto);
    if (objUtilidades().LimpiarTexto(Trim(adicional)).isEmpty()) return d;
    return QStringLiteral("{\\rtf1\\ansi\\deff0 ") + d + QStringLiteral("\r\n ") + adicional;
}

}  // namespace

void SeccionTareas(Seccion& s) {
    EstadoBuffer& e = s.estado();
    const bool unaTarea = !e.idTarea.isEmpty();
    QVariantList tarea;
    if (unaTarea) tarea << e.idTarea;
    const QString resto = (unaTarea ? QStringLiteral(" AND IDTAREA = ?") : QString()) + QStringLiteral(" ORDER BY ID");
    RecordsetPtr rs = FilasDelComprobante(s, QStringLiteral("V_MV_CPTETAREAS"), resto, tarea);
    if (!rs) return;
    // The work log of the task asked for, when the voucher has no row of it.
    const bool diario = rs->BOF();
    if (diario) {
        if (!unaTarea) return;
        if (RecordsetPtr d = FilasDelComprobante(s, QStringLiteral("V_MV_DIARIOS"), resto, tarea)) rs = d;
    }

    // Work orders may hide their hours and amounts.
    const bool sinImportes = e.ajustes.noMostrarImportesEnOT && MismoTexto(e.cpte.clave.TC, QStringLiteral("OT"));
    QString separador;
    if (!sinImportes) s([&] { separador = CfgSinDialogo(QStringLiteral("SeparadorHora")); });

    // Written even when the work log is empty.
    InsertaTituloSeccion(e, EsPresupuestoUOrden(e.cpte.clave.TC) ? QStringLiteral("Detalles de Tareas a Realizar")
                                                                 : QStringLiteral("Detalles de Tareas Realizadas"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        Columnas fila;
        AgregarColumna(s, fila, QStringLiteral("Columna1"), [&] { return Trim(rs->Text(QStringLiteral("IDTAREA"))); });
        AgregarColumna(s, fila, QStringLiteral("Columna2"), [&] {
            return descripcion(
                rs->Text(QStringLiteral("Descripcion")),
                rs->Text(diario ? QStringLiteral("Observaciones") : QStringLiteral("descripcionadicional")));
        });
        fila.append({QStringLiteral("Columna3"), QStringLiteral(" ")});
        AgregarColumna(s, fila, QStringLiteral("Columna4"), [&]() -> QVariant {
            if (sinImportes) return QString(6, QLatin1Char(' '));
            int32_t horas = 0, minutos = 0;
            const QVariant campo = rs->Field(diario ? QStringLiteral("Minutos") : QStringLiteral("Horas"));
            return FormatoHoraCon(separador, ImporteDeCampo(campo).toDouble(), horas, minutos);
        });
        const std::pair<const char*, const char*> importes[] = {
            {"Columna5", "ValorHora"}, {"Columna6", "Total"}, {"Columna7", "valorHora_S_Iva"}};
        for (const auto& par : importes)
            AgregarColumna(s, fila, QLatin1String(par.first), [&]() -> QVariant {
                if (sinImportes) return QString();
                return diario ? QStringLiteral("0") : ImporteFila(rs->Field(QLatin1String(par.second)));
            });
        s([&] { e.InsertarFila(QStringLiteral("TA"), fila); });
    }
}

}  // namespace kv::vouchers
