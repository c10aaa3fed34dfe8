#include "envio_comprobantes.h"

#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/vb/vb.h"
#include "outside/widgets/controles.h"
#include "receipts/recibos.h"
#include "report_window/exportar.h"
#include "sending/frmenviar.h"
#include "startup/archivos.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"
#include "startup/errores.h"
#include "vouchers/buffer.h"
#include "vouchers/imprimir_cpte.h"
#include "vouchers/sello_buffer.h"
#include "vouchers/tipos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace kv {

namespace {

// A Boolean column: Null is False.
bool Marcado(const QVariant& v) {
    if (v.isNull()) return false;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d != 0 : v.toBool();
}

bool ArchivoHecho(const QString& ruta) {
    const QFileInfo f(ruta);
    return !ruta.isEmpty() && f.isFile() && f.size() > 0;
}

// The voucher types a rule's codigoactivador lists (separated by blanks,
// commas, semicolons or bars).
bool ReglaCubre(const QString& codigos, const QString& tc) {
    static const QRegularExpression separadores(QStringLiteral("[\\s,;|]+"));
    const QStringList lista = codigos.split(separadores, Qt::SkipEmptyParts);
    return std::any_of(lista.cbegin(), lista.cend(),
                       [&](const QString& c) { return c.compare(tc, Qt::CaseInsensitive) == 0; });
}

// The mailing rule read from v_ma_email.
struct Regla {
    bool sinConfirmacion = false;
    QString de, para, asunto, mensaje;
};

// One run of the automatic mailing.
class EnvioComprobante {
public:
    EnvioComprobante(QString& cuenta, const QString& tc, const QString& id, bool& porPantalla, bool forzar)
        : Cuenta(cuenta), TC(tc), Id(id), PorPantalla(porPantalla), Forzar(forzar), f(frmEnviar()) {}

    void Ejecutar();

private:
    QString& Cuenta;
    const QString TC;
    const QString Id;
    bool& PorPantalla;
    const bool Forzar;
    FrmEnviar& f;

    Regla regla;
    bool hayRegla = false;
    bool tomada = false;                     // the run filled the sending window
    std::optional<SinOperador> sinOperador;  // an unattended run
    QStringList parametros{QString()};
    QString carpeta, copiaHtml, adjunto, pie;
    QString falla;           // why nothing is sent (the sending log's row)
    bool sinCuenta = false;  // the voucher has no account of its own

    // One step under the routine's error trap: false (with the reason of the
    // log row) when the operator, or the unattended run, leaves the routine.
    bool paso(const Step& s) {
        QString motivo;
        const bool sigue = RunStep(s, [&](const VbError& e) {
            motivo = e.description();
            return ManejaError(e, 18, QStringLiteral("Aceptar"));
        });
        if (!sigue && falla.isEmpty()) falla = QStringLiteral("Envío interrumpido por un error: ") + motivo;
        return sigue;
    }
    // False, with the reason of the log row, when an unattended run met an
    // error that only an operator could have answered.
    bool SinErroresDesatendidos() {
        if (!sinOperador || sinOperador->errores().empty()) return true;
        if (falla.isEmpty())
            falla = QStringLiteral("Envío sin operador interrumpido por un error: ") +
                    sinOperador->errores().front().description();
        return false;
    }

