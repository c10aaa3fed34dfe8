// The sending window's two roads: mail through the mail component, and the
// WhatsApp Web link to a copy published on the document web server.
#include "frmenviar.h"

#include "ftp/rizadu.h"
#include "outside/db/conexion.h"
#include "outside/mail/pyemail.h"
#include "outside/motivo_transferencia.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/vb/twips.h"
#include "outside/vb/vb.h"
#include "outside/widgets/controles.h"
#include "report_window/exportar.h"
#include "report_window/progreso.h"
#include "startup/archivos.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"
#include "startup/errores.h"
#include "startup/inicio.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QUrl>
#include <optional>

namespace kv {

namespace {

const QString kAvisoOperador = QStringLiteral("Aviso al operador");
const QString kSeleccionMultiple = QStringLiteral("Seleccion Multiple");

// Every box of a mail that did not go has this title and the critical icon.
const QString& kTituloFallo = kAvisoOperador;

// The message of a run-time error of the sending. Nobody watches: it is kept
// for the run and, unless the error handler reports it next (`anotar`
// false), written to the error log.
void MostrarErrorEnvio(const VbError& e, bool anotar = true) {
    if (SinOperador::Activo()) {
        SinOperador::Anotar(e);
        if (anotar) AnotarEnLog(QStringLiteral("EnviarPyMail"), e.description(), 0);
        return;
    }
    QString texto;
    switch (e.number()) {
    case 3749:
        texto =
            QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuración de su Cuenta");
        break;
    case kErrCorreoSinConexion: texto = QStringLiteral(" No hay conexión a internet. Proceso cancelado."); break;
    case kErrCorreoDatosFaltantes: texto = QStringLiteral("Faltan Datos. Verifique su Configuracion"); break;
    case kErrCorreoLoginRechazado:
        texto = QStringLiteral("La dirección de correo y/o la contraseña\r\nno son correctas.");
        break;
    default: texto = e.description();
    }
    // The error handler that follows writes the log line.
    std::optional<ui::UnloggedBoxes> sinLinea;
    if (!anotar) sinLinea.emplace();
    ui::MsgBox(texto, ui::vbCritical, kTituloFallo);
}

// What a recipient that did not get the mail is told as, in the last word
// of a sending to several.
QString PorQueNoLlego(FalloCorreo fallo) {
    switch (fallo) {
    case FalloCorreo::DestinatarioRechazado: return QStringLiteral("dirección rechazada por el servidor");
    case FalloCorreo::SinRespuesta:
        return QStringLiteral("el servidor no respondió después del mensaje: no se sabe si llegó");
    case FalloCorreo::AdjuntoFaltante: return QStringLiteral("no se pudo adjuntar el archivo");
    case FalloCorreo::ConexionCortada: return QStringLiteral("se cortó la conexión con el servidor");
    default: return QStringLiteral("no se pudo enviar");
    }
}

QStringList Piezas(const QString& texto) { return texto.split(QLatin1Char(';')); }

// The first line of the message when the mail server could not be reached
// or refused the login: it says which of the two happened.
QString TitularFalloConexion(FalloCorreo fallo) {
    switch (fallo) {
    case FalloCorreo::SinConexion:
    case FalloCorreo::ConexionCortada:
        return QStringLiteral(
            "No se ha podido conectar con el server SMTP, verifique el nombre del servidor, el puerto y "
            "la conexión a internet, y vuelva a intentarlo");
    case FalloCorreo::Seguridad:
        return QStringLiteral(
            "No se ha podido establecer una conexión segura con el server SMTP, verifiquelo y vuelva a "
            "intentarlo");
    default:
        return QStringLiteral(
            "No se ha podido autenticar en el server SMTP con los parametros indicados, verifiquelo y "
            "vuelva a intentarlo");
    }
}

}  // namespace

// ------------------------------------------------------------ mail

std::unique_ptr<PyEmail> FrmEnviar::getPyMail() {
    std::unique_ptr<PyEmail> mail;
    IgnoreError([&] { mail = CrearPyEmail(); });
    return mail;
}

void FrmEnviar::cmdSend_Click() {
    txtfields();
    // Retry sends again; there is no step after the sending to go on with,
    // so the error dialog offers Retry and Cancel.
    RunStep([&] { EnviarPyMail(); },
            [&](const VbError& e) {
                IgnoreError([] { gCartel().CartelCerrar(); });
                lblProgress->clear();
                MostrarErrorEnvio(e, false);
                CursorEspera(false);
                cmdSend->setEnabled(true);
                return ManejaError(e, ui::vbRetryCancel | ui::vbCritical, QStringLiteral("cmdSend_Click"));
            });
}

bool FrmEnviar::EnviarPyMail() {
    txtfields();
    try {
        // The message is remembered first, whatever happens next.
        GrabaDfg(QStringLiteral("UM_") + Trim(objConexion().Usuario) + Trim(NombreEjecutable()), QString(),
                 Texto(QStringLiteral("Mensaje")), false, QStringLiteral("DATOS"), true);

        ServidorSmtp servidor = ServidorSmtpPorTipo(cuenta_.TipoServidor, cuenta_.ServidorOtro, cuenta_.Puerto);
        if (IgualSinMayusculas(cuenta_.TipoServidor, "Otro"))
            servidor.puerto = CLng(Val(Ajuste(QStringLiteral("PuertoSmtpOtro"), QStringLiteral("25"))));

        std::unique_ptr<PyEmail> mail = getPyMail();
        if (!mail) {
            if (SinOperador::Activo()) throw VbError(429, QStringLiteral("No se encuentra la biblioteca PyEmail.DLL"));
            ui::MsgBox(QStringLiteral("No se encuentra la biblioteca PyEmail.DLL o la misma no esta registrada "
                                      "correctamente, verifiquelo y vuelva a intentarlo"),
                       ui::vbCritical, kAvisoOperador);
            return false;
        }
        const QString r = Trim(Texto(QStringLiteral("Para")));
        const bool multiple = r.compare(kSeleccionMultiple, Qt::CaseInsensitive) == 0;
        QStringList destinos;
        if (multiple) destinos = gListaDestinatarios;
        else if (r.contains(QLatin1Char(';'))) destinos = Piezas(r);
        else destinos = QStringList{Texto(QStringLiteral("Para"))};
        // A blank entry of several (the list's first) names nobody.
        const auto nombraAlguien = [&](const QString& d) { return destinos.size() == 1 || !Trim(d).isEmpty(); };

        lstStatus->clear();
        Estado(QStringLiteral("Conectando con el servidor SMTP ") + servidor.host);
        CursorEspera(true);
        if (!mail->Conectar(servidor.host, cuenta_.UsuarioCorreo, cuenta_.PasswordCorreo, servidor.puerto)) {
            // Told once; each recipient its own row of the sending log.
            QStringList conDireccion;
            for (const QString& d : destinos)
                if (nombraAlguien(d)) conDireccion << d;
            FalloPreparacion(TitularFalloConexion(mail->UltimoFallo()), mail->UltimoError(), conDireccion,
                             mail->UltimoDetalle());
            cmdSend->setEnabled(true);
            return false;
        }

        // A blank sender sends with the account's own address.
        if (Trim(Texto(QStringLiteral("De"))).isEmpty() && !mime::Direccion(cuenta_.UsuarioCorreo).isEmpty())
            SetTexto(QStringLiteral("De"), Trim(cuenta_.UsuarioCorreo));

        // The recipients that got their mail, and those that did not (with
        // why, for the last word).
        QStringList enviados, pendientes, motivos;
        bool seguir = true;
        // Each recipient is tried, whatever happened to the one before.
        for (const QString& destino : destinos) {
            SetTexto(QStringLiteral("Para"), destino);
            if (!nombraAlguien(destino)) continue;
            bool enviado = false;
            seguir = EnviarUno(*mail, enviado) && seguir;
            if (enviado) {
                enviados << Trim(destino);
            } else {
                pendientes << destino;
                motivos << Trim(destino) + QStringLiteral(" (") + PorQueNoLlego(mail->UltimoFallo()) + QLatin1Char(')');
            }
        }
        // A sending to several that failed for some ends with the failure:
        // who got the message and who did not.
        if (!pendientes.isEmpty() && enviados.size() + pendientes.size() > 1 && MostrarAntes && !SinOperador::Activo())
            ui::MsgBox(QStringLiteral("El mensaje no llegó a todos los destinatarios.\r\nEnviado a: ") +
                           (enviados.isEmpty() ? QStringLiteral("ninguno") : enviados.join(QStringLiteral(", "))) +
                           QStringLiteral("\r\nNo enviado a: ") + motivos.join(QStringLiteral(", ")),
                       ui::vbCritical, kTituloFallo);
        if (!pendientes.isEmpty() && MostrarAntes) {
            // The operator keeps the message, for those who did not get it.
            if (multiple) {
                gListaDestinatarios = QStringList{QString()} + pendientes;
                SetTexto(QStringLiteral("Para"), pendientes.size() > 1 ? kSeleccionMultiple : pendientes.first());
            } else {
                SetTexto(QStringLiteral("Para"), pendientes.join(QLatin1Char(';')));
            }
            seguir = false;
        }
        if (!seguir) {
            cmdSend->setEnabled(true);
            CursorEspera(false);
            return false;
        }

        EnvioManual = false;
        cmdSend->setEnabled(true);
        pSalir = true;
        if (MostrarAntes) {
            const QString de = Trim(Texto(QStringLiteral("De")));
            if (!de.isEmpty() && Trim(Cfg(QStringLiteral("email_de"))).isEmpty())
                GrabaDfg(QStringLiteral("email_de"), de, QString(), false, QStringLiteral("DATOS"), true);
            Descargar();
        }
        CursorEspera(false);
    } catch (...) {
        const VbError e = AsVbError(std::current_exception());
        MostrarErrorEnvio(e);
        CursorEspera(false);
        cmdSend->setEnabled(true);
    }
    return false;
}

bool FrmEnviar::EnviarUno(PyEmail& mail, bool& enviado) {
    enviado = false;
    cmdSend->setEnabled(false);
    CursorEspera(true);
    const QString para = Texto(QStringLiteral("Para"));
    const QString de = Texto(QStringLiteral("De"));
    if (!mail.Crear()) {
        FalloPreparacion(QStringLiteral("No se ha podido crear el correo con los parametros indicados, verifiquelo y "
                                        "vuelva a intentarlo"),
                         mail.UltimoError());
        return true;
    }
    mail.Remitente(de);
    mail.ResponderA(de);
    if (Trim(para).contains(QLatin1Char(';'))) {
        for (const QString& pieza : Piezas(Trim(para)))
            if (!Trim(pieza).isEmpty()) mail.AgregarDestinatario(Trim(pieza));
    } else if (!mail.AgregarDestinatario(para)) {
        FalloPreparacion(QStringLiteral("No se ha podido agregar los destinatarios el correo con los parametros "
                                        "indicados, verifiquelo y vuelva a intentarlo"),
                         mail.UltimoError());
        return false;
    }
    mail.Motivo(Texto(QStringLiteral("Asunto")));
    QString mensaje = Texto(QStringLiteral("Mensaje"));
    QString copia = mensaje;
    mCuerpoHtml = TextoAHtml(copia);

    if (!txtfields_[3]->isHidden()) {
        mail.MensajeTexto(objUtilidades().LimpiarTexto(mensaje));
        mail.MensajeHTML(objUtilidades().LimpiarTexto(mCuerpoHtml));
    } else if (!IgualSinMayusculas(cuenta_.TipoServidor, "Otro")) {
        mail.MensajeTexto(mensaje);
        mail.MensajeHTML(mensaje);
    } else {
        PublicarParaLink();
        if (mLinkDocumento.isEmpty()) {
            FalloPreparacion(
                QStringLiteral("No se pudo publicar el documento en el servidor web; el correo no se envió."));
            return true;
        }
        const QString cuerpo = QStringLiteral("Adjunto link con la informacion: ") + mLinkDocumento;
        mail.MensajeHTML(cuerpo);
        mail.MensajeTexto(cuerpo);
    }

    for (const QString& pieza : Piezas(Trim(txtAttach->text()))) {
        const QString ruta = Trim(pieza);
        if (ruta.isEmpty()) continue;
        if (!mail.Adjuntar(ruta)) {
            FalloPreparacion(QStringLiteral("No se ha podido Adjuntar al correo con los parametros indicados, "
                                            "verifiquelo y vuelva a intentarlo"),
                             mail.UltimoError());
            return true;
        }
    }

    Estado(QStringLiteral("Enviando a ") + para);
    if (mail.Enviar()) {
        enviado = true;
        AvisarEnvioCorrecto();
    } else {
        Estado(mail.UltimoError());
        AvisarEnvioFallido(mail.UltimoError(), mail.UltimoFallo(), mail.UltimoDetalle());
    }
    return true;
}

void FrmEnviar::PublicarParaLink() {
    // The link is always the one of this sending, or none.
    mLinkDocumento.clear();
    const QStringList rutas = Piezas(Trim(txtAttach->text()));
    if (rutas.size() >= 2 && !Trim(rutas[1]).isEmpty()) {
        const QFileInfo f(Trim(rutas[1]));
        QString nombre = f.fileName().section(QLatin1Char('.'), 0, 0);
        QString ext = f.suffix();
        uploadAdjuntoWeb(Trim(rutas[1]), nombre, ext, true);
    }
    const QString primera = Trim(rutas.value(0));
    if (primera.isEmpty()) return;
    QString nombre = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString archivo = QFileInfo(primera).fileName();
    QString ext = archivo.contains(QLatin1Char('.')) ? archivo.section(QLatin1Char('.'), 1) : QString();
    uploadAdjuntoWeb(primera, nombre, ext, false);
}

// ------------------------------------------------------------ WhatsApp

void FrmEnviar::optMetodoEnvio_Click(int Index) {
    txtfields();
    optMetodoEnvio[Index]->setChecked(true);
    if (Index != 1) {
        MostrarModoEmail();
        return;
    }
    // The e-mail frames go before the WhatsApp frame comes: never both at
    // once, which would ask the window for the height of all of them.
    frameDatosEmail->setVisible(false);
    frameMensaje->setVisible(false);
    frameEstado->setVisible(false);
    frameWhatsapp->setVisible(true);
    setWindowTitle(QStringLiteral("Formulario Envio de Whatsapp"));
    resize(width(), Pixeles(kAltoVentanaEnvio));
    MostrarEspera(true);
    // A link is only ever the one of this document.
    mLinkDocumento.clear();
    documentoSinPublicar_ = false;
    if (!Trim(archAdjunto).isEmpty()) {
        const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QString nombre, ext;
        if (!TC.isEmpty()) {
            nombre = TC + IdComprobante;
            ext = QStringLiteral("PDF");
        } else if (!Trim(archAdjunto).contains(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            if (archAdjunto.contains(QLatin1Char(';')))
                archAdjunto = archAdjunto.left(archAdjunto.indexOf(QLatin1Char(';')));
            nombre = hoy;
            ext = QStringLiteral("HTML");
        } else {
            nombre = hoy;
            ext = QStringLiteral("PDF");
        }
        uploadAdjuntoWeb(archAdjunto, nombre, ext, false);
        if (mLinkDocumento.isEmpty()) {
            documentoSinPublicar_ = true;
            RegistrarEnvio(true,
                           QStringLiteral("No se pudo publicar el documento: ") + archAdjunto +
                               (motivoPublicacion_.isEmpty() ? QString() : QStringLiteral(". ") + motivoPublicacion_),
                           QString(), true);
        }
    }
    lblSinDocumento->setText(documentoSinPublicar_
                                 ? QStringLiteral("El documento no está adjunto al mensaje: no se pudo publicar en el "
                                                  "servidor web (") +
                                       QFileInfo(archAdjunto).fileName() + QStringLiteral(").")
                                 : QString());
    lblSinDocumento->setVisible(documentoSinPublicar_);
    MostrarEspera(false);
    QString texto = Trim(Texto(QStringLiteral("Asunto")));
    // The document's link, and the one of the picture the window still shows.
    for (const QString& link : {mLinkDocumento, mLinkImagen})
        if (!link.isEmpty()) texto += QStringLiteral("\r\nLink del documento : ") + link;
    SetTextoCampo(txtMensajeWhatsapp, texto);
}

void FrmEnviar::MostrarEspera(bool on) {
    if (on) {
        // The wait panel takes the WhatsApp frame's place while it is up.
        frameWhatsapp->setVisible(false);
        frmEspera->setVisible(true);
        QApplication::processEvents();
    } else if (frmEspera->isVisibleTo(this)) {
        // Before any notice, and when the upload ends: the fields again.
        frmEspera->setVisible(false);
        frameWhatsapp->setVisible(ModoWhatsapp());
    }
}

QString FrmEnviar::TelefonoWhatsapp(const QString& escrito) {
    const QString dado = Trim(escrito);
    QString telefono = dado;
    for (QChar c : {QLatin1Char(' '), QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('+')}) telefono.remove(c);
    telefono = objUtilidades().LimpiarTexto(telefono);
    if (dado.startsWith(QLatin1Char('+'))) {
        // Written with its country code: kept as written.
    } else if (dado.startsWith(QLatin1String("00"))) {
        telefono = telefono.mid(2);
    } else if (!telefono.startsWith(QLatin1String("549"))) {
        telefono.prepend(QLatin1String("549"));
    }
    return QLatin1Char('+') + telefono;
}

void FrmEnviar::cmdEnviarWhatsapp_Click() {
    txtfields();
    const QString telefono = TelefonoWhatsapp(txtParaWhatsapp->text());
    const QString texto = TextoCampo(txtMensajeWhatsapp);
    bool digitos = false;
    for (QChar c : txtParaWhatsapp->text()) digitos = digitos || c.isDigit();
    if (!digitos) {
        ui::MsgBox(QStringLiteral("Debe informar el número de contacto"), ui::vbInformation, QStringLiteral("Aviso"));
        return;
    }
    if (Trim(texto).isEmpty()) {
        ui::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), ui::vbInformation, QStringLiteral("Aviso"));
        return;
    }

