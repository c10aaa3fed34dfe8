// The voucher print request, second half: the destination, the printer,
// the routing by default destination, the copies with their forms and
// captions, one chosen form, and the split printing of orders.
#include "comandera.h"
#include "imprimir_cpte.h"
#include "imprimir_estado.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "report_window/nombre_reporte.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"
#include "tipos.h"

#include <algorithm>

namespace kv::vouchers::detalle {

namespace {

// A setting's value with its surrounding blanks removed.
QString cfgRecortado(const char* clave) { return Trim(Cfg(QLatin1String(clave))); }

// The program that prints the vouchers of the "Controlador Fiscal:" default
// destination.
QString programaControladorFiscal() {
    // Imprimir compares this with NombreExecutable(). When the running program is that program,
    // the "Controlador Fiscal:" branch is not taken, so the fiscal program goes on to print the
    // copies itself.
    return Ajuste(QStringLiteral("ProgramaControladorFiscal"), QStringLiteral("RpControladorFiscal"));
}

// The purchase forms' subreports: serial numbers and remarks.
const std::array<QString, 3> kSubreportesCompras{QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")};

// The caption of a copy, in the header field of the form.
std::array<QString, 5> FormulasDeCopia(const CopiaComprobante& copia) {
    // The other four slots stay empty. For the second copy the fourth slot is "Encabezado =
    // 'DUPLICADO'".
    return {QString(), QString(), QString(), QStringLiteral("Encabezado = '") + copia.leyenda + QLatin1Char('\'')};
}

}  // namespace

// Only the sort fields, the selection and the report connection are set; every other field of the
// request keeps what the caller put in it.
ClsReporte::Pedido ImpresionComprobante::DelComprobante(ClsReporte::Pedido pedido) const {
    pedido.camposOrden = CamposOrden;
    pedido.seleccion = FormulaSeleccion;
    pedido.conexion = gConexionReporte;
    return pedido;
}

// The company name followed by the address, locality, postal code and phone formulas that Preparar
// stored.
std::array<QString, 5> ImpresionComprobante::FormulasDeEmpresa() const {
    return {QStringLiteral("Empresa='") + Cfg(QStringLiteral("Nombre")) + QLatin1Char('\''), TextoDireccion,
            TextoLocalidad, TextoCodigoPostal, TextoTelefono};
}

// A value such as "name|port" gives both the driver and the printer the name, and gives the port
// the text after "|".
void ImpresionComprobante::PonerImpresora(const QString& valor) {
    QString nombre, puerto;
    SepararImpresora(valor, nombre, puerto);
    ClsReporte& r = objReporte();
    r.DriverImpresora = nombre;
    r.NombreImpresora = nombre;
    r.PuertoImpresora = puerto;
    // A printer value of the settings names a print queue, never a file.
    r.ImpresoraDeDatos = nombre;
}

// Quotes are removed before the path is resolved. A blank path counts as a missing form.
bool ImpresionComprobante::ExisteFormulario(const QString& archivo) {
    QString ruta = archivo;
    ruta.remove(QLatin1Char('"'));
    if (!ruta.trimmed().isEmpty() && !objReporte().ResolverArchivo(ruta).isEmpty()) return true;
    // AvisarArchivoFaltante decides whether this form has already been reported. When it has, no
    // second dialog is shown.
    if (!AvisarArchivoFaltante(archivo)) return false;  // the request has told it already
    ui::MsgBox(QStringLiteral("No se encuentra el Formulario ") + archivo, ui::vbInformation,
               QStringLiteral("Atención"));
    return false;
}

// Each step runs through PasoQuePregunta. When a step reports false (Abort, or a buffer refusal),
// the request ends at that point and AjustePosterior does not run.
void ImpresionComprobante::Imprimir() {
    ClsReporte& r = objReporte();
    // Formulas and destination.
    if (!PasoQuePregunta([&] { r.Formulas(Formulas, 0); })) return;
    if (!PasoQuePregunta([&] {
            // -1 means the caller chose no destination, so the default destination of the settings
            // decides. "Ninguno" shows on screen. Any value not listed, and a blank one, falls to
            // 0 below.
            if (Destino == -1) {
                if (IgualSinMayusculas(DestinoDefault, QStringLiteral("Pantalla")))
                    Destino = ClsReporte::DestinoPantalla;
                else if (IgualSinMayusculas(DestinoDefault, QStringLiteral("Impresora")))
                    Destino = ClsReporte::DestinoImpresora;
                else if (IgualSinMayusculas(DestinoDefault, QStringLiteral("E-M@ail")))
                    Destino = ClsReporte::DestinoMail;
                else if (IgualSinMayusculas(DestinoDefault, QStringLiteral("Ninguno")))
                    Destino = ClsReporte::DestinoPantalla;
            }
            if (Destino == -1) Destino = 0;
            r.Destino = Destino;
        }))
        return;
    // Printer.
    if (!PasoQuePregunta([&] {
            // The printer is set only when the destination is paper. A screen or a file keeps the
            // driver's printer.
            if (r.Destino == ClsReporte::DestinoImpresora) PonerImpresora(ImpresoraCpte);
        }))
        return;
    // A count below one is one copy.
    if (CopiasCpte < 1) CopiasCpte = 1;

    // Routing by default destination. A file (the automatic mailing) always
    // receives the voucher's form.
    bool seguir = true;
    // With a file or mail destination, the Selectivo, fiscal and Comandera routings are skipped,
    // and the voucher goes on to Copias or UnReporte.
    const bool aArchivo = EsDestinoArchivo(r.Destino);
    if (!aArchivo && IgualSinMayusculas(DestinoDefault, QStringLiteral("Selectivo"))) {
        // nothing is printed
    } else if (!aArchivo && DestinoDefault.startsWith(QStringLiteral("Controlador Fiscal:"), Qt::CaseInsensitive) &&
               !IgualSinMayusculas(NombreEjecutable(), programaControladorFiscal())) {
        // printed by the fiscal printer's program
    } else if (!aArchivo && DestinoDefault.contains(QStringLiteral("Comandera"), Qt::CaseInsensitive)) {
        // Every type that starts with "PE" is sent as "PE". For example "PECO" becomes "PE" with
        // cocina true; barra comes from kTiposComandaBarra.
        const QString t = TC;
        const bool pe = IgualSinMayusculas(t.left(2), QStringLiteral("PE"));
        const bool cocina = IgualSinMayusculas(t, QStringLiteral("PECO"));
        const bool barra = EsTipoDe(kTiposComandaBarra, t);
        seguir = PasoQuePregunta(
            [&] { ImprimeEnComandera(pe ? QStringLiteral("PE") : TC, IdComprobante, DestinoDefault, cocina, barra); });
    } else if (Trim(TipoAsientos).isEmpty() || IgualSinMayusculas(Trim(TipoAsientos), QStringLiteral("Todos"))) {
        seguir = Copias();
    } else {
        seguir = UnReporte();
    }
    if (!seguir) return;
    // This runs after every branch that did not fail, including Selectivo and the fiscal branch,
    // which print nothing here.
    PasoQuePregunta([&] { r.AjustePosterior(30); });
}

// CopiasCpte is at least 1 by now, because Imprimir raised any lower count to 1.
bool ImpresionComprobante::Copias() {
    ClsReporte& r = objReporte();
    const int16_t copias = CopiasCpte;
    // The form of the copy before: a screen shows one form once.
    QString anterior;
    for (int i = 1; i <= copias; ++i) {
        if (!PasoQuePregunta([&] {
                // The printer is set again on each copy because ImprimeNPSeparado points the
                // driver at each split row's printer and does not restore it.
                if (r.Destino == ClsReporte::DestinoImpresora) PonerImpresora(ImpresoraCpte);
            }))
            return false;
        // Copies after the fourth print the fourth's form, after the third
        // the third's caption.
        const CopiaComprobante copia{ArchivosCopias[std::min(i, 4) - 1], i == 1   ? QStringLiteral("ORIGINAL")
                                                                         : i == 2 ? QStringLiteral("DUPLICADO")
                                                                                  : QStringLiteral("TRIPLICADO")};
        const QString& archivo = copia.archivo;

        // The retention certificates and the customer's stock form print
        // the form asked for, which is the one that must be there.
        const bool compras = EsTipoDe(kTiposCompras, TC);
        // A form of the request's own list never counts as propio for purchase types.
        const bool propio = !compras && EsTipoDe(kFormulariosPropios, FormularioPedido);
        // These types print the copy's form with the company formulas, without the screen repeat
        // check below.
        if (EsTipoDe(kTiposConFormulasDeEmpresa, TC)) {
            // A missing form skips only this copy; the loop goes on to the next one.
            if (ExisteFormulario(archivo) && !PasoQuePregunta([&] {
                    r.Imprimir(DelComprobante({.reporte = archivo, .formulas = FormulasDeEmpresa()}));
                }))
                return false;
        } else if (ExisteFormulario(propio ? Formulario : archivo)) {
            // On screen, a copy whose form is the same as the copy before it is not shown again.
            // For example, when copies 1 and 2 both name the same .rpt, only one window opens.
            const bool repetida = r.Destino == ClsReporte::DestinoPantalla && !anterior.isEmpty() &&
                                  IgualSinMayusculas(anterior, archivo);
            if (!repetida) {
                bool ok = true;
                if (compras) {
                    ok = PasoQuePregunta(
                        [&] { r.Imprimir(DelComprobante({.reporte = archivo, .subreportes = kSubreportesCompras})); });
                } else if (propio) {
                    ok = PasoQuePregunta([&] { r.Imprimir(DelComprobante({.reporte = Formulario})); });
                } else if (EsTipoDe(kTiposPagosSinProforma, Trim(TC))) {
                    bool conSub = false;
                    ok = PasoQuePregunta([&] {
                             // The setting is read in its own step, so a Retry of the print below
                             // does not read it again.
                             conSub = IgualSinMayusculas(Cfg(QStringLiteral("ImpresionPagosConSubReporte")),
                                                         QStringLiteral("SI"));
                         }) &&
                         PasoQuePregunta([&] {
                             // When the setting is not "SI", the request still passes one
                             // subreport entry, and that entry is empty.
                             r.Imprimir(DelComprobante(
                                 {.reporte = archivo, .subreportes = {conSub ? QStringLiteral("OPGSR") : QString()}}));
                         });
                } else if (IgualSinMayusculas(TC, QStringLiteral("OP"))) {
                    ok = PasoQuePregunta([&] {
                        r.Imprimir(DelComprobante({.reporte = archivo, .subreportes = {QStringLiteral("opSub")}}));
                    });
                } else {
                    // A plain copy of an "NP" is followed by its split parts. This happens on
                    // every copy, so with two copies the parts print twice.
                    ok = ImprimirCopiaComun(copia);
                    if (ok && IgualSinMayusculas(TC, QStringLiteral("NP"))) ok = ImprimeNPSeparado(copia);
                }
                if (!ok) return false;
            }
        }
        // The form is recorded even when the copy was skipped because its form was missing.
        anterior = archivo;
    }
    return true;
}

// Electronic vouchers get the company texts built from the address settings. Every other voucher
// gets only the copy's caption.
bool ImpresionComprobante::ImprimirCopiaComun(const CopiaComprobante& copia) {
    ClsReporte& r = objReporte();
    const QString& archivo = copia.archivo;
    if (EsElectronico) {
        QString ib, inicio, linea;
        auto T = [](const char* clave) { return cfgRecortado(clave); };
        return PasoQuePregunta([&] {
                   // The address line is built from the trimmed settings in a fixed order: street,
                   // number, postal code in parentheses, locality, " - " province, " Tel:" phone.
                   linea = T("CALLE") + QLatin1Char(' ') + T("NUMERO") + QStringLiteral(" (") + T("CPOSTAL") +
                           QStringLiteral(") ") + T("Localidad") + QStringLiteral(" - ") + T("PROVINCIA") +
                           QStringLiteral(" Tel:") + T("TELEFONO");
                   ib = QStringLiteral("Ingresos Brutos: ") + T("NROINGRESOSBRUTOS");
                   inicio = QStringLiteral("Inicio de Actividades: ") + T("INICIOACTIVIDADES");
               }) &&
               PasoQuePregunta([&] {
                   // The electronic voucher's form shows its texts in the fields it
                   // has: the gross-income number in "Localidad", the start of
                   // activities in "Direccion", the caption in "CodigoPostal".
                   r.Imprimir(DelComprobante(
                       {.reporte = archivo,
                        .formulas = {QStringLiteral("NombreEmpresa='") + NombreEmpresa + QLatin1Char('\''),
                                     QStringLiteral("Localidad='") + ib + QLatin1Char('\''),
                                     QStringLiteral("Direccion='") + inicio + QLatin1Char('\''),
                                     QStringLiteral("Encabezado='") + linea + QLatin1Char('\''),
                                     QStringLiteral("CodigoPostal='") + copia.leyenda + QLatin1Char('\'')}}));
               });
    }
    // The caption goes in the fourth formula slot, as "Encabezado".
    return PasoQuePregunta(
        [&] { r.Imprimir(DelComprobante({.reporte = archivo, .formulas = FormulasDeCopia(copia)})); });
}

// A missing form returns true, so Imprimir still runs AjustePosterior after it.
bool ImpresionComprobante::UnReporte() {
    ClsReporte& r = objReporte();
    const QString& archivo = TipoAsientos;
    if (EsTipoDe(kTiposConFormulasDeEmpresa, TC)) {
        if (!ExisteFormulario(archivo)) return true;
        return PasoQuePregunta(
            [&] { r.Imprimir(DelComprobante({.reporte = archivo, .formulas = FormulasDeEmpresa()})); });
    }
    if (!ExisteFormulario(archivo)) return true;
    // The subreports are the purchase ones, here only for kTiposComprasSinNCCP.
    if (EsTipoDe(kTiposComprasSinNCCP, TC))
        return PasoQuePregunta(
            [&] { r.Imprimir(DelComprobante({.reporte = archivo, .subreportes = kSubreportesCompras})); });
    // This prints the request's own form rather than the one TipoAsientos names.
    if (EsTipoDe(kFormulariosPropiosSinSUSS, FormularioPedido))
        return PasoQuePregunta([&] { r.Imprimir(DelComprobante({.reporte = Formulario})); });
    return PasoQuePregunta([&] { r.Imprimir(DelComprobante({.reporte = archivo})); });
}

// Each TA_CONFIGURACION row whose key starts with NPS_IMPRESION_ sends the order's items to that
// row's printer. ValorAux holds "rubros|units", and Valor holds the printer.
bool ImpresionComprobante::ImprimeNPSeparado(const CopiaComprobante& copia) {
    ClsConexion& cn = objConexion();
    ClsReporte& r = objReporte();
    // A file (the mailing) holds the whole order; its parts go to paper
    // only when the order itself does not go to a file.
    if (EsDestinoArchivo(r.Destino)) return true;
    RecordsetPtr filas;
    if (!PasoQuePregunta([&] {
            cn.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"),
                              filas);
        }))
        return false;
    for (; filas && !filas->Eof(); filas->MoveNext()) {
        const QString valorAux = Trim(filas->Text(QStringLiteral("ValorAux")));
        // A row without "|" has no filter and is skipped.
        if (valorAux.isEmpty() || !valorAux.contains(QLatin1Char('|'))) continue;
        const qsizetype barra = valorAux.indexOf(QLatin1Char('|'));
        // This builds " column=code" terms joined by " or ", with each code widened to 4 by
        // CompletarAncho. Blank codes in the list, as in "1,,22", are dropped.
        auto filtro = [&](const QString& lista, const char* columna) {
            QString f;
            for (const QString& codigo : lista.split(QLatin1Char(','))) {
                if (Trim(codigo).isEmpty()) continue;
                const QString termino = QLatin1Char(' ') + QLatin1String(columna) + QLatin1Char('=') +
                                        LiteralTexto(objUtilidades().CompletarAncho(Trim(codigo), 4));
                f = f.isEmpty() ? termino : f + QStringLiteral(" or ") + termino;
            }
            return f;
        };
        // The part before the first "|" filters by rubro, and the part after it filters by
        // business unit.
        QString rubros = filtro(valorAux.left(barra), "idrubro");
        if (!Trim(rubros).isEmpty()) rubros = QStringLiteral(" (") + rubros + QStringLiteral(") ");
        const QString unidades = filtro(valorAux.mid(barra + 1), "unegocio");
        QString combinado = rubros;
        // "a|b" gives " (rubros) and (units) ". "|b" gives only the units in parentheses. "a|"
        // keeps only the rubros.
        if (!Trim(unidades).isEmpty())
            combinado = !Trim(rubros).isEmpty() ? rubros + QStringLiteral(" and (") + unidades + QStringLiteral(") ")
                                                : QStringLiteral(" (") + unidades + QStringLiteral(") ");
        // A row whose lists hold only blank codes prints nothing.
        if (Trim(combinado).isEmpty()) continue;

        QStringList terminos;
        if (!PasoQuePregunta([&] {
                // The list is cleared inside the step, so a Retry does not add the same items
                // twice.
                terminos.clear();
                RecordsetPtr rs;
                cn.AbrirRecordset(
                    QStringLiteral("SELECT a.TC,a.IDCOMPROBANTE,a.unegocio,b.IDARTICULO,b.descripcion, c.idrubro ") +
                        QStringLiteral(" from V_MV_Cpte a LEFT JOIN V_MV_CpteInsumos b on a.TC=b.TC and "
                                       "a.IDCOMPROBANTE = b.IDCOMPROBANTE and a.IDCOMPLEMENTO = b.IDCOMPLEMENTO ") +
                        QStringLiteral(" LEFT JOIN V_MA_ARTICULOS c ON b.IDARTICULO=c.IDARTICULO WHERE a.TC=") +
                        LiteralTexto(TC) + QStringLiteral(" and a.IDCOMPROBANTE=") + LiteralTexto(IdComprobante) +
                        QStringLiteral("  and ") + combinado,
                    rs);
                for (; !Obj(rs).Eof(); rs->MoveNext()) {
                    const QString articulo = Trim(rs->Text(QStringLiteral("IdArticulo")));
                    // Items whose IdArticulo is blank are left out of the selection.
                    if (articulo.isEmpty()) continue;
                    terminos << QStringLiteral(" {AUX_MV_CPTE.IDARTICULO}=") + LiteralTexto(articulo) +
                                    QLatin1Char(' ');
                }
            }))
            return false;
        // A row that matches no item of the order prints nothing.
        if (terminos.isEmpty()) continue;
        const QString articulos = terminos.join(QStringLiteral(" OR "));
        // The row's items are added to the request's selection with AND. When the request has no
        // selection, the items alone are the selection.
        const QString seleccion =
            Trim(FormulaSeleccion).isEmpty()
                ? QStringLiteral("(") + articulos + QLatin1Char(')')
                : QStringLiteral("(") + FormulaSeleccion + QStringLiteral(") AND (") + articulos + QLatin1Char(')');
        // Valor is a printer value in the same "name|port" form that PonerImpresora splits.
        const QString valor = filas->Text(QStringLiteral("Valor"));
        // The split print goes to the row's printer (also from the screen),
        // and the request's destination is given back afterwards.
        const int16_t destino = r.Destino;
        // If this fails, the function returns before the destination has been changed.
        if (!PasoQuePregunta([&] { PonerImpresora(valor); })) return false;
        r.Destino = ClsReporte::DestinoImpresora;
        const bool ok = PasoQuePregunta([&] {
            ClsReporte::Pedido pedido = DelComprobante({.reporte = copia.archivo, .formulas = FormulasDeCopia(copia)});
            pedido.seleccion = seleccion;
            r.Imprimir(pedido);
        });
        // The destination is given back before a failure is reported. The driver's printer stays
        // the row's, and Copias sets it again for the next copy.
        r.Destino = destino;
        if (!ok) return false;
    }
    return true;
}

}  // namespace kv::vouchers::detalle