    bool LeerRegla();
    bool LlenarBuffer();
    bool ImprimirYAdjuntar();
    bool Imprimir(const QString& seleccion, const QString& tipoAsientos);
    bool Convertir(const FormatoAdjunto& formato, const QString& stem);
    void Entregar();
    void Terminar();
};

bool EnvioComprobante::LeerRegla() {
    return paso([&] {
        RecordsetPtr rs;
        ClsConexion& cn = objConexion();
        cn.AbrirRecordset(QStringLiteral("select * from v_ma_email where codigoactivador like ") +
                              cn.FormatoSQL(QLatin1Char('%') + Trim(TC) + QLatin1Char('%'), QStringLiteral("'")) +
                              QStringLiteral(" and baja = 0"),
                          rs);
        // The type is one of the codes the rule lists, not a part of one.
        Recordset& r = Obj(rs);
        while (!r.Eof() && !ReglaCubre(r.Text(QStringLiteral("codigoactivador")), Trim(TC))) r.MoveNext();
        hayRegla = !r.Eof();
        if (hayRegla) {
            regla.sinConfirmacion = Marcado(r.Field(QStringLiteral("SinConfirmacion")));
            regla.de = r.Text(QStringLiteral("De"));
            regla.para = r.Text(QStringLiteral("Para"));
            regla.asunto = r.Text(QStringLiteral("Asunto"));
            regla.mensaje = r.Text(QStringLiteral("Mensaje"));
        }
        cn.CerrarRecordset(rs);
    });
}

bool EnvioComprobante::Imprimir(const QString& seleccion, const QString& tipoAsientos) {
    // The same arguments for both prints: the request's changes to the
    // selection and sort lists are its own.
    return paso([&] {
               QStringList orden{QString()};
               QString sel = seleccion;
               int16_t destino = objReporte().Destino;
               bool contable = false;
               vouchers::ImprimirComprobante(TC, Id, QStringLiteral("0"), TC, orden, sel, parametros, destino, false,
                                             QString(), tipoAsientos, contable, true);
           }) &&
           SinErroresDesatendidos() && !vouchers::IntentoRechazado();
}

// Fills the print buffer; false, with the reason, when it does not hold the
// whole voucher.
bool EnvioComprobante::LlenarBuffer() {
    QString motivo;
    if (!paso([&] { motivo = LlenarBufferDeComprobante(TC, Id, Cuenta, parametros, sinOperador.has_value()); }))
        return false;
    if (!motivo.isEmpty()) {
        falla = QStringLiteral("No se pudo preparar el comprobante %1 %2 para enviar: ").arg(Trim(TC), Id) + motivo;
        return false;
    }
    return SinErroresDesatendidos();
}

// Makes the attachment a PDF when the format asks for one.
bool EnvioComprobante::Convertir(const FormatoAdjunto& formato, const QString& stem) {
    if (formato.pdf) {
        const QString salida = carpeta + stem + QStringLiteral("1.") + formato.configurado;
        if (!paso([&] { ExportarArchivo(adjunto, salida, 31); }) || !SinErroresDesatendidos()) return false;
        adjunto = salida;
    }
    // Only a file that was made is mailed.
    if (!ArchivoHecho(adjunto)) {
        falla = QStringLiteral("No se generó el archivo adjunto: ") + QDir::toNativeSeparators(adjunto);
        adjunto.clear();
        return false;
    }
    return true;
}

bool EnvioComprobante::ImprimirYAdjuntar() {
    ClsReporte& r = objReporte();
    FormatoAdjunto formato;
    QString stem;
    QString propia;  // the voucher's own account
    if (!paso([&] {
            propia = CuentaDelComprobante(TC, Id);
            // A stock or accounting voucher has none; a missing voucher of
            // another type is told as missing when its buffer is filled.
            sinCuenta = propia.isEmpty() && vouchers::EsTipoStockOContable(TC);
            formato = FormatoDeAdjunto(Cfg(QStringLiteral("eMail_formatoadjunto")));
        }))
        return false;
    // A voucher goes to its own account only; one without an account, to
    // its rule's recipients only. The account asked for is read once, as
    // the check reads it: blanks around it don't count, and the recipients
    // are looked up for the account the check accepted.
    const QString pedida = Trim(Cuenta);
    QString motivo;
    if (sinCuenta) {
        // The voucher id is what a blank account becomes (written back).
        if (!pedida.isEmpty() && !MismoTexto(pedida, Trim(Id)))
            motivo = QStringLiteral(
                         "El comprobante %1 %2 no tiene cuenta propia: se envía solo al destinatario de su "
                         "regla de envío, no a la cuenta %3")
                         .arg(Trim(TC), Id, pedida);
    } else if (!propia.isEmpty() && !pedida.isEmpty() && !MismoTexto(pedida, propia)) {
        motivo = QStringLiteral("La cuenta %1 no es la del comprobante %2 %3 (cuenta %4): no se envía a otra cuenta")
                     .arg(pedida, Trim(TC), Id, propia);
    }
    if (!motivo.isEmpty()) {
        falla = motivo;
        // Told to the operator; kept and logged when nobody watches.
        ui::MsgBox(falla, ui::vbExclamation, QStringLiteral("Aviso al operador"));
        return false;
    }
    // The account the run uses (written back): the voucher's own, the
    // voucher id for one without; a voucher not found keeps the one asked
    // for (its fill tells it is missing).
    if (!propia.isEmpty()) Cuenta = propia;
    else if (sinCuenta || pedida.isEmpty()) Cuenta = Id;
    else Cuenta = pedida;
    // On screen the format does not matter: the voucher is shown.
    if (!formato.conocido && !PorPantalla) {
        falla = QStringLiteral("Formato de adjunto no admitido: \"") + formato.configurado +
                QStringLiteral("\" (eMail_formatoadjunto: PDF, RPT, HTML, HTM, RTF o XLS)");
        return false;
    }
    if (IgualSinMayusculas(Trim(TC), "@CJA")) {
        falla = QStringLiteral("Los cierres de caja no tienen formulario para enviar por correo");
        return false;
    }
    if (!paso([&] { carpeta = CrearCarpetaEnvio(); }) || !paso([&] {
            stem = NombreArchivoEnvio(Cuenta);
            copiaHtml = carpeta + stem + QStringLiteral(".htm");
            r.AsignarPropiedad(QStringLiteral("PrintFileName"), copiaHtml);
            r.AsignarPropiedad(QStringLiteral("PrintFileType"), QStringLiteral("22"));
            r.Destino = PorPantalla ? ClsReporte::DestinoPantalla : ClsReporte::DestinoArchivo;
        }))
        return false;

    // The kind of voucher: its print buffer, selection and copies.
    const QString t = Trim(TC);
    QString seleccion;
    QString tipoAsientos = QStringLiteral("Todos");
    if (vouchers::EsTipoDe(vouchers::kTiposComprasEnviadas, t))
        seleccion = QStringLiteral("{C_MV_CPTE.CUENTA}= ") + ClsReporte::TextoFormula(Trim(Cuenta));
    if (SeImprimeComoRecibo(t)) tipoAsientos.clear();

    // The fill and its two prints: the HTML copy (or the screen), then the
    // attachment. A print refused because another program of the buffer's
    // key took the buffer since the fill is a coincidence: the buffer is
    // filled again and the prints not made yet are made, a few times; the
    // last refusal is the run's failure.
    int impresas = 0;
    bool impreso = false;
    const QString rechazo = vouchers::ConReintentosDelBuffer([&] {
        // A run nobody watches keeps the buffer from its fill to its last
        // print (no other program of the key fills it in between).
        vouchers::ReservaDelBuffer reserva(objConexion(), sinOperador.has_value() && !PorPantalla);
        parametros = QStringList{QString()};
        if (!LlenarBuffer()) {
            // The operator watching the screen is told why nothing is shown.
            if (PorPantalla) ui::MsgBox(falla, ui::vbExclamation, QStringLiteral("Aviso al operador"));
            return;
        }
        if (impresas == 0) {
            if (!Imprimir(seleccion, tipoAsientos)) return;
            ++impresas;
        }
        if (!paso([&] {
                adjunto = carpeta + stem + QStringLiteral("1.") + formato.extensionImpreso;
                r.AsignarPropiedad(QStringLiteral("PrintFileName"), adjunto);
                r.AsignarPropiedad(QStringLiteral("PrintFileType"), formato.tipoImpreso);
            }) ||
            !Imprimir(seleccion, tipoAsientos))
            return;
        impreso = true;
        reserva.Terminar();
    });
    if (!impreso) {
        if (!rechazo.isEmpty() && falla.isEmpty())
            falla = QStringLiteral("No se imprimió el comprobante %1 %2: ").arg(Trim(TC), Id) + rechazo;
        return false;
    }
    if (PorPantalla) return true;  // nothing was written to convert
    if (!Convertir(formato, stem)) return false;

    // The footer page in the window's preview.
    tomada = true;
    return paso([&] {
        parametros = QStringList{QString()};
        GeneraPiePagina(pie);
        f.VistaPrevia(true);
        if (!pie.isEmpty()) f.WebBrowser1->setSource(QUrl::fromLocalFile(pie));
    });
}

void EnvioComprobante::Entregar() {
    const bool sinConfirmacion = !Forzar && regla.sinConfirmacion;
    if (!paso([&] {
            GeneraPiePagina(pie);
            f.MostrarAntes = !sinConfirmacion;
            f.ArchivoWeb = pie;
            f.TC = TC;
            f.IdComprobante = Id;
            f.Cuenta = Cuenta;
            // Loaded (not shown) before the attachment is handed over.
            f.archAdjunto.clear();
            f.txtfields();
            f.txtAttach->setText(adjunto);
            f.archAdjunto = adjunto;
        }))
        return;
    if (!paso([&] {
            if (sinCuenta || Trim(Cuenta).isEmpty()) return;
            f.txtParaWhatsapp->setText(ValorTexto(objConexion().ObtenerValorCampo(
                QStringLiteral("vt_clientes"), Cuenta, QStringLiteral("fax"), QStringLiteral("Codigo"), 8)));
            f.LblMailWSapp->setText(f.txtParaWhatsapp->text());
        }))
        return;
    const QString de = QStringLiteral("De"), para = QStringLiteral("Para"), asunto = QStringLiteral("Asunto"),
                  mensaje = QStringLiteral("Mensaje");
    if (!paso([&] {
            if (Forzar) {
                f.SetTexto(mensaje, QString());
                if (Trim(f.Texto(de)).isEmpty()) f.SetTexto(de, Trim(Cfg(QStringLiteral("email_de"))));
                if (!sinCuenta && !Trim(Cuenta).isEmpty() && Trim(f.Texto(para)).isEmpty())
                    f.SetTexto(para, ObtieneMailsContactos(TC, Cuenta));
                if (Trim(f.Texto(asunto)).isEmpty()) f.SetTexto(asunto, TC + QLatin1Char(' ') + Id);
            } else {
                // A rule without a sender keeps the sending account's.
                if (!Trim(regla.de).isEmpty()) f.SetTexto(de, regla.de);
                // A voucher without an account goes to the rule's recipients.
                const QString contactos = sinCuenta ? QString() : ObtieneMailsContactos(TC, Cuenta);
                f.SetTexto(para, Trim(contactos).isEmpty() ? regla.para : contactos);
                f.SetTexto(asunto, regla.asunto + QLatin1Char('(') + TC + QLatin1Char(' ') + Id + QLatin1Char(')'));
                f.SetTexto(mensaje, regla.mensaje);
            }
        }))
        return;
    if (!paso([&] {
            f.VistaPrevia(false);
            f.CargaMensaje();
            f.MostrarAntes = false;
        }) ||
        !SinErroresDesatendidos())
        return;

    if (sinConfirmacion) {
        if (Trim(f.Texto(para)).isEmpty())
            falla = sinCuenta
                        ? QStringLiteral(
                              "El comprobante %1 %2 no tiene cuenta propia y su regla de envío no "
                              "tiene destinatario (Para)")
                              .arg(Trim(TC), Id)
                        : QStringLiteral("La cuenta ") + Cuenta +
                              QStringLiteral(" no tiene dirección de correo (contactos, cuenta ni regla de envío)");
        else {
            f.cmdSend_Click();
            SinErroresDesatendidos();
        }
    } else {
        f.MostrarAntes = true;
        f.MostrarYEsperar();
    }
}

// The failure row, the HTML copy deleted, and the window unloaded unless
// the operator or another caller has it.
void EnvioComprobante::Terminar() {
    if (!falla.isEmpty())
        RegistrarEnvioFallido(TC, Id, Cuenta, falla, regla.de,
                              regla.asunto + QLatin1Char('(') + TC + QLatin1Char(' ') + Id + QLatin1Char(')'));
    IgnoreError([&] {
        if (!copiaHtml.isEmpty()) QFile::remove(copiaHtml);
    });
    if (tomada || !VentanaEnvioEnUso()) {
        if (f.Cargado()) f.Form_Unload();
        f.hide();
    }
}

void EnvioComprobante::Ejecutar() {
    if (Forzar) PorPantalla = false;
    if (!Forzar) {
        if (!LeerRegla()) {
            if (!PorPantalla) Terminar();
            return;
        }
        if (!hayRegla) {
            // On screen no mail was asked for: nothing to log.
            if (PorPantalla) return;
            falla = QStringLiteral("No hay una regla de envío activa para el tipo de comprobante ") + Trim(TC);
            Terminar();
            return;
        }
        if (regla.sinConfirmacion && !PorPantalla) sinOperador.emplace();
    }
    // The window of a caller or of the operator is never taken over.
    if (!PorPantalla && VentanaEnvioEnUso()) {
        falla = QStringLiteral("La ventana de envío está en uso: el comprobante no se envió");
        if (!sinOperador) FrmEnviar::AvisarOcupada();
        Terminar();
        return;
    }
    const bool listo = ImprimirYAdjuntar();
    if (PorPantalla) return;
    if (listo && falla.isEmpty()) Entregar();
    Terminar();
}

}  // namespace

