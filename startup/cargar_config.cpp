/*
 * Turns configuration keys and the logged-in user's row into the run-wide globals declared in the
 * header. CargarConfiguracion reads each key through Cfg, one database query per key, and converts
 * the text with the small helpers below, which fix how "SI"/"NO" flags, numbers and colours are
 * read. Each assignment is its own step in IgnoreErrors, so a step that fails leaves its value as
 * it was and the load goes on. Later steps read what earlier ones set, so their order matters.
 * ReiniciarConfiguracion puts the header's values back to the defaults given here.
 */
#include "cargar_config.h"

#include "config.h"
#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"

#include <array>

namespace kv {

// These initial values are the state before a load; ReiniciarConfiguracion returns each of them to
// the same value.
bool gMostrarStockEnConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoTareas;
bool gExigeClaveConsultaLike = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gConfidencialidad = false;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStockUdKg = false;
QString gUnidadNegocio;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
Moneda gMaxDto;
Moneda gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUsaFechaOperHasta = false;
bool gAsignaLoteIng = false;
bool gAsignaLoteIngOp = false;
int16_t gCondIvaEmpresa = 0;
QString gTopDefault;

namespace {

// The family's sales, point-of-sale and order-taking programs and three
// others that share the sales decimal count.
constexpr std::array<const char*, 9> kProgramasVentas = {
    "VT_FACTURACION",  "VT_FACTURACIONRAPIDA", "PV_PUNTODEVENTA", "PV_TACTIL",         "PD_TOMAPEDIDOS",
    "PD_PEDIDOSMOVIL", "VT_PRESUPUESTOS",      "VT_REMITOS",      "VT_NOTASDECREDITO",
};

// Exact "SI" in any case; blanks around it make it false, and a missing key (Cfg's single blank)
// is false.
bool si(const QString& v) { return IgualSinMayusculas(v, "SI"); }
// Same as si, but blanks around the value are ignored, so " si " counts as true.
bool siRecortado(const QString& v) { return IgualSinMayusculas(Trim(v), "SI"); }
// True unless the value is blank or exactly "NO" in any case; a missing key's " " is false here.
bool noEsNo(const QString& v) { return !(Trim(v).isEmpty() || IgualSinMayusculas(v, "NO")); }
// True unless the trimmed value is "NO"; unlike noEsNo, a blank or missing value counts as true.
bool noEsNoRecortado(const QString& v) { return !IgualSinMayusculas(Trim(v), "NO"); }
int16_t entero(const QString& v) { return CInt(Val(v)); }
int32_t color(const QString& v) { return CLng(RoundHalfEven(objUtilidades().ValorNumerico(v))); }

// Reads a database flag: Null raises error 94, the words true/verdadero and false/falso count in
// any case, and anything else is true when its number is not zero, so "1" is true and "0" false.
bool booleano(const QVariant& v) {
    if (v.isNull()) throw VbError(94, QStringLiteral("Uso no válido de Null"));
    const QString t = v.toString().trimmed();
    if (IgualSinMayusculas(t, "true") || IgualSinMayusculas(t, "verdadero")) return true;
    if (IgualSinMayusculas(t, "false") || IgualSinMayusculas(t, "falso")) return false;
    return CDbl(t) != 0.0;
}

}  // namespace

// Case-insensitive match of the executable's name against the nine names of kProgramasVentas.
bool EsProgramaDeVentas(const QString& ejecutable) {
    for (const char* n : kProgramasVentas)
        if (IgualSinMayusculas(ejecutable, n)) return true;
    return false;
}

// cfg turns a literal key into a Cfg call; nothing is cached, so a key named twice is queried
// twice. rs carries the user's row from the query step to the steps that read it.
void CargarConfiguracion(const QString& carpeta) {
    auto cfg = [](const char* clave) { return Cfg(QString::fromLatin1(clave)); };
    RecordsetPtr rs;
    IgnoreErrors({
        [&] { gTablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [&] { gMostrarStockEnConsultas = si(cfg("MostrarStockenConsultas")); },
        [&] { gTituloClientes = Trim(cfg("TituloClientes")); },
        [&] { gTituloProveedores = Trim(cfg("TituloProveedores")); },
        [&] { gArchivoTareas = carpeta + QStringLiteral("KVDOCTareas.kvs"); },
        [&] { gExigeClaveConsultaLike = si(cfg("EXIGECLAVECONSULTALIKEARTICULOS")); },
        [&] { gUsaConsultaLike = si(cfg("UsaConsultaLike")); },
        [&] { gCantidadDecimales = cfg("CantidadDecimales"); },
        [&] { gConfidencialidad = si(cfg("SS_CONFIDENCIALIDAD")); },
        [&] {
            // Sales programs replace the general decimal count only when theirs is above zero; a
            // missing key reads as " " and leaves the general count in place.
            if (!EsProgramaDeVentas(NombreEjecutable())) return;
            if (Val(cfg("CantidadDecimalesVentas")) > 0) gCantidadDecimales = cfg("CantidadDecimalesVentas");
        },
        [&] { gUsaMultiplesMonedas = si(cfg("UsaMultilesMonedas")); },
        [&] { gUsaFacturaProforma = si(cfg("UsaFacturaProforma")); },
        [&] { gUsaCCosto = si(cfg("USACCOSTO")); },
        [&] { gUsaStockUdKg = si(cfg("USA_STK_STOCK_UDKG")); },
        [&] {
            // When this query fails rs stays empty, and the two steps after it check rs before
            // reading, so the business unit and the proforma flag keep their values.
            ClsConexion& cn = objConexion();
            cn.AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                                  cn.FormatoSQL(gUsuarioLogeado, QStringLiteral("'")),
                              rs, adOpenForwardOnly, adLockReadOnly, -1, true);
        },
        [&] {
            if (rs && !rs->Eof()) gUnidadNegocio = objUtilidades().ValorTexto(rs->Field(QStringLiteral("UNegocio")));
        },
        [&] {
            // The user's verproforma can only turn proforma off: it is read only when the
            // configuration has already turned it on.
            if (rs && !rs->Eof() && gUsaFacturaProforma)
                gUsaFacturaProforma = booleano(rs->Field(QStringLiteral("verproforma")));
        },
        [&] {
            // No unit from the user's row gives unit "   1", four characters: three blanks and a
            // 1.
            if (gUnidadNegocio.isEmpty()) gUnidadNegocio = QStringLiteral("   1");
        },
        [&] { gUnidadMedidaM3 = Trim(cfg("UNIDADDEMEDIDA_M3")); },
        [&] { gUnidadMedidaBL = Trim(cfg("UNIDADDEMEDIDA_BL")); },
        [&] { gUnidadMedidaKG = Trim(cfg("UNIDADDEMEDIDA_KG")); },
        [&] { gPeriodo = entero(cfg("PERIODO")); },
        [&] { gRazonSocialPorUneg = siRecortado(cfg("RazonSocialPorUneg")); },
        [&] { gValidaCodigoBarra = siRecortado(cfg("VALIDACODIGOBARRA")); },
        [&] { gColorFondo = color(cfg("CFondo")); },
        [&] { gColorLetra = color(cfg("CLetra")); },
        [&] {
            // A background colour that came out 0 (missing or unreadable key) takes this fixed
            // default; the text colour gets no default.
            if (gColorFondo == 0) gColorFondo = 16776960;
        },
        [&] { gModuloOrdenDeTrabajo = noEsNoRecortado(cfg("ModuloOrdenDeTrabajo")); },
        [&] { gVModificaCPrecio = noEsNo(cfg("V_ModificaCPrecio")); },
        [&] { gCModificaCPrecio = noEsNo(cfg("C_ModificaCPrecio")); },
        [&] { gMaderera = noEsNo(cfg("MADERERA")); },
        [&] { gMadTiras = Trim(cfg("MAD_TIRAS")); },
        [&] { gMadP2 = Trim(cfg("MAD_P2")); },
        [&] { gMadML = Trim(cfg("MAD_ML")); },
        [&] { gMadM2 = Trim(cfg("MAD_M2")); },
        [&] { gMadHojas = Trim(cfg("MAD_HOJAS")); },
        [&] { gMadMLP2 = Trim(cfg("MAD_ML_P2")); },
        [&] { gMadM2P2 = Trim(cfg("MAD_M2_P2")); },
        [&] { gMadMLM2 = Trim(cfg("MAD_ML_M2")); },
        [&] { gCuentaCtroDist = Trim(cfg("CuentaCtroDist")); },
        [&] { gMaxDto = CCur(Trim(cfg("MaxDto"))); },
        [&] { gMaxDtoProforma = CCur(Trim(cfg("MaxDtoProforma"))); },
        [&] { gPideClaveStockNeg = noEsNo(cfg("PideClave_StockNeg")); },
        [&] { gPideClaveMarkUpBase = noEsNo(cfg("PideClave_MarkUpBase")); },
        [&] { gPideClaveLimiteCredito = noEsNo(cfg("PideClave_LimiteCredito")); },
        [&] { gBloqueoActivo = si(cfg("SS_BloqueoActivo")); },
        [&] { gUsaFechaOperHasta = si(cfg("UTILIZARFECHADIA")); },
        [&] { gAsignaLoteIng = si(cfg("AsignacionAutomaticaDeLoteING")); },
        [&] { gAsignaLoteIngOp = si(cfg("AsignacionAutomaticaDeLoteINGOP")); },
        [&] { gCondIvaEmpresa = entero(cfg("CONDIVAEMPRESA")); },
        [&] {
            // The order is CONDIVAEMPRESA, then CONDIVA, then 1; each fallback runs only while the
            // value is still 0.
            if (gCondIvaEmpresa == 0) gCondIvaEmpresa = entero(cfg("CONDIVA"));
        },
        [&] {
            if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
        },
        [&] { gTopDefault = cfg("Top_Default"); },
        [&] {
            // A blank or missing Top_Default (" ") becomes "1000"; any other value is kept
            // untrimmed.
            if (Trim(gTopDefault).isEmpty()) gTopDefault = QStringLiteral("1000");
        },
        [&] { rs.reset(); },
    });
}

// Leaves gTablaConfiguracion, gColorFondo and gColorLetra, which the load also sets, as they are.
void ReiniciarConfiguracion() {
    gMostrarStockEnConsultas = gExigeClaveConsultaLike = gUsaConsultaLike = gConfidencialidad = false;
    gUsaMultiplesMonedas = gUsaFacturaProforma = gUsaCCosto = gUsaStockUdKg = false;
    gRazonSocialPorUneg = gValidaCodigoBarra = gModuloOrdenDeTrabajo = gVModificaCPrecio = gCModificaCPrecio = false;
    gMaderera = gPideClaveStockNeg = gPideClaveMarkUpBase = gPideClaveLimiteCredito = gBloqueoActivo = false;
    gUsaFechaOperHasta = gAsignaLoteIng = gAsignaLoteIngOp = false;
    for (QString* s : {&gTituloClientes, &gTituloProveedores, &gArchivoTareas, &gCantidadDecimales, &gUnidadNegocio,
                       &gUnidadMedidaM3, &gUnidadMedidaBL, &gUnidadMedidaKG, &gMadTiras, &gMadP2, &gMadML, &gMadM2,
                       &gMadHojas, &gMadMLP2, &gMadM2P2, &gMadMLM2, &gCuentaCtroDist, &gTopDefault})
        s->clear();
    gPeriodo = 0;
    gCondIvaEmpresa = 0;
    gMaxDto = gMaxDtoProforma = Moneda();
}

}  // namespace kv
