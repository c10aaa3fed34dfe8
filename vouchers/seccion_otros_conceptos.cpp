// Section of the print-buffer fill: the other-concepts rows ("OC") of a
// voucher, its observations of that kind in ID order after a title block,
// with their amounts and trip data.
#include "secciones.h"
#include "startup/config.h"
#include "startup/formato.h"

namespace kv::vouchers {

namespace {

// An amount of an observation; with zero amounts ignored, 0 is the empty text.
QString importe(const QVariant& campo, bool ignorarCeros) {
    const Moneda m = ImporteDeCampo(campo);
    if (ignorarCeros && m == Moneda()) return QString();
    return FormatoMoneda(m);
}

}  // namespace

void SeccionOtrosConceptos(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.idTarea.isEmpty()) return;
    bool ignorarCeros = false;
    s([&] { ignorarCeros = EsSI(CfgSinDialogo(QStringLiteral("IgnoraImportesCeroEnOC"))); });
    RecordsetPtr rs =
        FilasDelComprobante(s, QStringLiteral("V_MV_CPTE_Observ"), QStringLiteral(" AND Tipo_Obs = 'OC' ORDER BY ID"));
    if (!rs || rs->BOF()) return;
    InsertaTituloSeccion(e, QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    for (; !rs->Eof(); rs->MoveNext()) {
        Columnas fila{{QStringLiteral("Columna1"), QString()}};
        // The text whole, apostrophes included.
        AgregarColumna(s, fila, QStringLiteral("Columna2"),
                       [&] { return Trim(rs->Text(QStringLiteral("Observacion"))); });
        for (const char* c : {"Columna3", "Columna4", "Columna5"}) fila.append({QLatin1String(c), QString()});
        // Vouchers of letter "A" show the amount without VAT.
        AgregarColumna(s, fila, QStringLiteral("Columna6"), [&] {
            const QString letra = Trim(rs->Text(QStringLiteral("IdComprobante"))).right(1);
            const bool a = letra.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
            return importe(rs->Field(a ? QStringLiteral("Importe_S_IVA") : QStringLiteral("Importe")), ignorarCeros);
        });
        AgregarColumna(s, fila, QStringLiteral("Columna7"),
                       [&] { return importe(rs->Field(QStringLiteral("Importe_S_IVA")), ignorarCeros); });
        fila.append({QStringLiteral("Columna8"), QString()});
        AgregarColumna(s, fila, QStringLiteral("Columna12"),
                       [&] { return FechaDeCampo(rs->Field(QStringLiteral("fechavj"))); });
        AgregarColumna(s, fila, QStringLiteral("Columna13"), [&] { return rs->Text(QStringLiteral("NroViaje")); });
        s([&] { e.InsertarFila(QStringLiteral("OC"), fila); });
    }
}

}  // namespace kv::vouchers