// ------------------------------------------------------------ recipients

QString ObtieneMailsContactos(const QString& TC, const QString& Cuenta) {
    ClsConexion& cn = objConexion();
    QString lista;
    RecordsetPtr rs;
    cn.AbrirRecordset(QStringLiteral("Select * from ma_contactos where mailPGCB = 1 and CuentaRel = ") +
                          cn.FormatoSQL(Cuenta, QStringLiteral("'")) + QStringLiteral(" and email <> ''"),
                      rs);
    for (Recordset& r = Obj(rs); !r.Eof(); r.MoveNext()) {
        const QString mail = r.Text(QStringLiteral("EMail"));
        bool agregar;
        if (EsTipoOrdenDePago(TC) || EsTipoCobranza(TC)) agregar = Marcado(r.Field(QStringLiteral("MAILPGCB")));
        else if (IgualSinMayusculas(TC, "OT")) agregar = Marcado(r.Field(QStringLiteral("MAILOT")));
        else if (IgualSinMayusculas(TC, "OC")) agregar = Marcado(r.Field(QStringLiteral("MAILOC")));
        else agregar = !mail.isEmpty();
        if (agregar) lista += mail + QLatin1Char(';');
    }
    cn.CerrarRecordset(rs);
    if (Trim(lista).isEmpty())
        lista = ValorTexto(cn.ObtenerValorCampo(QStringLiteral("ma_cuentasadic"), Cuenta, QStringLiteral("mail"),
                                                QStringLiteral("Codigo"), 8));
    if (!Trim(lista).isEmpty() && Trim(lista).endsWith(QLatin1Char(';'))) lista = Trim(lista).chopped(1);
    return lista;
}

