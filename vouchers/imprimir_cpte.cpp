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
#include "reglas_impresion.h"
#include "report_window/nombre_reporte.h"
#include "sello_buffer.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"
#include "startup/errores.h"
#include "tipos.h"

#include <QRegularExpression>
#include <utility>

namespace kv::vouchers {

namespace detalle {

bool EsDestinoArchivo(int16_t destino) {
    return destino == ClsReporte::DestinoArchivo || destino == ClsReporte::DestinoMail;
}

bool ImpresionComprobante::PasoQuePregunta(const Step& s) {
    return RunStep(s, [](const VbError& e) {
        // A print refused because another program took the buffer, in a try
        // that fills and prints again (ConReintentosDelBuffer): nobody is
        // asked, the request is left.
        if (RechazoQueSeReintenta()) return int(ui::vbAbort);
        return ManejaError(e, 18, QStringLiteral("ImprimirComprobante"));
    });
}

void ImpresionComprobante::AgregaFormula(const QString& formula) {
    // The list always ends with one empty element.
    if (CantFormulas == INT16_MAX) throw VbError(kErrOverflow, QStringLiteral("Desbordamiento"));
    Formulas[CantFormulas] = formula;
    ++CantFormulas;
    Formulas.append(QString());
}

namespace {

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

// A certificate asked for by its tax becomes the payment order's
// certificate; any other request stays as it is.
void CertificadoPorImpuesto(QString& tc, const QString& id, QString& formulario) {
    // The certificate prints with the certificate form of the payment order
    // of the same id.
    for (const auto& [impuesto, forma] : kCertificadosPorImpuesto) {
        if (!IgualSinMayusculas(Trim(tc), QLatin1String(impuesto))) continue;
        RecordsetPtr rs;
        objConexion().AbrirRecordset(QStringLiteral("SELECT TC FROM V_MV_CPTE WHERE IDCOMPROBANTE = ") +
                                         LiteralTexto(Trim(id)) +
                                         QStringLiteral(" AND TC IN ('PG', 'PGFP', 'OPG') ORDER BY ID"),
                                     rs);
        tc = Obj(rs).Eof() ? QStringLiteral("PG") : Trim(rs->Text(QStringLiteral("TC")));
        formulario = QLatin1String(forma);
        return;
    }
}

// The retention account (a column of TA_CUENTASIVA) and the tax of each
// certificate form.
struct Retencion {
    const char* formulario;
    const char* cuenta;
    const char* impuesto;
};
constexpr Retencion kRetenciones[] = {{"RETIGAN", "PG_RETGAN", "Ganancias"},
                                      {"RETIBR", "PG_RETIB", "Ingresos Brutos"},
                                      {"RETIVA", "PG_RETIVA", "IVA"},
                                      {"RETSUSS", "PG_RETSUSS", "SUSS"}};

// Why the voucher is not printed, told once: the dialog seam writes its log
// line, and a run nobody watches keeps it as its reason unseen.
void AvisarQueNoSeImprime(const QString& aviso) { ui::MsgBox(aviso, ui::vbInformation, QStringLiteral("Atención")); }

}  // namespace

bool ImpresionComprobante::ComprobanteExiste(bool& existe) {
    // Only the vouchers that a type's selection names by their id are looked
    // for; the others are printed as they come.
    const QString t = Trim(TC);
    QString sql;
    if (EsStock || IgualSinMayusculas(t, QStringLiteral("IR")))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE = ") +
              LiteralTexto(Trim(IdComprobante));
    else if (EsTipoDe(kTiposComprasConLiquidacion, t))
        sql = QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE WHERE TC = ") + LiteralTexto(t) +
              QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(Trim(IdComprobante));
    else if (EsTipoDe(kTiposVentas, t) || MismoTexto(t, QStringLiteral("OP")) || EsTipoDe(kTiposPagos, t) ||
             EsTipoDe(kTiposCobranza, t))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = ") + LiteralTexto(t) +
              QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(Trim(IdComprobante));
    else if (EsTipoDe(kTiposComanda, t))
        sql = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PE' AND IDCOMPROBANTE = ") +
              LiteralTexto(Trim(IdComprobante));
    existe = true;
    if (sql.isEmpty() || SinFiltroComprobante) return true;
    return PasoQuePregunta([&] {
        RecordsetPtr rs;
        objConexion().AbrirRecordset(sql, rs);
        existe = Obj(rs).Field(0).toLongLong() > 0;
    });
}

bool ImpresionComprobante::Preparar() {
    ClsConexion& cn = objConexion();
    if (!PasoQuePregunta([&] { CertificadoPorImpuesto(TC, IdComprobante, Formulario); })) return false;
    FormularioPedido = Formulario;
    EsElectronico = false;
    EsStock = false;

    // Accounting and stock vouchers: the type belongs to the system.
    auto delSistema = [&](const QString& sistema, bool& es) {
        return PasoQuePregunta([&] {
            RecordsetPtr rs;
            es = cn.BuscarRegistro(
                QStringLiteral("V_TA_CPTE"), TC, QStringLiteral("CODIGO"), rs, 8,
                QStringLiteral("CODIGO=") + LiteralTexto(TC) + QStringLiteral(" AND SISTEMA=") + LiteralTexto(sistema));
        });
    };
    bool contable = false;
    if (!delSistema(QStringLiteral("CONTABLE"), contable)) return false;
    if (contable || IgualSinMayusculas(TC, QStringLiteral("NCPE")) || IgualSinMayusculas(TC, QStringLiteral("RN")))
        EsContable = true;
    if (!delSistema(QStringLiteral("STOCK"), EsStock)) return false;
    if (EsContable) {
        // Asked for to a file (the command, the mailing), the entries go to
        // that file rather than to the screen.
        const bool aArchivo = EsDestinoArchivo(Destino);
        PasoQuePregunta([&] {
            if (aArchivo) objReporte().Destino = Destino;
            ImprimeAsientosComprobante(TC, IdComprobante, Fecha,
                                       IgualSinMayusculas(TipoAsientos, QStringLiteral("Asientos con Centro de Costo")),
                                       aArchivo);
        });
        return false;
    }

    bool existe = true;
    if (!ComprobanteExiste(existe)) return false;
    if (!existe) {
        AvisarQueNoSeImprime(QStringLiteral("No se encuentra el comprobante ") + Trim(TC) + QLatin1Char(' ') +
                             Trim(IdComprobante) + QStringLiteral(": no se imprime."));
        return false;
    }
    // A certificate of a tax the payment order did not retain would be a
    // blank page.
    QString sinRetencion;
    if (!PasoQuePregunta([&] { sinRetencion = CertificadoSinRetencion(TC, IdComprobante, Formulario); })) return false;
    if (!sinRetencion.isEmpty()) {
        AvisarQueNoSeImprime(sinRetencion);
        return false;
    }

    // Business unit and company.
    if (!PasoQuePregunta([&] {
            UNegocio.clear();
            if (!EsTipoDe(kTiposVentas, TC) && !EsTipoDe(kTiposCobranza, TC) && !EsTipoDe(kTiposPagosSinProforma, TC))
                return;
            RecordsetPtr rs;
            cn.AbrirRecordset(QStringLiteral("Select UNegocio from v_mv_cpte WHERE TC = ") + LiteralTexto(TC) +
                                  QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(IdComprobante),
                              rs);
            if (!Obj(rs).BOF()) UNegocio = ValorTexto(rs->Field(QStringLiteral("UNegocio")));
        }))
        return false;
    if (!PasoQuePregunta([&] { ObtenerUnidadNegocio(UNegocio, NombreEmpresa, CuitEmpresa); })) return false;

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
    if (!IgualSinMayusculas(TC, QStringLiteral("IR")) && comun) {
        if (!PasoQuePregunta(
                [&] { AgregaFormula(QStringLiteral("NombreEmpresa = '") + NombreEmpresa + QLatin1Char('\'')); }) ||
            !PasoQuePregunta([&] { AgregaFormula(direccion()); }) ||
            !PasoQuePregunta([&] { AgregaFormula(localidad()); }) ||
            !PasoQuePregunta([&] { AgregaFormula(codigoPostal()); }) ||
            !PasoQuePregunta([&] { AgregaFormula(telefono()); }))
            return false;
    }
    if (!EsStock) {
        if (!PasoQuePregunta([&] { TextoDireccion = direccion(); }) ||
            !PasoQuePregunta([&] { TextoLocalidad = localidad(); }) ||
            !PasoQuePregunta([&] { TextoCodigoPostal = codigoPostal(); }) ||
            !PasoQuePregunta([&] { TextoTelefono = telefono(); }))
            return false;
    }
    if (!EsTipoDe(kFormulariosSinDatosFiscales, Trim(Formulario)) && !IgualSinMayusculas(TC, QStringLiteral("T3")) &&
        !IgualSinMayusculas(TC, QStringLiteral("IR")) && comun) {
        if (!PasoQuePregunta([&] {
                const QString condicion =
                    ValorTexto(cn.ObtenerValorCampo(QStringLiteral("TA_CONDIVA"), cfg("CONDIVA"),
                                                    QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8));
                AgregaFormula(QStringLiteral("Condicion IVA= 'IVA:") + condicion + QLatin1Char('\''));
            }) ||
            !PasoQuePregunta([&] { AgregaFormula(QStringLiteral("CUIT= 'CUIT:") + CuitEmpresa + QLatin1Char('\'')); }))
            return false;
    }
    if (comun)
        for (const QString& f : FormulasAdicionales)
            if (!PasoQuePregunta([&] { AgregaFormula(f); })) return false;

    // Printer settings and electronic copies.
    Letra = IdComprobante.mid(12, 1);
    if (!PasoQuePregunta([&] {
            QString usuario;
            ObtieneImpresoraComprobante(IgualSinMayusculas(TC, QStringLiteral("PEC")) ? QStringLiteral("PE") : TC,
                                        Letra, ImpresoraCpte, CopiasCpte, LineasCpte, DestinoDefault, usuario);
        }))
        return false;
    if (!PasoQuePregunta([&] {
            RecordsetPtr rs;
            if (!cn.BuscarRegistro(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), TC, QStringLiteral("TC"), rs, 8,
                                   QStringLiteral(" TC=") + LiteralTexto(TC) + QStringLiteral(" AND IDCOMPROBANTE=") +
                                       LiteralTexto(IdComprobante)))
                return;
            CopiasCpte = CInt(objUtilidades().ValorNumerico(Cfg(QStringLiteral("copias_efactura"))));
            if (CopiasCpte == 0) CopiasCpte = 1;
            EsElectronico = true;
        }))
        return false;
    if (UnaCopia) CopiasCpte = 1;

