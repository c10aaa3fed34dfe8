// The voucher print request, first half: the classification of the type,
// the company, tax and footer formulas, the printer settings and the
// electronic copies, the selection formula and the forms of every type.
#include "imprimir_cpte.h"

#include "asientos.h"
#include "clave.h"
#include "impresora_cpte.h"
#include "imprimir_estado.h"
#include "medios_pago.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "report_window/nombre_reporte.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"
#include "startup/errores.h"

#include <QRegularExpression>

namespace kv::vouchers {

namespace detalle {

bool EsDestinoArchivo(int16_t destino) {
    return destino == ClsReporte::DestinoArchivo || destino == ClsReporte::DestinoMail;
}

bool ImpresionComprobante::paso(const Step& s) { return RunStep(s, ManejaErrorEn(QStringLiteral("ImprimirComprobante"))); }

void ImpresionComprobante::AgregaFormula(const QString& formula) {
    // The list always ends with one empty element.
    if (CantFormulas == INT16_MAX) throw VbError(kErrOverflow, QStringLiteral("Desbordamiento"));
    Formulas[CantFormulas] = formula;
    ++CantFormulas;
    Formulas.append(QString());
}

namespace {

constexpr auto& literalSql = LiteralTexto;

// The complement as the number it is (a selection formula never receives
// anything else).
QString complementoFormula(const QString& t) {
    static const QRegularExpression entero(QStringLiteral("^-?\\d{1,18}$"));
    const QString s = t.trimmed();
    if (entero.match(s).hasMatch()) return s;
    return QString::number(qlonglong(Val(s)));
}

// Amounts of the payment footer as the workstation writes a currency value.
QString textoImporte(const Moneda& m) { return Str(m.toDouble()); }

bool esRetencion(const QString& f) { return EnLista(f, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"}); }

// The retention certificates that the automatic mailing names by their tax
// print with the certificate form of the payment order of the same id.
const std::pair<const char*, const char*> kCertificados[] = {
    {"IBR", "RETIBR"}, {"IVA", "RETIVA"}, {"GAN", "RETIGAN"}, {"SUSS", "RETSUSS"}};

// A certificate asked for by its tax becomes the payment order's
// certificate; any other request stays as it is.
void CertificadoPorImpuesto(QString& tc, const QString& id, QString& formulario) {
    for (const auto& [impuesto, forma] : kCertificados) {
        if (!Igual(Trim(tc), QLatin1String(impuesto))) continue;
        RecordsetPtr rs;
        objConexion().AbrirRecordset(QStringLiteral("SELECT TC FROM V_MV_CPTE WHERE IDCOMPROBANTE = ") +
                                         literalSql(Trim(id)) +
                                         QStringLiteral(" AND TC IN ('PG', 'PGFP', 'OPG') ORDER BY ID"),
                                     rs);
        tc = Obj(rs).Eof() ? QStringLiteral("PG") : Trim(rs->Text(QStringLiteral("TC")));
        formulario = QLatin1String(forma);
        return;
    }
}

}  // namespace

bool ImpresionComprobante::ComprobanteExiste(bool& existe) {
    // Only the vouchers that a type's selection names by their id are looked
    // for; the others are printed as they come.
    const QString t = Trim(TC);
    QString sql;
    if (EsStock || Igual(t, QStringLiteral("IR")))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE = ") + literalSql(Trim(IdComprobante));
    else if (EnLista(t, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"}))
        sql = QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE WHERE TC = ") + literalSql(t) +
              QStringLiteral(" AND IDCOMPROBANTE = ") + literalSql(Trim(IdComprobante));
    else if (EnLista(t, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC", "OP", "OPG",
                         "PG", "PGFP", "CB", "CBCT", "CBFP"}))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = ") + literalSql(t) +
              QStringLiteral(" AND IDCOMPROBANTE = ") + literalSql(Trim(IdComprobante));
    else if (EnLista(t, {"PEC", "PECO", "PEBA", "PEBR"}))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PE' AND IDCOMPROBANTE = ") +
              literalSql(Trim(IdComprobante));
    existe = true;
    if (sql.isEmpty() || SinFiltroComprobante) return true;
    return paso([&] {
        RecordsetPtr rs;
        objConexion().AbrirRecordset(sql, rs);
        existe = Obj(rs).Field(0).toLongLong() > 0;
    });
}

bool ImpresionComprobante::Preparar() {
    ClsConexion& cn = objConexion();
    if (!paso([&] { CertificadoPorImpuesto(TC, IdComprobante, Formulario); })) return false;
    FormularioPedido = Formulario;
    EsElectronico = false;
    EsStock = false;

    // Accounting and stock vouchers: the type belongs to the system.
    auto delSistema = [&](const QString& sistema, bool& es) {
        return paso([&] {
            RecordsetPtr rs;
            es = cn.BuscarRegistro(QStringLiteral("V_TA_CPTE"), TC, QStringLiteral("CODIGO"), rs, 8,
                                   QStringLiteral("CODIGO=") + literalSql(TC) + QStringLiteral(" AND SISTEMA=") +
                                       literalSql(sistema));
        });
    };
    bool contable = false;
    if (!delSistema(QStringLiteral("CONTABLE"), contable)) return false;
    if (contable || Igual(TC, QStringLiteral("NCPE")) || Igual(TC, QStringLiteral("RN"))) EsContable = true;
    if (!delSistema(QStringLiteral("STOCK"), EsStock)) return false;
    if (EsContable) {
        paso([&] {
            ImprimeAsientosComprobante(TC, IdComprobante, Fecha,
                                       Igual(TipoAsientos, QStringLiteral("Asientos con Centro de Costo")));
        });
        return false;
    }

    bool existe = true;
    if (!ComprobanteExiste(existe)) return false;
    if (!existe) {
        ui::MsgBox(QStringLiteral("No se encuentra el comprobante ") + Trim(TC) + QLatin1Char(' ') +
                       Trim(IdComprobante) + QStringLiteral(": no se imprime."),
                   ui::vbInformation, QStringLiteral("Atención"));
        return false;
    }

    // Business unit and company.
    if (!paso([&] {
            UNegocio.clear();
            if (!EnLista(TC, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "CB", "CBFP",
                              "CBCT", "OPG", "PG", "REC"}))
                return;
            RecordsetPtr rs;
            cn.AbrirRecordset(QStringLiteral("Select UNegocio from v_mv_cpte WHERE TC = ") + literalSql(TC) +
                                  QStringLiteral(" AND IDCOMPROBANTE = ") + literalSql(IdComprobante),
                              rs);
            if (!Obj(rs).BOF()) UNegocio = ValorTexto(rs->Field(QStringLiteral("UNegocio")));
        }))
        return false;
    if (!paso([&] { ObtenerUnidadNegocio(UNegocio, NombreEmpresa, CuitEmpresa); })) return false;

    Formulas = QStringList{QString()};
    CantFormulas = 0;

    auto cfg = [](const char* clave) { return Cfg(QLatin1String(clave)); };
    auto direccion = [&] {
        return QStringLiteral("Direccion = '") + cfg("CALLE") + QLatin1Char(' ') + cfg("NUMERO") +
               QStringLiteral("  ") + cfg("PISO") + QLatin1Char(' ') + cfg("Departamento") + QLatin1Char('\'');
    };
    auto localidad = [&] { return QStringLiteral("Localidad= '") + cfg("LOCALIDAD") + QLatin1Char('\''); };
    auto codigoPostal = [&] { return QStringLiteral("CodigoPostal= '") + cfg("CPOSTAL") + QLatin1Char('\''); };
    auto telefono = [&] { return QStringLiteral("Telefono= 'Telefono:") + Trim(cfg("TELEFONO")) + QLatin1Char('\''); };

    const bool comun = !EsContable && !EsStock;
    if (!Igual(TC, QStringLiteral("IR")) && comun) {
        if (!paso([&] { AgregaFormula(QStringLiteral("NombreEmpresa = '") + NombreEmpresa + QLatin1Char('\'')); }) ||
            !paso([&] { AgregaFormula(direccion()); }) || !paso([&] { AgregaFormula(localidad()); }) ||
            !paso([&] { AgregaFormula(codigoPostal()); }) || !paso([&] { AgregaFormula(telefono()); }))
            return false;
    }
    if (!EsStock) {
        if (!paso([&] { TextoDireccion = direccion(); }) || !paso([&] { TextoLocalidad = localidad(); }) ||
            !paso([&] { TextoCodigoPostal = codigoPostal(); }) || !paso([&] { TextoTelefono = telefono(); }))
            return false;
    }
    if (!EnLista(Trim(Formulario), {"STK5", "STK7", "RMC", "STK5CLIENTE"}) && !Igual(TC, QStringLiteral("T3")) &&
        !Igual(TC, QStringLiteral("IR")) && comun) {
        if (!paso([&] {
                const QString condicion =
                    ValorTexto(cn.ObtenerValorCampo(QStringLiteral("TA_CONDIVA"), cfg("CONDIVA"),
                                                    QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8));
                AgregaFormula(QStringLiteral("Condicion IVA= 'IVA:") + condicion + QLatin1Char('\''));
            }) ||
            !paso([&] { AgregaFormula(QStringLiteral("CUIT= 'CUIT:") + CuitEmpresa + QLatin1Char('\'')); }))
            return false;
    }
    if (comun)
        for (const QString& f : FormulasAdicionales)
            if (!paso([&] { AgregaFormula(f); })) return false;

    // Printer settings and electronic copies.
    Letra = IdComprobante.mid(12, 1);
    if (!paso([&] {
            QString usuario;
            ObtieneImpresoraComprobante(Igual(TC, QStringLiteral("PEC")) ? QStringLiteral("PE") : TC, Letra,
                                        ImpresoraCpte, CopiasCpte, LineasCpte, DestinoDefault, usuario);
        }))
        return false;
    if (!paso([&] {
            RecordsetPtr rs;
            if (!cn.BuscarRegistro(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), TC, QStringLiteral("TC"), rs, 8,
                                   QStringLiteral(" TC=") + literalSql(TC) + QStringLiteral(" AND IDCOMPROBANTE=") +
                                       literalSql(IdComprobante)))
                return;
            CopiasCpte = CInt(objUtilidades().ValorNumerico(Cfg(QStringLiteral("copias_efactura"))));
            if (CopiasCpte == 0) CopiasCpte = 1;
            EsElectronico = true;
        }))
        return false;
    if (UnaCopia) CopiasCpte = 1;

    if (!SeleccionPorTipo()) return false;

    // Payment footer.
    if (Igual(TC, QStringLiteral("FC")) || Igual(TC, QStringLiteral("FP"))) {
        if (!paso([&] {
                Moneda efectivo, tarjeta;
                QString descEfectivo, descTarjeta;
                ObtieneMediosPagoAplicacion(TC, IdComprobante, efectivo, tarjeta, descEfectivo, descTarjeta);
                AgregaFormula(QStringLiteral("PieDePagina = 'Su pago: ") + descEfectivo + QLatin1Char(' ') +
                              textoImporte(efectivo) + QLatin1Char(' ') + descTarjeta + QLatin1Char(' ') +
                              (tarjeta == Moneda() ? QString() : textoImporte(tarjeta)) + QLatin1Char('\''));
            }))
            return false;
    }
    return true;
}

bool ImpresionComprobante::SeleccionPorTipo() {
    const QString t = Trim(TC);
    const QString id = Trim(IdComprobante);
    const QString tipo4 = TipoComprobante4(TC);
    const QString complemento = complementoFormula(IdComplemento);
    const QString puesto = UsuarioBuffer();

    // Each rule works on copies, handed back whole when it ran through: a
    // step repeated after an error starts from the same values.
    auto regla = [&](const std::function<void(QString& sel, QStringList& orden, QString& form)>& cuerpo) {
        return paso([&] {
            QString sel = FormulaSeleccion, form = Formulario;
            QStringList orden = CamposOrden;
            cuerpo(sel, orden, form);
            FormulaSeleccion = sel;
            CamposOrden = orden;
            Formulario = form;
        });
    };
    auto agregar = [](QString& sel, const QString& condicion) {
        if (!Trim(sel).isEmpty()) sel += QStringLiteral(" AND ");
        sel += condicion;
    };
    auto orden0 = [](QStringList& orden, const QString& campo) {
        if (orden.isEmpty()) orden.append(QString());
        orden[0] = campo;
    };
    auto nombre = [&](const QString& reporte, const QString& dato = QString(), const QString& idc = QString()) {
        kv::ArchivosCopias copias;
        const QString r = NombreReporte(reporte, dato, &copias, idc);
        for (int k = 0; k < 4; ++k) ArchivosCopias[k] = copias[k];
        return r;
    };
    const QString tcLetra = TC + QLatin1Char('-') + Letra;

    if (EsStock &&
        !regla([&](QString& sel, QStringList& orden, QString& form) {
            agregar(sel, QStringLiteral(" {V_MV_STOCK.TC} = ") + Lit(TC));
            if (!SinFiltroComprobante) agregar(sel, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + Lit(id) + QLatin1Char(' '));
            orden0(orden, QString());
            form = nombre(QStringLiteral("STK5"));
        }))
        return false;

    if (EnLista(t, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC"}))
        return regla([&](QString& sel, QStringList&, QString& form) {
            agregar(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") + Lit(tipo4));
            if (!SinFiltroComprobante)
                agregar(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                                 QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complemento +
                                 QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + Lit(puesto));
            const bool ot2 = Igual(Trim(form), QStringLiteral("OT2"));
            form = nombre(tcLetra, QString(), id);
            if (ot2) {
                auto segunda = [](const QString& f) {
                    return f.isEmpty() ? f : f.left(f.size() - 4) + QStringLiteral("2.rpt");
                };
                form = segunda(form);
                for (QString& a : ArchivosCopias) a = segunda(a);
            }
        });
    if (Igual(t, QStringLiteral("OP")))
        return regla([&](QString& sel, QStringList& orden, QString& form) {
            agregar(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") + Lit(tipo4));
            if (!SinFiltroComprobante) agregar(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) + QLatin1Char(' '));
            orden0(orden, QStringLiteral("+{V_Mv_CpteInsumos.Id}"));
            form = nombre(tcLetra);
        });
    if (Igual(t, QStringLiteral("PE")))
        return regla([&](QString& sel, QStringList& orden, QString& form) {
            // The order asked for, not every order of the caller's selection.
            if (!SinFiltroComprobante)
                agregar(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                                 QStringLiteral(" AND {V_MV_CPTE.TC} = 'PE'"));
            orden0(orden, QString());
            form = nombre(QStringLiteral("ParteConsumoPE"));
        });
    if (Igual(t, QStringLiteral("IR")))
        return regla([&](QString& sel, QStringList& orden, QString& form) {
            agregar(sel, QStringLiteral(" {V_MV_STOCK.TC} = 'IR'"));
            if (!SinFiltroComprobante) agregar(sel, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + Lit(id) + QLatin1Char(' '));
            orden0(orden, QString());
            form = nombre(QStringLiteral("IR-OC"));
        });
    if (EnLista(t, {"PEC", "PECO", "PEBA", "PEBR"})) {
        // A file the caller asked for (the mailing) stays a file.
        if (Igual(t, QStringLiteral("PEC")) && !EsDestinoArchivo(Destino)) {
            ClsReporte& r = objReporte();
            if (Igual(DestinoDefault, QStringLiteral("Impresora"))) {
                Destino = ClsReporte::DestinoImpresora;
                r.Destino = Destino;
            } else {
                r.Destino = ClsReporte::DestinoPantalla;
            }
        }
        const QString reporte = Igual(t, QStringLiteral("PEC"))    ? QStringLiteral("COMANDA")
                                : Igual(t, QStringLiteral("PECO")) ? QStringLiteral("COMANDA_COCINA")
                                : Igual(t, QStringLiteral("PEBA")) ? QStringLiteral("COMANDA_BAR")
                                                                   : QStringLiteral("COMANDA_BAR2");
        return regla([&](QString& sel, QStringList&, QString& form) {
            agregar(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) + QStringLiteral(" AND {V_MV_CPTE.TC} = 'PE'"));
            form = nombre(reporte);
        });
    }
    if (Igual(t, QStringLiteral("T3")))
        return regla([&](QString& sel, QStringList&, QString& form) {
            if (!SinFiltroComprobante)
                sel = QStringLiteral("({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                      QStringLiteral(" )");
            form = nombre(QStringLiteral("RP_MV_3ros"), gSeccionIni);
        });
    if (Igual(t, QStringLiteral("LQ")))
        return regla([&](QString& sel, QStringList&, QString& form) {
            sel = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) + QStringLiteral(" AND {V_MV_CPTE.TC} = 'OT'");
            form = nombre(QStringLiteral("RP_Liq_Com"), gSeccionIni);
        });
    if (EnLista(t, {"STK5", "STK7"}))
        return regla([&](QString&, QStringList&, QString& form) {
            if (!Igual(form, QStringLiteral("STK5CLIENTE"))) form = nombre(tcLetra);
        });
    if (Igual(t, QStringLiteral("OPG")))
        return regla([&](QString& sel, QStringList&, QString& form) {
            sel.clear();
            agregar(sel, QStringLiteral("{V_MV_CPTE.TC} = ") + Lit(tipo4));
            const bool retencion = esRetencion(form);
            if (!SinFiltroComprobante) {
                if (!retencion)
                    agregar(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                                     QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") + Lit(gSeccionIni));
                else
                    agregar(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id));
            }
            if (!retencion) form = nombre(tcLetra);
        });
    if (EnLista(t, {"PG", "PGFP"})) {
        if (esRetencion(Formulario))
            return regla([&](QString& sel, QStringList&, QString&) {
                sel.clear();
                agregar(sel, QStringLiteral("{V_MV_CPTE.TC} = ") + Lit(tipo4));
                if (!SinFiltroComprobante) agregar(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id));
            });
        return regla([&](QString& sel, QStringList&, QString& form) {
            sel.clear();
            agregar(sel, QStringLiteral("{AUX_MV_CPTE.TC} = ") + Lit(tipo4));
            agregar(sel, QStringLiteral("{AUX_MV_CPTE.USUARIO} = ") + Lit(gSeccionIni));
            if (!SinFiltroComprobante)
                agregar(sel, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                                 QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complemento);
            form = nombre(QStringLiteral("LiqOPG"));
        });
    }
    if (EnLista(t, {"CB", "CBCT", "CBFP"}))
        return regla([&](QString& sel, QStringList& orden, QString& form) {
            agregar(sel, QStringLiteral(" {AUX_MV_CPTE.TC} = ") + Lit(tipo4));
            agregar(sel, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                             QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complemento);
            agregar(sel, QStringLiteral(" {AUX_MV_CPTE.USUARIO} = ") + Lit(gSeccionIni));
            orden = QStringList{QString()};
            form = nombre(tcLetra);
        });
    if (Igual(t, QStringLiteral("AutOt")))
        return regla([&](QString& sel, QStringList& orden, QString& form) {
            agregar(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") + Lit(TipoComprobante4(QStringLiteral("OT"))));
            if (!SinFiltroComprobante)
                agregar(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) +
                                 QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complemento +
                                 QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + Lit(puesto));
            orden0(orden, QStringLiteral("+{Aux_Mv_Cpte.ID}"));
            form = nombre(QStringLiteral("AutOT"));
            ArchivosCopias.fill(form);
        });
    if (EnLista(t, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"}))
        return regla([&](QString& sel, QStringList&, QString& form) {
            agregar(sel, QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = ") + Lit(id) + QStringLiteral(" AND {C_MV_CPTE.TC} = ") +
                             Lit(t));
            form = nombre(tcLetra);
        });
    return true;
}

}  // namespace detalle

void SepararImpresora(const QString& valor, QString& nombre, QString& puerto) {
    nombre.clear();
    puerto.clear();
    const QString v = Trim(valor);
    if (v.isEmpty()) return;
    const qsizetype barra = v.indexOf(QLatin1Char('|'));
    // A value without "|" is a printer name without a port.
    nombre = Trim(barra < 0 ? v : v.left(barra));
    if (barra >= 0) puerto = Trim(v.mid(barra + 1));
}

void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& Formulario, QStringList& CamposOrden, QString& FormulaSeleccion,
                         const QStringList& FormulasAdicionales, int16_t& Destino, bool SinFiltroComprobante,
                         const QString& Fecha, const QString& TipoAsientos, bool& EsContable, bool UnaCopia) {
    detalle::ImpresionComprobante p(CamposOrden, FormulaSeleccion, FormulasAdicionales, Destino, EsContable);
    p.TC = TC;
    p.IdComprobante = IdComprobante;
    p.IdComplemento = IdComplemento;
    p.Formulario = Formulario;
    p.SinFiltroComprobante = SinFiltroComprobante;
    p.Fecha = Fecha;
    p.TipoAsientos = TipoAsientos;
    p.UnaCopia = UnaCopia;
    // A request starts from a clean driver and leaves it clean, also when
    // it is left midway: no formula list or setting of an earlier request
    // reaches this one (the accounting entries hand over no formula list).
    PedidoImpresion pedido(objReporte());
    if (!p.Preparar()) return;
    p.Imprimir();
}

}  // namespace kv::vouchers