QString CuentaDelComprobante(const QString& TC, const QString& Id) {
    ClsConexion& cn = objConexion();
    const QString t = Trim(TC);
    // A certificate asked for by its tax is the payment order's of the same id.
    const QString tipos = vouchers::EsCertificadoPorImpuesto(t) ? QStringLiteral("TC IN ('PG', 'PGFP', 'OPG')")
                                                                : QStringLiteral("TC = ") + LiteralTexto(t);
    for (const char* tabla : {"V_MV_CPTE", "C_MV_CPTE"}) {
        RecordsetPtr rs;
        cn.AbrirRecordset(QStringLiteral("SELECT CUENTA FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE ") +
                              tipos + QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(Trim(Id)) +
                              QStringLiteral(" ORDER BY IDCOMPLEMENTO"),
                          rs);
        QString cuenta;
        for (Recordset& r = Obj(rs); !r.Eof() && cuenta.isEmpty(); r.MoveNext())
            cuenta = Trim(ValorTexto(r.Field(QStringLiteral("CUENTA"))));
        cn.CerrarRecordset(rs);
        if (!cuenta.isEmpty()) return cuenta;
    }
    return QString();
}

// ------------------------------------------------------------ the attachment

FormatoAdjunto FormatoDeAdjunto(const QString& configurado) {
    FormatoAdjunto f;
    f.configurado = Trim(configurado);
    if (f.configurado.isEmpty()) f.configurado = QStringLiteral("PDF");
    f.extensionImpreso = f.configurado;
    f.conocido = true;
    if (IgualSinMayusculas(f.configurado, "PDF")) {
        f.pdf = true;
        f.extensionImpreso = QStringLiteral("RPT");
        f.tipoImpreso = 7;
    } else if (IgualSinMayusculas(f.configurado, "HTML") || IgualSinMayusculas(f.configurado, "HTM")) {
        f.tipoImpreso = 22;
    } else if (IgualSinMayusculas(f.configurado, "RTF")) {
        f.tipoImpreso = 15;
    } else if (IgualSinMayusculas(f.configurado, "XLS")) {
        f.extensionImpreso = QStringLiteral("xlsx");  // the spreadsheet written is an Excel 2007 workbook
        f.tipoImpreso = 25;
    } else if (IgualSinMayusculas(f.configurado, "RPT")) {
        f.tipoImpreso = 7;
    } else {
        f.conocido = false;
    }
    return f;
}