    if (!SeleccionPorTipo()) return false;

    // Payment footer.
    if (IgualSinMayusculas(TC, QStringLiteral("FC")) || IgualSinMayusculas(TC, QStringLiteral("FP"))) {
        if (!PasoQuePregunta([&] {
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
    const ValoresRegla valores{t,          TipoComprobante4(TC), id, complementoFormula(IdComplemento), UsuarioBuffer(),
                               gSeccionIni};
    const QString tcLetra = TC + QLatin1Char('-') + Letra;
    auto nombre = [&](const QString& reporte, const QString& dato = QString(), const QString& idc = QString()) {
        kv::ArchivosCopias copias;
        const QString r = NombreReporte(reporte, dato, &copias, idc);
        for (int k = 0; k < 4; ++k) ArchivosCopias[k] = copias[k];
        return r;
    };

    // A rule works on copies, handed back whole when it ran through: a step
    // repeated after an error starts from the same values.
    auto aplicar = [&](const ReglaImpresion& regla) {
        return PasoQuePregunta([&] {
            QString sel = FormulaSeleccion, form = Formulario;
            QStringList orden = CamposOrden;
            auto poner = [&](const char* plantilla) {
                const QString fragmento = Fragmento(plantilla, valores);
                if (regla.inicio == InicioSeleccion::Reemplaza) {
                    sel = fragmento;
                    return;
                }
                if (!Trim(sel).isEmpty()) sel += QStringLiteral(" AND ");
                sel += fragmento;
            };
            if (regla.inicio == InicioSeleccion::Vacia) sel.clear();
            if (regla.fragmento) poner(regla.fragmento);
            if (regla.fragmentoComprobante && !SinFiltroComprobante) poner(regla.fragmentoComprobante);

            if (regla.orden == OrdenRegla::SoloVacio) orden = QStringList{QString()};
            if (regla.orden == OrdenRegla::Primero) {
                if (orden.isEmpty()) orden.append(QString());
                orden[0] = QLatin1String(regla.campoOrden);
            }

            const QString formulario = QLatin1String(regla.formulario);
            switch (regla.forma) {
            case FormaRegla::TipoYLetra: form = nombre(tcLetra); break;
            case FormaRegla::TipoYLetraDelComprobante: {
                const bool ot2 = MismoTexto(Trim(form), QStringLiteral("OT2"));
                form = nombre(tcLetra, QString(), id);
                if (ot2) {
                    auto segunda = [](const QString& f) {
                        return f.isEmpty() ? f : f.left(f.size() - 4) + QStringLiteral("2.rpt");
                    };
                    form = segunda(form);
                    for (QString& a : ArchivosCopias) a = segunda(a);
                }
                break;
            }
            case FormaRegla::Nombrada: form = nombre(formulario); break;
            case FormaRegla::NombradaDelUsuario: form = nombre(formulario, gSeccionIni); break;
            case FormaRegla::NombradaEnTodasLasCopias:
                form = nombre(formulario);
                ArchivosCopias.fill(form);
                break;
            case FormaRegla::Comanda: form = nombre(FormularioComanda(t)); break;
            case FormaRegla::LaPedida: break;
            }
            FormulaSeleccion = sel;
            CamposOrden = orden;
            Formulario = form;
        });
    };

    if (EsStock && !aplicar(ReglaStock())) return false;
    // A kitchen order for the counter goes to the default destination; a
    // file the caller asked for (the mailing) stays a file.
    if (MismoTexto(t, QStringLiteral("PEC")) && !EsDestinoArchivo(Destino)) {
        ClsReporte& r = objReporte();
        if (IgualSinMayusculas(DestinoDefault, QStringLiteral("Impresora"))) {
            Destino = ClsReporte::DestinoImpresora;
            r.Destino = Destino;
        } else {
            r.Destino = ClsReporte::DestinoPantalla;
        }
    }
    const ReglaImpresion* regla = ReglaDe(t, Formulario);
    return !regla || aplicar(*regla);
}

}  // namespace detalle

bool EsTipoStockOContable(const QString& TC) {
    const QString t = Trim(TC);
    if (MismoTexto(t, QStringLiteral("IR"))) return true;
    RecordsetPtr rs;
    return objConexion().BuscarRegistro(
        QStringLiteral("V_TA_CPTE"), t, QStringLiteral("CODIGO"), rs, 8,
        QStringLiteral("CODIGO=") + LiteralTexto(t) + QStringLiteral(" AND SISTEMA IN ('CONTABLE', 'STOCK')"));
}

bool SeImprimeDelBuffer(const QString& TC) {
    const QString t = Trim(TC);
    if (EsTipoDe(kTiposComprasConLiquidacion, t) || EsCertificadoPorImpuesto(t) ||
        MismoTextoQueAlguno(t, {"NCPE", "RN"}))
        return false;
    return !EsTipoStockOContable(t);
}

QString CertificadoSinRetencion(const QString& TC, const QString& IdComprobante, const QString& Formulario) {
    QString tc = TC, formulario = Formulario;
    const QString id = Trim(IdComprobante);
    detalle::CertificadoPorImpuesto(tc, id, formulario);
    tc = Trim(tc);
    if (!EsTipoDe(kTiposPagos, tc) || !EsTipoDe(kFormulariosRetencion, Trim(formulario))) return QString();
    const QString orden = QStringLiteral("La orden de pago %1 %2-%3").arg(tc.toUpper(), id.left(4), id.mid(4));
    RecordsetPtr cabecera;
    objConexion().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = ") + LiteralTexto(tc) +
                                     QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(id),
                                 cabecera);
    if (Obj(cabecera).Field(0).toLongLong() == 0) return orden + QStringLiteral(" no existe: no hay certificado.");
    for (const auto& r : detalle::kRetenciones) {
        if (!MismoTexto(Trim(formulario), QLatin1String(r.formulario))) continue;
        RecordsetPtr rs;
        objConexion().AbrirRecordset(
            QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS a JOIN TA_CUENTASIVA t ON a.CUENTA = t.") +
                QLatin1String(r.cuenta) + QStringLiteral(" WHERE a.TC = ") + LiteralTexto(tc) +
                QStringLiteral(" AND a.SUCURSAL = ") + LiteralTexto(id.mid(0, 4)) + QStringLiteral(" AND a.NUMERO = ") +
                LiteralTexto(id.mid(4, 8)) + QStringLiteral(" AND a.LETRA = ") + LiteralTexto(id.mid(12, 1)) +
                QStringLiteral(" AND a.IMPORTE <> 0"),
            rs);
        if (Obj(rs).Field(0).toLongLong() > 0) return QString();
        return orden + QStringLiteral(" no retuvo %1: no hay certificado de retención que imprimir.")
                           .arg(QLatin1String(r.impuesto));
    }
    return QString();
}
namespace {

// The forms that read the print buffer.
bool LeeElBuffer(const QStringList& tablas) {
    static const QRegularExpression buffer(QStringLiteral("\\bAUX_MV_CPTE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& t : tablas)
        if (buffer.match(t).hasMatch()) return true;
    return false;
}

// For the scope of a request, every read of a form that reads the print
// buffer first checks, in its read transaction, that the rows are still the
// ones this program's last fill left and hold the voucher (sello_buffer.h).
class BufferPropio {
public:
    BufferPropio(ClsReporte& r, const QString& idComprobante, bool todos)
        : r_(r),
          anterior_(std::exchange(r.VerificarLectura,
                                  [id = Trim(idComprobante), todos](ClsConexion& cx, const QStringList& tablas) {
                                      if (LeeElBuffer(tablas)) VerificarSello(cx, todos ? QString() : id);
                                  })) {}
    ~BufferPropio() { r_.VerificarLectura = std::move(anterior_); }
    BufferPropio(const BufferPropio&) = delete;
    BufferPropio& operator=(const BufferPropio&) = delete;

private:
    ClsReporte& r_;
    std::function<void(ClsConexion&, const QStringList&)> anterior_;
};

}  // namespace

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
    const AvisosDeArchivo avisos;  // a missing form is told once in the request
    // The type and form as the buffer fill hands them back ("FC  ") name the
    // same form as without the blanks ("FC-A").
    detalle::ImpresionComprobante p({.TC = Trim(TC),
                                     .IdComprobante = IdComprobante,
                                     .IdComplemento = IdComplemento,
                                     .Formulario = Trim(Formulario),
                                     .CamposOrden = CamposOrden,
                                     .FormulaSeleccion = FormulaSeleccion,
                                     .FormulasAdicionales = FormulasAdicionales,
                                     .Destino = Destino,
                                     .SinFiltroComprobante = SinFiltroComprobante,
                                     .Fecha = Fecha,
                                     .TipoAsientos = TipoAsientos,
                                     .EsContable = EsContable,
                                     .UnaCopia = UnaCopia});
    // A request starts from a clean driver and leaves it clean, also when
    // it is left midway: no formula list or setting of an earlier request
    // reaches this one (the accounting entries hand over no formula list).
    PedidoImpresion pedido(objReporte());
    const BufferPropio propio(objReporte(), IdComprobante, SinFiltroComprobante);
    if (!p.Preparar()) return;
    p.Imprimir();
}

}  // namespace kv::vouchers
