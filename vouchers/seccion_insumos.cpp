// Section of the print-buffer fill: the material, article and product rows
// ("IN") of the voucher after a title block; after a row whose batch is an
// import dispatch, that dispatch ("XX", once per voucher and text); after
// the last row, the batches of all rows ("ZZ").
#include "insumos.h"
#include "outside/utilidades.h"
#include "secciones.h"
#include "series_lotes.h"
#include "startup/cargar_config.h"
#include "startup/config.h"
#include "startup/formato.h"

namespace kv::vouchers {

namespace {

// The widest batch text a row prints, and the widest share of a row in the
// voucher's batch list.
constexpr int kAnchoLote = 50;

// The dispatch of a batch: the row of stk_despachos whose number, trimmed,
// equals the text as the server compares texts (case and trailing blanks
// ignored). The first comparison is the column's own (its collation, on
// every engine); the second finds numbers stored with leading blanks.
RecordsetPtr despacho(EstadoBuffer& e, const QString& lote) {
    const QString t = Trim(lote);
    return e.Leer(QStringLiteral("SELECT * FROM stk_despachos WHERE NroLote = ? OR UPPER(LTRIM(RTRIM(NroLote))) = "
                                 "UPPER(?)"),
                  {t, t});
}

// A field of a dispatch as text; a Null one can't be made a text.
QString textoDe(const QVariant& valor) {
    if (valor.isNull()) throw VbError(94, QStringLiteral("Uso no válido de Null"));
    return ValorTexto(valor);
}

// A dispatch row once per user, voucher and text: one statement that both
// engines run.
constexpr const char* kInsertarDespacho =
    "INSERT INTO Aux_MV_Cpte (Usuario,TC,IdComprobante,IdComplemento,Tipo,Seccion) SELECT ?,?,?,?,'XX',? "
    "WHERE NOT EXISTS (SELECT 1 FROM Aux_MV_Cpte WHERE Usuario = ? AND TC = ? AND IdComprobante = ? AND "
    "IdComplemento = ? AND Tipo = 'XX' AND Seccion = ?)";

// The batches of the voucher being filled, line by line.
class Lotes {
public:
    explicit Lotes(EstadoBuffer& e) : e_(e) {}

    // The batch text of a line (its batches with a quantity, completed from
    // their dispatch) as Columna8, and its share of the voucher's list.
    void TextoDeLinea(const Recordset& linea, Columnas& fila) {
        texto_.clear();
        EjecutarSeccion(e_, [&](Seccion& p) {
            QString lote, serie, lotes, parte;
            p([&] { lote = linea.Text(QStringLiteral("Nro_Lote")); });
            p([&] { serie = linea.Text(QStringLiteral("Nro_Serie")); });
            p([&] {
                QString codigos = lote, cantidades = serie;
                lotes = Cuenta_Series_Lotes(codigos, cantidades, [&](const VbError& error) {
                    e_.errores.push_back(error);
                    return 5;
                });
            });
            texto_ = lotes;
            // A credit note lists the batches it names, whatever their
            // quantity, each followed by one blank as in every batch list.
            parte = lotes;
            if (MismoTexto(e_.cpte.clave.TC, QStringLiteral("nc"))) {
                QStringList nombrados;
                Cuenta_Series_Y_Lotes(objUtilidades().QuitarCaracter(lote, QString(QChar(0xFF))), nombrados);
                parte.clear();
                for (const QString& codigo : std::as_const(nombrados))
                    if (!Trim(codigo).isEmpty()) parte += Trim(codigo) + QLatin1Char(' ');
            }
            if (Trim(parte).size() > kAnchoLote) parte = objUtilidades().AlinearIzquierda(Trim(parte), kAnchoLote);

            if (Trim(texto_).isEmpty()) {
                texto_ = lote;
            } else {
                RecordsetPtr d;
                p([&] { d = despacho(e_, texto_); });
                if (d && !d->BOF()) {
                    texto_ = Trim(texto_);
                    p([&] {
                        const QString controlado = Trim(d->Text(QStringLiteral("ControladoPor")));
                        if (!controlado.isEmpty()) texto_ += QStringLiteral(" /") + controlado;
                    });
                    p([&] {
                        const QVariant origen = d->Field(QStringLiteral("Descripcion"));
                        if (!Trim(ValorTexto(origen)).isEmpty())
                            texto_ = Trim(texto_) + QStringLiteral("/Orig.") + Trim(textoDe(origen));
                    });
                    texto_ = objUtilidades().LimpiarTexto(texto_);
                }
            }
            fila.append({QStringLiteral("Columna8"), objUtilidades().AlinearIzquierda(Trim(texto_), kAnchoLote)});
            lista_ += QLatin1Char(' ') + Trim(parte);
        });
    }