QString CrearCarpetaEnvio(const QDateTime& momento) {
    QString base =
        CarpetaTemporal() + QStringLiteral("E-MAILS/ENVIOS/") + momento.date().toString(QStringLiteral("dd-MM-yyyy"));
    if (!QDir().mkpath(base))
        throw VbError(75,
                      QStringLiteral("Error de acceso a la ruta o el archivo: %1").arg(QDir::toNativeSeparators(base)));
    const QString hora = momento.time().toString(QStringLiteral("hh.mm.ss"));
    QDir dir(base);
    for (int n = 1; n < 10000; ++n) {
        const QString nombre = n == 1 ? hora : hora + QLatin1Char('-') + QString::number(n);
        // mkdir fails when the folder exists: each mailing gets one of its own.
        if (dir.mkdir(nombre)) return dir.filePath(nombre) + QLatin1Char('/');
        if (!dir.exists(nombre)) break;
    }
    throw VbError(
        75,
        QStringLiteral("Error de acceso a la ruta o el archivo: %1").arg(QDir::toNativeSeparators(dir.filePath(hora))));
}

QString NombreArchivoEnvio(const QString& cuenta) {
    QString n = Trim(cuenta);
    for (QChar& c : n)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) n = QStringLiteral("_");
    return n;
}

void ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t TipoFormato) {
    if (SinOperador::Activo()) {
        // Nobody to tell or ask: the reason is kept and the export given up.
        if (!QFileInfo(ArchivoReporte).isFile()) {
            SinOperador::Anotar(VbError(kErrFileNotFound, QStringLiteral("No se encontró el Reporte: ") +
                                                              QDir::toNativeSeparators(ArchivoReporte)));
            return;
        }
        ExportarReporte(ArchivoReporte, ArchivoDestino, TipoFormato, [](const VbError& e) {
            SinOperador::Anotar(e);
            return int(ui::vbAbort);
        });
        return;
    }
    ExportarReporte(ArchivoReporte, ArchivoDestino, TipoFormato, [](const VbError& e) {
        return ui::MsgBox(QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                              QString::number(e.number()) + QLatin1Char(' ') + e.description(),
                          ui::vbAbortRetryIgnore | ui::vbQuestion, QStringLiteral("ExportarArchivo"));
    });
}

