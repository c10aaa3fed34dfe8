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
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"

namespace kv::vouchers::detalle {

namespace {

QString cfgRecortado(const char* clave) { return Trim(Cfg(QLatin1String(clave))); }

// The program that prints the vouchers of the "Controlador Fiscal:" default
// destination.
QString programaControladorFiscal() {
    return Ajuste(QStringLiteral("ProgramaControladorFiscal"), QStringLiteral("RpControladorFiscal"));
}

}  // namespace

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

bool ImpresionComprobante::ExisteFormulario(const QString& archivo) {
    QString ruta = archivo;
    ruta.remove(QLatin1Char('"'));
    if (!ruta.trimmed().isEmpty() && !objReporte().ResolverArchivo(ruta).isEmpty()) return true;
    ui::MsgBox(QStringLiteral("No se encuentra el Formulario ") + archivo, ui::vbInformation,
               QStringLiteral("Atención"));
    return false;
}

void ImpresionComprobante::Imprimir() {
    ClsReporte& r = objReporte();
    // Formulas and destination.
    if (!paso([&] { r.Formulas(Formulas, 0); })) return;
    if (!paso([&] {
            if (Destino == -1) {
                if (Igual(DestinoDefault, QStringLiteral("Pantalla"))) Destino = ClsReporte::DestinoPantalla;
                else if (Igual(DestinoDefault, QStringLiteral("Impresora"))) Destino = ClsReporte::DestinoImpresora;
                else if (Igual(DestinoDefault, QStringLiteral("E-M@ail"))) Destino = ClsReporte::DestinoMail;
                else if (Igual(DestinoDefault, QStringLiteral("Ninguno"))) Destino = ClsReporte::DestinoPantalla;
            }
            if (Destino == -1) Destino = 0;
            r.Destino = Destino;
        }))
        return;
    // Printer.
    if (!paso([&] {
            if (r.Destino == ClsReporte::DestinoImpresora) PonerImpresora(ImpresoraCpte);
        }))
        return;
    // A count below one is one copy.
    if (CopiasCpte < 1) CopiasCpte = 1;

    // Routing by default destination. A file (the automatic mailing) always
    // receives the voucher's form.
    bool seguir = true;
    const bool aArchivo = EsDestinoArchivo(r.Destino);
    if (!aArchivo && Igual(DestinoDefault, QStringLiteral("Selectivo"))) {
        // nothing is printed
    } else if (!aArchivo && DestinoDefault.startsWith(QStringLiteral("Controlador Fiscal:"), Qt::CaseInsensitive) &&
               !Igual(NombreEjecutable(), programaControladorFiscal())) {
        // printed by the fiscal printer's program
    } else if (!aArchivo && DestinoDefault.contains(QStringLiteral("Comandera"), Qt::CaseInsensitive)) {
        const QString t = TC;
        const bool pe = Igual(t.left(2), QStringLiteral("PE"));
        const bool cocina = Igual(t, QStringLiteral("PECO"));
        const bool barra = Igual(t, QStringLiteral("PEBA")) || Igual(t, QStringLiteral("PEBR"));
        seguir = paso([&] {
            ImprimeEnComandera(pe ? QStringLiteral("PE") : TC, IdComprobante, DestinoDefault, cocina, barra);
        });
    } else if (Trim(TipoAsientos).isEmpty() || Igual(Trim(TipoAsientos), QStringLiteral("Todos"))) {
        seguir = Copias();
    } else {
        seguir = UnReporte();
    }
    if (!seguir) return;
    paso([&] { r.AjustePosterior(30); });
}

bool ImpresionComprobante::Copias() {
    ClsReporte& r = objReporte();
    const int16_t copias = CopiasCpte;
    NroCopia = 0;
    for (int i = 1; i <= copias; ++i) {
        if (!paso([&] {
                if (r.Destino == ClsReporte::DestinoImpresora) PonerImpresora(ImpresoraCpte);
            }))
            return false;
        if (NroCopia < 4) ++NroCopia;
        const QString archivo = ArchivosCopias[NroCopia - 1];
        if (i == 1) LeyendaCopia = QStringLiteral("ORIGINAL");
        else if (i == 2) LeyendaCopia = QStringLiteral("DUPLICADO");
        else if (i == 3) LeyendaCopia = QStringLiteral("TRIPLICADO");

        // The retention certificates and the customer's stock form print
        // the form asked for, which is the one that must be there.
        const bool compras = EnLista(TC, {"RMC", "OC", "FCC", "NCCP", "NCC", "LNCC", "NDC", "LNDC", "FPC"});
        const bool propio =
            !compras && EnLista(FormularioPedido, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS", "STK5CLIENTE"});
        if (EnLista(TC, {"T3", "LQ"})) {
            if (ExisteFormulario(archivo) && !paso([&] {
                    r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte,
                               QStringLiteral("Empresa='") + Cfg(QStringLiteral("Nombre")) + QLatin1Char('\''),
                               TextoDireccion, TextoLocalidad, TextoCodigoPostal, TextoTelefono);
                }))
                return false;
        } else if (ExisteFormulario(propio ? Formulario : archivo)) {
            const bool repetida = r.Destino == ClsReporte::DestinoPantalla && !UltimoArchivo.isEmpty() &&
                                  Igual(UltimoArchivo, archivo);
            if (!repetida) {
                bool ok = true;
                if (compras) {
                    ok = paso([&] {
                        r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte, {}, {}, {}, {}, {},
                                   QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs"));
                    });
                } else if (propio) {
                    ok = paso([&] { r.Imprimir(Formulario, CamposOrden, FormulaSeleccion, gConexionReporte); });
                } else if (EnLista(Trim(TC), {"OPG", "PG"})) {
                    bool conSub = false;
                    ok = paso([&] { conSub = Igual(Cfg(QStringLiteral("ImpresionPagosConSubReporte")), QStringLiteral("SI")); }) &&
                         paso([&] {
                             r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte, {}, {}, {}, {}, {},
                                        conSub ? QStringLiteral("OPGSR") : QString());
                         });
                } else if (Igual(TC, QStringLiteral("OP"))) {
                    ok = paso([&] {
                        r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte, {}, {}, {}, {}, {},
                                   QStringLiteral("opSub"));
                    });
                } else {
                    ok = ImprimirCopiaComun(archivo);
                    if (ok && Igual(TC, QStringLiteral("NP"))) ok = ImprimeNPSeparado();
                }
                if (!ok) return false;
            }
        }
        UltimoArchivo = archivo;
    }
    return true;
}

