/*
 * Holds the table of print rules that choose a voucher type's selection fragments, sort field and
 * form, and fills in their placeholders. ReglaDe walks kReglas in order and returns the first rule
 * whose type, or family, and condition match, or null. The stock rule kReglaStock sits outside the
 * table and is reached only through ReglaStock. Fragmento replaces the $ names of a fragment with
 * the request's values, and FormularioComanda maps kitchen order types to their forms.
 */
#include "reglas_impresion.h"

#include "clave.h"
#include "imprimir_estado.h"

#include <QRegularExpression>
#include <array>

namespace kv::vouchers::detalle {

namespace {

using enum InicioSeleccion;
using enum OrdenRegla;
using enum FormaRegla;

// The voucher, its complement and the workstation's rows of the buffer.
constexpr const char* kComprobanteDelPuesto =
    "{V_MV_CPTE.IDCOMPROBANTE} = $ID AND {V_MV_CPTE.IDCOMPLEMENTO} = $COMPLEMENTO AND {Aux_MV_CPte.USUARIO} = $PUESTO";

// In the order a type is looked for: the first rule of its type applies.
const ReglaImpresion kReglas[] = {
    {.familia = kTiposVentas,
     .fragmento = " {V_MV_CPTE.TC} = $TC4",
     .fragmentoComprobante = kComprobanteDelPuesto,
     .forma = TipoYLetraDelComprobante},
    {.tipo = "OP",
     .fragmento = " {V_MV_CPTE.TC} = $TC4",
     .fragmentoComprobante = "{V_MV_CPTE.IDCOMPROBANTE} = $ID ",
     .orden = Primero,
     .campoOrden = "+{V_Mv_CpteInsumos.Id}"},
    // The order asked for, not every order of the caller's selection.
    {.tipo = "PE",
     .fragmentoComprobante = "{V_MV_CPTE.IDCOMPROBANTE} = $ID AND {V_MV_CPTE.TC} = 'PE'",
     .orden = Primero,
     .forma = Nombrada,
     .formulario = "ParteConsumoPE"},
    {.tipo = "IR",
     .fragmento = " {V_MV_STOCK.TC} = 'IR'",
     .fragmentoComprobante = "{V_MV_STOCK.IDCOMPROBANTE} = $ID ",
     .orden = Primero,
     .forma = Nombrada,
     .formulario = "IR-OC"},
    {.familia = kTiposComanda,
     .fragmento = "{V_MV_CPTE.IDCOMPROBANTE} = $ID AND {V_MV_CPTE.TC} = 'PE'",
     .forma = Comanda},
    {.tipo = "T3",
     .inicio = Reemplaza,
     .fragmentoComprobante = "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = $ID )",
     .forma = NombradaDelUsuario,
     .formulario = "RP_MV_3ros"},
    {.tipo = "LQ",
     .inicio = Reemplaza,
     .fragmento = "{V_MV_CPTE.IDCOMPROBANTE} = $ID AND {V_MV_CPTE.TC} = 'OT'",
     .forma = NombradaDelUsuario,
     .formulario = "RP_Liq_Com"},
    {.familia = kTiposStock, .condicion = CondicionRegla::FormularioCliente, .forma = LaPedida},
    {.familia = kTiposStock},
    // A retention certificate prints the payment order's certificate form.
    {.familia = kTiposPagos,
     .condicion = CondicionRegla::FormularioRetencion,
     .inicio = Vacia,
     .fragmento = "{V_MV_CPTE.TC} = $TC4",
     .fragmentoComprobante = " {V_MV_CPTE.IDCOMPROBANTE} = $ID",
     .forma = LaPedida},
    {.tipo = "OPG",
     .inicio = Vacia,
     .fragmento = "{V_MV_CPTE.TC} = $TC4",
     .fragmentoComprobante = " {V_MV_CPTE.IDCOMPROBANTE} = $ID and {AUX_MV_CPTE.USUARIO} = $USUARIO"},
    {.familia = kTiposPagos,
     .inicio = Vacia,
     .fragmento = "{AUX_MV_CPTE.TC} = $TC4 AND {AUX_MV_CPTE.USUARIO} = $USUARIO",
     .fragmentoComprobante = " {AUX_MV_CPTE.IDCOMPROBANTE} = $ID AND {AUX_MV_CPTE.IDCOMPLEMENTO} = $COMPLEMENTO",
     .forma = Nombrada,
     .formulario = "LiqOPG"},
    {.familia = kTiposCobranza,
     .fragmento = " {AUX_MV_CPTE.TC} = $TC4 AND  {AUX_MV_CPTE.IDCOMPROBANTE} = $ID AND "
                  "{AUX_MV_CPTE.IDCOMPLEMENTO} = $COMPLEMENTO AND  {AUX_MV_CPTE.USUARIO} = $USUARIO",
     .orden = SoloVacio},
    // The work authorisation of a work order.
    {.tipo = "AutOt",
     .fragmento = " {V_MV_CPTE.TC} = 'OT  '",
     .fragmentoComprobante = kComprobanteDelPuesto,
     .orden = Primero,
     .campoOrden = "+{Aux_Mv_Cpte.ID}",
     .forma = NombradaEnTodasLasCopias,
     .formulario = "AutOT"},
    {.familia = kTiposComprasConLiquidacion, .fragmento = "{C_MV_CPTE.IDCOMPROBANTE} = $ID AND {C_MV_CPTE.TC} = $TC"},
};

// Not in kReglas, so ReglaDe never returns it. It selects V_MV_STOCK rows by $TC and $ID, with the
// Primero order and the form "STK5".
const ReglaImpresion kReglaStock{.fragmento = " {V_MV_STOCK.TC} = $TC",
                                 .fragmentoComprobante = "{V_MV_STOCK.IDCOMPROBANTE} = $ID ",
                                 .orden = Primero,
                                 .forma = Nombrada,
                                 .formulario = "STK5"};

// Searched in order by FormularioComanda; a type not listed gets an empty form.
constexpr std::array<std::pair<const char*, const char*>, 4> kFormulariosComanda{
    {{"PEC", "COMANDA"}, {"PECO", "COMANDA_COCINA"}, {"PEBA", "COMANDA_BAR"}, {"PEBR", "COMANDA_BAR2"}}};

bool Cumple(const ReglaImpresion& r, const QString& tc, const QString& formulario) {
    // A rule with a tipo matches that single type by text, ignoring its family; a rule without one
    // matches every type of its family. Because the table is searched in order, the conditioned
    // stock and payment rules come before the unconditioned ones of the same family. For example,
    // a stock type asked with "STK5CLIENTE" takes the LaPedida rule, and any other form falls to
    // the plain stock rule.
    if (r.tipo ? !MismoTexto(tc, QLatin1String(r.tipo)) : !EsTipoDe(r.familia, tc)) return false;
    switch (r.condicion) {
    case CondicionRegla::Siempre: return true;
    case CondicionRegla::FormularioRetencion: return EsTipoDe(kFormulariosRetencion, formulario);
    case CondicionRegla::FormularioCliente: return MismoTexto(formulario, QStringLiteral("STK5CLIENTE"));
    }
    // Reached only with a condition value outside the three cases.
    return false;
}

}  // namespace

const ReglaImpresion* ReglaDe(const QString& tc, const QString& formulario) {
    for (const ReglaImpresion& r : kReglas)
        if (Cumple(r, tc, formulario)) return &r;
    // No rule matched; the caller must handle null.
    return nullptr;
}

const ReglaImpresion& ReglaStock() { return kReglaStock; }

QString Fragmento(const char* plantilla, const ValoresRegla& v) {
    // A rule without that fragment yields an empty text.
    if (!plantilla) return QString();
    // TC4 is tried before TC, so "$TC4" is never read as "$TC" followed by a 4. A $ followed by
    // any other word is left as written.
    static const QRegularExpression nombre(QStringLiteral("\\$(TC4|TC|ID|COMPLEMENTO|PUESTO|USUARIO)"));
    const QString p = QString::fromLatin1(plantilla);
    // One pass: a value is never read again as a name.
    QString r;
    qsizetype desde = 0;
    for (auto it = nombre.globalMatch(p); it.hasNext();) {
        const auto m = it.next();
        r += p.mid(desde, m.capturedStart() - desde);
        const QString n = m.captured(1);
        // Each value is quoted as a literal except COMPLEMENTO, which is inserted as it stands
        // since it is a whole number: " = $COMPLEMENTO" with "0" becomes " = 0".
        r += n == QLatin1String("TC4")           ? LiteralTexto(v.tc4)
             : n == QLatin1String("TC")          ? LiteralTexto(v.tc)
             : n == QLatin1String("ID")          ? LiteralTexto(v.id)
             : n == QLatin1String("COMPLEMENTO") ? v.complemento
             : n == QLatin1String("PUESTO")      ? LiteralTexto(v.puesto)
                                                 : LiteralTexto(v.usuario);
        // The next copy of template text starts after the matched name.
        desde = m.capturedEnd();
    }
    // Adds the text after the last name; a template without names comes back unchanged.
    return r + p.mid(desde);
}

QString FormularioComanda(const QString& tc) {
    for (const auto& [tipo, formulario] : kFormulariosComanda)
        if (MismoTexto(tc, QLatin1String(tipo))) return QLatin1String(formulario);
    return QString();
}

}  // namespace kv::vouchers::detalle