// ------------------------------------------------------------ the automatic mailing

bool VentanaEnvioEnUso() {
    const FrmEnviar& f = frmEnviar();
    return f.EnEspera() || f.isVisible();
}

void RegistrarEnvioFallido(const QString& TC, const QString& IdComprobante, const QString& Cuenta,
                           const QString& motivo, const QString& de, const QString& asunto) {
    RunStep(
        [&] {
            objConexion().EjecutarConValores(
                QStringLiteral("INSERT INTO v_ma_emailmov (De, Para, Asunto, adjunto, CodigoActivador, FechaHora, "
                               "Usuario, TC, IdComprobante, Status, Cuenta, CuentaEmail, Tipo) "
                               "VALUES (?, '', ?, '', ?, ?, ?, ?, ?, ?, ?, '', 'E')"),
                {de, asunto, TC, FechaServidor(), gUsuarioLogeado, TC, IdComprobante, motivo, Cuenta});
        },
        ManejaErrorEn(QStringLiteral("RegistrarEnvio"), ui::vbAbortIgnore | ui::vbCritical));
}

bool SeImprimeComoRecibo(const QString& TC) {
    const QString t = Trim(TC);
    return EsTipoCobranza(t) || EsTipoOrdenDePago(t) || vouchers::EsCertificadoPorImpuesto(t);
}