    // A message whose document or last image could not be published goes
    // only when the operator says so, and the log says that it went without
    // it (and why, for the image).
    QStringList sinPublicar;
    if (documentoSinPublicar_) {
        if (ui::MsgBox(QStringLiteral("El documento ") + QFileInfo(archAdjunto).fileName() +
                           QStringLiteral(" no está adjunto al mensaje: no se pudo publicar en el servidor web.\r\n"
                                          "¿Envía el mensaje sin el documento?"),
                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Aviso")) != ui::vbYes)
            return;
        sinPublicar << QStringLiteral("Enviado sin el documento (no se pudo publicar): ") + archAdjunto;
    }
    if (imagenSinPublicar_) {
        const QString& archivo = imagenSinPublicar_->archivo;
        const QString& motivo = imagenSinPublicar_->motivo;
        const bool pegada = archivo.isEmpty();
        if (ui::MsgBox(QStringLiteral("La imagen ") +
                           (pegada ? QStringLiteral("pegada") : QFileInfo(archivo).fileName()) +
                           QStringLiteral(" no está adjunta al mensaje: no se pudo publicar en el servidor web.") +
                           (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo) +
                           QStringLiteral("\r\n¿Envía el mensaje sin la imagen?"),
                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Aviso")) != ui::vbYes)
            return;
        sinPublicar << QStringLiteral("Enviado sin la imagen (no se pudo publicar): ") +
                           (pegada ? QStringLiteral("imagen pegada") : archivo) +
                           (motivo.isEmpty() ? QString() : QStringLiteral(". ") + motivo);
    }
    const QString estado = sinPublicar.join(QStringLiteral("; "));

    // Every character arrives as typed: the whole text is percent-encoded,
    // line breaks as one line feed each.
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString link = QStringLiteral("https://") +
                         Ajuste(QStringLiteral("WhatsappWeb"), QStringLiteral("web.whatsapp.com")) +
                         QStringLiteral("/send?phone=") + QString::fromLatin1(QUrl::toPercentEncoding(telefono)) +
                         QStringLiteral("&text=") + QString::fromLatin1(QUrl::toPercentEncoding(t));
    if (!ui::OpenWithDesktop(link)) {
        const QString falla = QStringLiteral("No se pudo abrir WhatsApp Web en el navegador.");
        ui::MsgBox(falla, ui::vbExclamation, QStringLiteral("Aviso"));
        RegistrarEnvio(true, falla, QString(), true);
        return;
    }
    RegistrarEnvio(!estado.isEmpty(), estado, QString(), true);
    pSalir = true;
}

QString FrmEnviar::uploadAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& ext,
                                    bool MantenerNombre) {
    motivoPublicacion_.clear();
    const QString codigo = CfgKV(QStringLiteral("FTP_CODIGOCTA"));
    if (Trim(codigo).isEmpty()) {
        motivoPublicacion_ = QStringLiteral("Falta configurar el codigo de cliente.");
        MostrarEspera(false);
        ui::MsgBox(QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Orbe Kes Plus."),
                   ui::vbInformation, QStringLiteral("Aviso"));
        return QString();
    }
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    ext.remove(QLatin1Char('.'));

    QString nombre;
    IgnoreError([&] {
        if (MantenerNombre) {
            nombre = NombreArchivo + QLatin1Char('.') + ext;
        } else {
            const QDateTime f = FechaServidor();
            const QDate d = f.date();
            const QTime h = f.time();
            nombre = NombreArchivo + QLatin1Char('_') + QString::number(d.year()) + QString::number(d.month()) +
                     QString::number(d.day()) + QString::number(h.hour()) + QString::number(h.minute()) +
                     QString::number(h.second()) + QLatin1Char('.') + ext;
        }
    });
    // The working copy and the command file go to the temporary folder (the
    // program folder is read-only once installed); the runner reads the
    // command file from there.
    const QString carpeta = CarpetaTemporal();
    const QString copia = carpeta + nombre;
    QDir().mkpath(carpeta);
    // A document that already lies there under that name is published as it
    // is, and kept.
    const QFileInfo infoCopia(copia);
    const bool esOriginal =
        infoCopia.exists() && infoCopia.canonicalFilePath() == QFileInfo(archivoOriginal).canonicalFilePath();
    QString motivoCopia;
    if (!ExisteArchivo(archivoOriginal) || (!esOriginal && !CopiaArchivo(archivoOriginal, copia, &motivoCopia))) {
        mLinkDocumento.clear();
        MostrarEspera(false);
        // A working copy that did not fit is told as such, not as a missing document.
        motivoPublicacion_ =
            motivoCopia.isEmpty()
                ? QStringLiteral("No se encuentra o no se puede leer el documento a publicar: ") + archivoOriginal
                : QStringLiteral("No se pudo escribir el archivo %1: %2").arg(copia, motivoCopia);
        ui::MsgBox(
            motivoCopia.isEmpty()
                ? QStringLiteral("No se encuentra o no se puede leer el documento a publicar:\r\n") + archivoOriginal
                : QStringLiteral("No se pudo preparar el documento a publicar:\r\n") + motivoPublicacion_,
            ui::vbExclamation, QStringLiteral("Aviso"));
        return QString();
    }

    // The upload account and server of the deployment.
    QString servidor = Ajuste(QStringLiteral("DocumentosServidor"), QStringLiteral("docs.kestrova.com.ar"));
    const QString publico = servidor;
    const QStringList locales = Ajuste(QStringLiteral("DocumentosEquiposLocales"), QString())
                                    .toUpper()
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& equipo : locales)
        if (Trim(equipo) == objEquipo().NombreEquipo().toUpper())
            servidor = Ajuste(QStringLiteral("DocumentosServidorLocal"), servidor);
    const QString usuario = Ajuste(QStringLiteral("DocumentosUsuario"), QStringLiteral("ftporbe"));
    const QString clave = Ajuste(QStringLiteral("DocumentosClave"), QString());
    const QString puerto = Ajuste(QStringLiteral("DocumentosPuerto"), QStringLiteral("21"));

    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    const QString dirWeb = QStringLiteral("DOC_ONLINE/") + codigo + QLatin1Char('/') + mes + QLatin1Char('/');
    const QString comandos = carpeta + QStringLiteral("ComandosI.txt");
    bool fallo = true;
    IgnoreErrors({
        [&] { QApplication::processEvents(); },
        [&] {
            if (VerificaArchivo(comandos)) QFile::remove(comandos);
        },
        [&] { QApplication::processEvents(); },
        [&] { crearArchivo(comandos, nombre, false); },
        [&] {
            // Every value reaches the runner whole (a ";" of it written twice);
            // the upload never takes the place of a file on the server.
            using ftp::ItemParametro;
            const QString parametros =
                ItemParametro(QStringLiteral("DOWNLOAD"), QStringLiteral("NO")) +
                ItemParametro(QStringLiteral("PUERTO"), puerto) + ItemParametro(QStringLiteral("SERVER"), servidor) +
                ItemParametro(QStringLiteral("USUARIO"), usuario) + ItemParametro(QStringLiteral("PASSWORD"), clave) +
                ItemParametro(QStringLiteral("ARCHIVO"), QStringLiteral("ComandosI.txt")) +
                ItemParametro(QStringLiteral("DIRWEB"), dirWeb) + ItemParametro(QStringLiteral("DIRDESTINO"), carpeta) +
                ItemParametro(QStringLiteral("REEMPLAZAR"), QStringLiteral("NO"));
            ftp::EjecutarFTP(parametros, fallo);
        },
        [&] { QApplication::processEvents(); },
    });
    // The command file served this transfer only.
    QFile::remove(comandos);
    if (fallo) {
        mLinkDocumento.clear();
        MostrarEspera(false);
        // The transfer's own reason, in Spanish; its library's words go to the error log only.
        const MotivoTransferencia& motivo = ftp::MotivoUltimoFallo();
        motivoPublicacion_ = motivo.motivo;
        ContarFallo(QStringLiteral("No se pudo subir el documento al servidor web:\r\n") + nombre +
                        (motivo.motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo.motivo),
                    motivo.detalle, true, ui::vbExclamation, QStringLiteral("Aviso"));
    } else {
        if (!esOriginal) QFile::remove(copia);
        // The name the upload wrote: "_2", "_3", ... when the stamped one was taken.
        mLinkDocumento = QStringLiteral("http://") + publico + QStringLiteral("/Clientes/") + codigo +
                         QLatin1Char('/') + mes + QLatin1Char('/') + ftp::ArchivosEscritos().value(0, nombre);
    }
    if (!esOriginal && ExisteArchivo(copia)) QFile::remove(copia);
    return QString();
}

void FrmEnviar::crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega) {
    IgnoreError([&] {
        QFile f(Ruta);
        if (!f.open(QIODevice::WriteOnly | (NoAgrega ? QIODevice::Truncate : QIODevice::Append))) return;
        f.write((dato + QStringLiteral("\r\n")).toUtf8());
    });
}

}  // namespace kv