bool ImpresionComprobante::ImprimirCopiaComun(const QString& archivo) {
    ClsReporte& r = objReporte();
    if (EsElectronico) {
        QString ib, inicio, linea;
        auto T = [](const char* clave) { return cfgRecortado(clave); };
        return paso([&] {
            linea = T("CALLE") + QLatin1Char(' ') + T("NUMERO") + QStringLiteral(" (") + T("CPOSTAL") +
                    QStringLiteral(") ") + T("Localidad") + QStringLiteral(" - ") + T("PROVINCIA") +
                    QStringLiteral(" Tel:") + T("TELEFONO");
            ib = QStringLiteral("Ingresos Brutos: ") + T("NROINGRESOSBRUTOS");
            inicio = QStringLiteral("Inicio de Actividades: ") + T("INICIOACTIVIDADES");
        }) && paso([&] {
            r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte,
                       QStringLiteral("NombreEmpresa='") + NombreEmpresa + QLatin1Char('\''),
                       QStringLiteral("Localidad='") + ib + QLatin1Char('\''),
                       QStringLiteral("Direccion='") + inicio + QLatin1Char('\''),
                       QStringLiteral("Encabezado='") + linea + QLatin1Char('\''),
                       QStringLiteral("CodigoPostal='") + LeyendaCopia + QLatin1Char('\''));
        });
    }
    return paso([&] {
        r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte, {}, {}, {},
                   QStringLiteral("Encabezado = '") + LeyendaCopia + QLatin1Char('\''));
    });
}

bool ImpresionComprobante::UnReporte() {
    ClsReporte& r = objReporte();
    const QString& archivo = TipoAsientos;
    if (EnLista(TC, {"T3", "LQ"})) {
        if (!ExisteFormulario(archivo)) return true;
        return paso([&] {
            r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte,
                       QStringLiteral("Empresa='") + Cfg(QStringLiteral("Nombre")) + QLatin1Char('\''), TextoDireccion,
                       TextoLocalidad, TextoCodigoPostal, TextoTelefono);
        });
    }
    if (!ExisteFormulario(archivo)) return true;
    if (EnLista(TC, {"RMC", "OC", "FCC", "NCC", "LNCC", "LNDC", "NDC", "FPC"}))
        return paso([&] {
            r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte, {}, {}, {}, {}, {},
                       QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs"));
        });
    if (EnLista(FormularioPedido, {"RETIGAN", "RETIBR", "RETIVA", "STK5CLIENTE"}))
        return paso([&] { r.Imprimir(Formulario, CamposOrden, FormulaSeleccion, gConexionReporte); });
    return paso([&] { r.Imprimir(archivo, CamposOrden, FormulaSeleccion, gConexionReporte); });
}