QString LlenarBufferDeComprobante(const QString& TC, const QString& Id, const QString& Cuenta, QStringList& parametros,
                                  bool desatendido) {
    // A certificate prints from its payment order's entries, not from the
    // buffer: it is whole when the payment order retained its tax.
    if (vouchers::EsCertificadoPorImpuesto(Trim(TC))) return vouchers::CertificadoSinRetencion(TC, Id, QString());
    if (SeImprimeComoRecibo(TC)) {
        const long copias = objUtilidades().ValorEntero(Cfg(QStringLiteral("CobranzasCopiasPorPagina")));
        const long items = objUtilidades().ValorEntero(Cfg(QStringLiteral("CobranzasItems")));
        const ResumenRecibo r =
            GeneraAuxiliarRecibo_PagoCobranza(TC, Id.mid(0, 4), Id.mid(4, 8), Id.mid(12, 1),
                                              EsTipoCobranza(Trim(TC)) ? QString() : Cuenta, parametros, copias, items);
        if (r.sinMovimientos) return QStringLiteral("no tiene aplicaciones ni asientos");
        if (!r.errores.empty()) return r.errores.front().description();
        if (!r.terminado) return QStringLiteral("el operador abandonó la preparación");
        return QString();
    }
    QString tc = TC;
    const vouchers::ResumenBuffer r = vouchers::GeneraAuxiliarComprobantes(
        tc, Id.mid(0, 4), Id.mid(4, 8), Id.mid(12, 1), QStringLiteral("0"), 3, QString(), QString(), QString(),
        QString(), QString(), QString(), QString(), false, desatendido);
    if (!r.errores.empty()) return r.errores.front().description();
    // Purchase, stock and accounting vouchers print from their own tables
    // (the print request looks for them).
    if (r.comprobantes == 0 && vouchers::SeImprimeDelBuffer(TC)) return QStringLiteral("no se encontró el comprobante");
    return QString();
}

void VerificaeMail(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool& PorPantalla,
                   bool ForzarEnvio) {
    EnvioComprobante(Cuenta, TC, IdComprobante, PorPantalla, ForzarEnvio).Ejecutar();
}

}  // namespace kv