    // The dispatch row of a line, after its own row: when its batch text is
    // a dispatch, and only once per voucher and text.
    void DespachoDeLinea() {
        EjecutarSeccion(e_, [&](Seccion& p) {
            if (Trim(texto_) == QLatin1String("|")) texto_.clear();
            if (Trim(texto_).isEmpty()) return;
            RecordsetPtr d;
            p([&] { d = despacho(e_, texto_); });
            if (!d || d->BOF()) return;
            // A dispatch without a controller is named by its batch alone.
            p([&] {
                texto_ = texto_ + QStringLiteral(" - ") + Trim(textoDe(d->Field(QStringLiteral("ControladoPor")))) +
                         QStringLiteral(" Orig.") + Trim(d->Text(QStringLiteral("Descripcion")));
            });
            texto_ = objUtilidades().LimpiarTexto(texto_);
            const ComprobanteEnCurso& c = e_.cpte;
            const QVariantList clave{e_.usuario, c.clave.TC, c.clave.IdComprobante, c.complemento, texto_};
            p([&] { e_.Ejecutar(QLatin1String(kInsertarDespacho), clave + clave); });
        });
    }

    // The batches of all lines of the voucher as one row, after the last.
    void FilaDeLotes() {
        EjecutarSeccion(e_, [&](Seccion& p) {
            const QString lista = Trim(lista_);
            if (!lista.isEmpty())
                p([&] { e_.InsertarFila(QStringLiteral("ZZ"), {{QStringLiteral("Seccion"), lista}}); });
        });
    }

private:
    EstadoBuffer& e_;
    QString lista_;  // the voucher's batch list
    QString texto_;  // the batch text of the current line
};

// Unit price and total of a line. Pro-forma invoices of a registered VAT
// customer ("RobaIvaProforma") whose price has no VAT in it print them with
// the VAT added.
void Precios(Seccion& s, Columnas& fila, const Recordset& linea) {
    EstadoBuffer& e = s.estado();
    Moneda alicuota;
    bool conIva = false;
    s([&] {
        conIva = EsSI(CfgSinDialogo(QStringLiteral("RobaIvaProforma"))) &&
                 (MismoTexto(linea.Text(QStringLiteral("TC")), QStringLiteral("FP")) ||
                  MismoTexto(linea.Text(QStringLiteral("TC")), QStringLiteral("NCFP"))) &&
                 Trim(e.cpte.Texto(QStringLiteral("condicionIVA"))) == QLatin1String("1");
        if (!conIva) return;
        alicuota = ImporteDeCampo(linea.Field(QStringLiteral("AlicIVA")));
        conIva = ImporteDeCampo(linea.Field(QStringLiteral("Importe"))) ==
                     ImporteDeCampo(linea.Field(QStringLiteral("Importe_S_IVA"))) &&
                 alicuota > Moneda();
    });
    const std::pair<const char*, const char*> precios[] = {{"Columna5", "Importe"}, {"Columna6", "Total"}};
    for (const auto& par : precios)
        AgregarColumna(s, fila, QLatin1String(par.first), [&] {
            const Moneda importe = ImporteDeCampo(linea.Field(QLatin1String(par.second)));
            return FormatoMoneda(conIva ? importe.MulDiv(Moneda::fromInt(100) + alicuota, 100) : importe);
        });
}

}  // namespace

void ColumnasDeInsumo(Seccion& s, Columnas& fila, const Recordset& linea) {
    const ClsUtilidades& u = objUtilidades();
    AgregarColumna(s, fila, QStringLiteral("Columna1"), [&] { return Trim(linea.Text(QStringLiteral("IdArticulo"))); });
    AgregarColumna(s, fila, QStringLiteral("Columna2"),
                   [&] { return Trim(linea.Text(QStringLiteral("Descripcion"))); });
    AgregarColumna(s, fila, QStringLiteral("Columna3"), [&] { return linea.Text(QStringLiteral("idUnidad")); });
    AgregarColumna(s, fila, QStringLiteral("Columna9"), [&] {
        return u.LimpiarTexto(u.QuitarCaracter(linea.Text(QStringLiteral("Nro_Serie")), QStringLiteral("|")));
    });
    const std::pair<const char*, const char*> leidas[] = {{"Columna10", "PorcDto"},
                                                          {"Columna11", "Impuestos"},
                                                          {"Columna13", "CantidadUd"},
                                                          {"Columna14", "IdUnidadBase"},
                                                          {"Columna15", "Equiv_UDBase"}};
    for (const auto& par : leidas)
        AgregarColumna(s, fila, QLatin1String(par.first), [&] { return linea.Text(QLatin1String(par.second)); });
    AgregarColumna(s, fila, QStringLiteral("Columna12"),
                   [&] { return TextoImporte(ImporteDeCampo(linea.Field(QStringLiteral("ControladoPor")))); });
}

void SeccionInsumos(Seccion& s) {
    EstadoBuffer& e = s.estado();
    if (!e.idTarea.isEmpty()) return;
    RecordsetPtr rs = FilasDelComprobante(s, QStringLiteral("V_MV_CPTEINSUMOS"), QStringLiteral(" ORDER BY ID"));
    if (!rs || rs->BOF()) return;
    InsertaTituloSeccion(e, EsPresupuestoUOrden(e.cpte.clave.TC)
                                ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
                                : QStringLiteral("Insumos - Materiales Utilizados - Productos"));
    Lotes lotes(e);
    for (; !rs->Eof(); rs->MoveNext()) {
        const Recordset& linea = *rs;
        Columnas fila;
        ColumnasDeInsumo(s, fila, linea);
        AgregarColumna(s, fila, QStringLiteral("Columna4"), [&] { return linea.Text(QStringLiteral("Cantidad")); });
        Precios(s, fila, linea);
        AgregarColumna(s, fila, QStringLiteral("Columna7"),
                       [&] { return ImporteFila(linea.Field(QStringLiteral("Importe_S_IVA"))); });
        lotes.TextoDeLinea(linea, fila);
        AgregarColumna(s, fila, QStringLiteral("CANTIDAD_ORIGEN"),
                       [&] { return linea.Text(QStringLiteral("CANTIDAD_ORIGEN")); });
        if (gMaderera) {
            // Timber trade: the unit of the price and the price per unit.
            AgregarColumna(s, fila, QStringLiteral("Columna16"), [&] { return linea.Text(QStringLiteral("Ud_Pr")); });
            AgregarColumna(s, fila, QStringLiteral("Columna17"),
                           [&] { return linea.Text(QStringLiteral("Importe_Ud")); });
        } else {
            AgregarColumna(s, fila, QStringLiteral("Columna17"), [&] { return linea.Text(QStringLiteral("AlicIVA")); });
            AgregarColumna(s, fila, QStringLiteral("Columna16"), [&] {
                return objUtilidades().AlinearIzquierda(Trim(linea.Text(QStringLiteral("Descripcion"))), kAnchoLote);
            });
            // The supplier's code of the article; none when the article is unknown.
            AgregarColumna(s, fila, QStringLiteral("PieDePagina"), [&] {
                RecordsetPtr a =
                    e.Leer(QStringLiteral("SELECT CodigoArtProveedor FROM V_MA_ARTICULOS WHERE IDARTICULO = ?"),
                           {linea.Text(QStringLiteral("IdArticulo"))});
                return a->BOF() ? QString() : Trim(a->Text(QStringLiteral("CodigoArtProveedor")));
            });
        }
        // A row the database refuses is told to the operator (never to an
        // unattended caller) once the fill has let the database go; the
        // fill goes on.
        if (!s([&] { e.InsertarFila(QStringLiteral("IN"), fila); }) && !e.desatendido && !e.cn.Errors().isEmpty())
            e.avisos << e.cn.Errors().first().Description;
        lotes.DespachoDeLinea();
    }
    lotes.FilaDeLotes();
}

}  // namespace kv::vouchers