bool ImpresionComprobante::ImprimeNPSeparado() {
    ClsConexion& cn = objConexion();
    ClsReporte& r = objReporte();
    // A file (the mailing) holds the whole order; its parts go to paper
    // only when the order itself does not go to a file.
    if (EsDestinoArchivo(r.Destino)) return true;
    constexpr auto& literal = LiteralTexto;
    RecordsetPtr filas;
    if (!paso([&] {
            cn.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"),
                              filas);
        }))
        return false;
    for (; filas && !filas->Eof(); filas->MoveNext()) {
        const QString valorAux = Trim(filas->Text(QStringLiteral("ValorAux")));
        if (valorAux.isEmpty() || !valorAux.contains(QLatin1Char('|'))) continue;
        const qsizetype barra = valorAux.indexOf(QLatin1Char('|'));
        auto filtro = [&](const QString& lista, const char* columna) {
            QString f;
            for (const QString& codigo : lista.split(QLatin1Char(','))) {
                if (Trim(codigo).isEmpty()) continue;
                const QString termino = QLatin1Char(' ') + QLatin1String(columna) + QLatin1Char('=') +
                                        literal(objUtilidades().CompletarAncho(Trim(codigo), 4));
                f = f.isEmpty() ? termino : f + QStringLiteral(" or ") + termino;
            }
            return f;
        };
        QString rubros = filtro(valorAux.left(barra), "idrubro");
        if (!Trim(rubros).isEmpty()) rubros = QStringLiteral(" (") + rubros + QStringLiteral(") ");
        const QString unidades = filtro(valorAux.mid(barra + 1), "unegocio");
        QString combinado = rubros;
        if (!Trim(unidades).isEmpty())
            combinado = !Trim(rubros).isEmpty() ? rubros + QStringLiteral(" and (") + unidades + QStringLiteral(") ")
                                                : QStringLiteral(" (") + unidades + QStringLiteral(") ");
        if (Trim(combinado).isEmpty()) continue;

        QStringList terminos;
        if (!paso([&] {
                terminos.clear();
                RecordsetPtr rs;
                cn.AbrirRecordset(
                    QStringLiteral("SELECT a.TC,a.IDCOMPROBANTE,a.unegocio,b.IDARTICULO,b.descripcion, c.idrubro ") +
                        QStringLiteral(" from V_MV_Cpte a LEFT JOIN V_MV_CpteInsumos b on a.TC=b.TC and "
                                       "a.IDCOMPROBANTE = b.IDCOMPROBANTE and a.IDCOMPLEMENTO = b.IDCOMPLEMENTO ") +
                        QStringLiteral(" LEFT JOIN V_MA_ARTICULOS c ON b.IDARTICULO=c.IDARTICULO WHERE a.TC=") +
                        literal(TC) + QStringLiteral(" and a.IDCOMPROBANTE=") + literal(IdComprobante) +
                        QStringLiteral("  and ") + combinado,
                    rs);
                for (; !Obj(rs).Eof(); rs->MoveNext()) {
                    const QString articulo = Trim(rs->Text(QStringLiteral("IdArticulo")));
                    if (articulo.isEmpty()) continue;
                    terminos << QStringLiteral(" {AUX_MV_CPTE.IDARTICULO}=") + Lit(articulo) + QLatin1Char(' ');
                }
            }))
            return false;
        if (terminos.isEmpty()) continue;
        const QString articulos = terminos.join(QStringLiteral(" OR "));
        const QString seleccion = Trim(FormulaSeleccion).isEmpty()
                                      ? QStringLiteral("(") + articulos + QLatin1Char(')')
                                      : QStringLiteral("(") + FormulaSeleccion + QStringLiteral(") AND (") + articulos +
                                            QLatin1Char(')');
        const QString valor = filas->Text(QStringLiteral("Valor"));
        const QString archivo = ArchivosCopias[NroCopia - 1];
        // The split print goes to the row's printer (also from the screen),
        // and the request's destination is given back afterwards.
        const int16_t destino = r.Destino;
        if (!paso([&] { PonerImpresora(valor); })) return false;
        r.Destino = ClsReporte::DestinoImpresora;
        const bool ok = paso([&] {
            r.Imprimir(archivo, CamposOrden, seleccion, gConexionReporte, {}, {}, {},
                       QStringLiteral("Encabezado = '") + LeyendaCopia + QLatin1Char('\''));
        });
        r.Destino = destino;
        if (!ok) return false;
    }
    return true;
}

}  // namespace kv::vouchers::detalle
