/*
 * Runs unattended FTP jobs described by a text of "KEY=value;" items, in which ";;" stands for a
 * literal semicolon, and reads the result back through static state. EjecutarFTP clears that state
 * and either opens the interactive window (blank parameters) or runs one Ejecucion. The run reads
 * every key, opens a cFTP client, and, if connected, carries out one action: a download, an
 * upload, a delete, all files, or a command file listing names to upload. Each step goes through
 * paso, so an error asks the operator and an abandoned step ends the run. The texts shown, the
 * names uploaded and the reason of the last failure stay available after the run.
 */
#include "rizadu.h"

#include "cftp.h"
#include "frmmainftp.h"
#include "notificacion.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/vb/vb.h"
#include "startup/errores.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <memory>

namespace kv::ftp {

namespace {

// A character that may continue a key: "PROXY" is not read in "PROXYPASS=".
bool SigueClave(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The end of the value that starts at `desde` (the ";" that closes its
// item, -1 when none does), with the value itself, ";;" read as ";".
qsizetype FinDeValor(const QString& texto, qsizetype desde, QString* valor) {
    // Example: in "A=x;;y;B=1;" from index 2, "x", then ";;" read as ";", then "y"; the single ";"
    // at index 6 is returned, with the value "x;y".
    for (qsizetype i = desde; i < texto.size(); ++i) {
        if (texto.at(i) != u';') {
            if (valor) valor->append(texto.at(i));
            continue;
        }
        if (i + 1 < texto.size() && texto.at(i + 1) == u';') {
            if (valor) valor->append(u';');
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

QStringList& escritos() {
    static QStringList e;
    return e;
}

}  // namespace

// Texts over 32767 characters throw an overflow error, and an empty key gives an empty value.
// Items are scanned from the start: blanks are skipped, the key is compared without regard to
// case, and the next character must not continue a key. Example: in "SERVER=h;PUERTO=21;" the key
// "PUERTO" skips the first item, whose ";" is at 8, and matches at 9, giving "21". A key that is
// not found and an empty value both give an empty string.
QString ValorParametro(const QString& texto, const QString& clave) {
    if (texto.size() > 32767)
        throw VbError(kErrOverflow, QStringLiteral("Desbordamiento"), QStringLiteral("EjecutarFTP"));
    if (clave.isEmpty()) return QString();
    const auto falta = [&] {
        return VbError(kErrInvalidCall,
                       QStringLiteral("Llamada a procedimiento o argumento no válido (falta \";\" tras %1)").arg(clave),
                       QStringLiteral("EjecutarFTP"));
    };
    for (qsizetype i = 0; i < texto.size();) {
        while (i < texto.size() && texto.at(i).isSpace()) ++i;  // blanks before an item
        const qsizetype p = i + clave.size();                   // the separator
        if (QStringView(texto).mid(i, clave.size()).compare(clave, Qt::CaseInsensitive) == 0 &&
            (p >= texto.size() || !SigueClave(texto.at(p)))) {
            // The character after the key is taken as the separator without checking that it is
            // "="; a key followed by ";" or by the end of the text throws.
            if (p >= texto.size() || texto.at(p) == u';') throw falta();
            QString valor;
            if (FinDeValor(texto, p + 1, &valor) < 0) throw falta();
            return valor;
        }
        const qsizetype fin = FinDeValor(texto, i, nullptr);
        // An item that no ";" closes ends the search.
        if (fin < 0) break;
        i = fin + 1;
    }
    return QString();
}

QString ItemParametro(const QString& clave, const QString& valor) {
    // Example: ("ARCHIVO", "a;b") gives "ARCHIVO=a;;b;", which ValorParametro reads back as "a;b".
    QString v = valor;
    return clave + u'=' + v.replace(QStringLiteral(";"), QStringLiteral(";;")) + u';';
}

const QStringList& ArchivosEscritos() { return escritos(); }

QString ServidorAlternativo() {
    QSettings s(QSettings::UserScope, QLatin1String(kAplicacionAjustes));
    return Trim(s.value(QStringLiteral("FTP/ServidorAlternativo")).toString());
}

void SetServidorAlternativo(const QString& servidor) {
    QSettings s(QSettings::UserScope, QLatin1String(kAplicacionAjustes));
    s.setValue(QStringLiteral("FTP/ServidorAlternativo"), servidor);
}

namespace {

QStringList& textos() {
    static QStringList t;
    return t;
}

MotivoTransferencia& motivoFallo() {
    static MotivoTransferencia m;
    return m;
}

constexpr uint8_t kAlfa = 220;
constexpr int16_t kPaso = 5;
constexpr int16_t kAncho = 6375;
constexpr int16_t kAlto = 2190;

// One run of a job.
class Ejecucion {
public:
    // fallo_ is the caller's flag itself; only the command-file path clears it.
    Ejecucion(const QString& texto, bool& fallo) : texto_(texto), fallo_(fallo) {}

    void correr() {
        // The keys are read in this order; a step the operator abandons ends the run before
        // anything is connected.
        const std::pair<const char*, QString*> claves[] = {
            {"DOWNLOAD", &download_},   {"SERVER", &server_},         {"USUARIO", &usuario_},
            {"PASSWORD", &password_},   {"PUERTO", &puerto_},         {"ARCHIVO", &archivo_},
            {"DIRWEB", &dirWeb_},       {"DIRDESTINO", &dirDestino_}, {"PROXY", &proxy_},
            {"PROXYPASS", &proxyPass_}, {"REEMPLAZAR", &reemplazar_}};
        for (const auto& [clave, destino] : claves)
            if (!paso([&] { *destino = ValorParametro(texto_, QLatin1String(clave)); })) return;
        dirDestino_.replace(u'\\', u'/');
        if (!paso([&] {
                ftp_ = std::make_unique<cFTP>();
                if (Trim(puerto_).isEmpty()) puerto_ = QStringLiteral("21");
                ftp_->pProxyName = proxy_;
                ftp_->pProxyPass = proxyPass_;
                ftp_->SetModePassive();
                ftp_->SetTransferBinary();
                // REEMPLAZAR "NO", in any case and after trimming, asks for uploads that do not
                // replace files.
                ftp_->SetSubidaSinReemplazar(IgualSinMayusculas(Trim(reemplazar_), "NO"));
            }))
            return;
        // A refused connection still reaches terminar; only an abandoned step skips it.
        if (!conectar()) return;
        if (conectado_ && !accion()) return;
        terminar();
    }

private:
    // Every step's VbError is handed to RunStep, with dialogoError as the Abort/Retry/Ignore
    // prompt; callers stop as soon as this gives false.
    bool paso(const Step& s) {
        return RunStep(s, [this](const VbError& e) { return dialogoError(e); });
    }

    int dialogoError(const VbError& e) {
        const QString crlf = QStringLiteral("\r\n");
        return ui::MsgBox(QStringLiteral("Error ") + e.description() + crlf + QStringLiteral("Archivo:") + archivo_ +
                              crlf + QStringLiteral("Dest: ") + dirDestino_ + crlf + QStringLiteral("imagen: ") +
                              linea_ + crlf + QStringLiteral("DirWeb ") + dirWeb_,
                          ui::vbAbortRetryIgnore, QStringLiteral("Atencion"));
    }

    void terminar() {
        // The notification is slid out only if it is loaded, so a run that showed none does not
        // create one here.
        if (NotificacionCargada()) MostrarNotificacion(Notificacion(), 1, kAlfa, kPaso, kAncho, kAlto);
        DescargarVentanaFTP();
        ftp_.reset();
    }

    // Gives false only when a step is abandoned. A refused login gives true with conectado_ false
    // and the client's reason stored. The alternative server, if set, is tried once and then
    // replaces server_ for any later reconnect.
    bool conectar() {
        conectado_ = false;
        if (!ftp_) return true;
        if (!paso([&] {
                bool ok = ftp_->OpenConnection(server_, usuario_, password_, puerto_);
                if (!ok) {
                    const QString alternativo = ServidorAlternativo();
                    if (!alternativo.isEmpty()) {
                        server_ = alternativo;
                        ok = ftp_->OpenConnection(server_, usuario_, password_, puerto_);
                    }
                }
                conectado_ = ok;
            }))
            return false;
        if (!conectado_) {
            motivoFallo() = ftp_->UltimoMotivo();
            return true;
        }
        // Example: blank becomes "/", and "datos" becomes "/datos".
        if (Trim(dirWeb_).isEmpty()) dirWeb_ = QStringLiteral("/");
        else if (!dirWeb_.startsWith(u'/')) dirWeb_ = u'/' + dirWeb_;
        // A remote folder that can't be made or entered fails the job as a
        // refused connection does: nothing is sent to, renamed in or deleted
        // from the folder the client happens to be in.
        bool enCarpeta = false;
        if (!paso([&] { ftp_->FtpCreaArbolDirectorios(dirWeb_); }) ||
            !paso([&] { enCarpeta = ftp_->SetFTPDirectory(dirWeb_); }) || !paso([&] { directorioLocal(); }))
            return false;
        // Being connected now also requires having entered the folder.
        conectado_ = enCarpeta;
        if (!enCarpeta) {
            motivoFallo() = ftp_->UltimoMotivo();
            motivoFallo().motivo =
                QStringLiteral("No se pudo entrar en la carpeta %1 del servidor. ").arg(dirWeb_) + motivoFallo().motivo;
        }
        return true;
    }

    // An empty destination means the current directory; a missing one is created with its parents,
    // and failure throws "path not found".
    void directorioLocal() {
        if (dirDestino_.isEmpty()) return;
        if (QFileInfo(dirDestino_).isDir()) return;
        if (!QDir().mkpath(dirDestino_))
            throw VbError(kErrPathNotFound, QStringLiteral("No se encontró la ruta de acceso: ") + dirDestino_,
                          QStringLiteral("EjecutarFTP"));
    }

    void mostrar(const QString& caption, const QString& titulo, const QString& info) {
        FrmNotificacionRecepcioon& n = Notificacion();
        n.setWindowTitle(caption);
        n.LblTitulo->setText(titulo);
        // Repainted at once because no events are processed before the transfer starts; each pair
        // is also kept as "title|info" for TextosNotificacion.
        n.LblTitulo->repaint();
        n.LblInfo->setText(info);
        n.LblInfo->repaint();
        textos() << titulo + u'|' + info;
    }

    bool mostrarNotificacion() {
        return paso([&] { MostrarNotificacion(Notificacion(), 0, kAlfa, kPaso, kAncho, kAlto); });
    }

    // A transfer of one plain file name of the local folder.
    bool subir(QString nombre) {
        // Names NombreSeguro rejects are not sent, and the reason says so. The local path is a
        // plain concatenation: DIRDESTINO "c:/datos/" and "a.txt" give "c:/datos/a.txt". The
        // remote name is passed untrimmed.
        if (!NombreSeguro(Trim(nombre))) {
            motivoFallo() = {FalloTransferencia::Otro,
                             QStringLiteral("\"%1\" no es el nombre de un archivo de la carpeta.").arg(Trim(nombre)),
                             QString()};
            return false;
        }
        QString local = dirDestino_ + Trim(nombre);
        const bool ok = ftp_->FTPUploadFile(local, nombre);
        // A success clears the reason, so a later failure is the only one reported.
        motivoFallo() = ok ? MotivoTransferencia() : ftp_->UltimoMotivo();
        return ok;
    }
    // The local copy of a remote name takes the name as the operator reads it.
    bool bajar(QString nombre) {
        if (!NombreSeguro(Trim(nombre))) return false;
        // The local name is the server name as NombreVisible shows it; the remote request uses the
        // raw name.
        QString local = dirDestino_ + NombreVisible(Trim(nombre));
        return ftp_->FTPDownloadFile(local, nombre);
    }

    // The name an upload wrote, when it did.
    bool anotar(bool subido) {
        if (subido) escritos() << ftp_->UltimoArchivoSubido();
        return subido;
    }

    bool accion() {
        const bool todos = archivo_.compare(QLatin1String("TODOS"), Qt::CaseInsensitive) == 0;
        const auto es = [&](const char* v) { return IgualSinMayusculas(download_, v); };
        if (todos && es("SI")) return bajarTodos();
        if (todos) return subirTodos();
        if (archivo_.compare(QLatin1String("ComandosI.txt"), Qt::CaseInsensitive) == 0) return archivoComandos();
        if (es("SI") || es("NO")) {
            const bool baja = es("SI");
            const QString verbo = baja ? QStringLiteral("Descargando") : QStringLiteral("Subiendo");
            if (!paso([&] {
                    mostrar(baja ? QStringLiteral("||FTP Descargando||") : QStringLiteral("||FTP Subiendo||"),
                            verbo + QStringLiteral(" Información"), verbo + u' ' + archivo_);
                }))
                return false;
            if (!mostrarNotificacion()) return false;
            // The step's outcome does not depend on whether the transfer worked; a failed upload
            // shows only in MotivoUltimoFallo.
            return paso([&] { baja ? bajar(archivo_) : anotar(subir(archivo_)); });
        }
        if (es("BORRAR")) return paso([&] { ftp_->DeleteFTPFile(archivo_); });
        return true;
    }

    bool bajarTodos() {
        // Only plain files are downloaded, by trimmed name; the names are copied out before any
        // download starts.
        if (!paso([&] { ftp_->GetDirectoryListing(QStringLiteral("*.*")); })) return false;
        std::vector<QString> nombres;
        for (const cDirItem& it : ftp_->Directory())
            if (!it.Directory) nombres.push_back(Trim(it.Filename));
        for (const QString& nombre : nombres)
            if (!paso([&] { bajar(nombre); })) return false;
        return true;
    }

    bool subirTodos() {
        QStringList nombres;
        if (!paso([&] {
                // Hidden and system files are included, in no set order; with no destination the
                // current directory is listed, which matches the relative names subir then builds.
                nombres = QDir(dirDestino_.isEmpty() ? QStringLiteral(".") : dirDestino_)
                              .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
            }))
            return false;
        for (const QString& nombre : nombres) {
            if (!paso([&] {
                    mostrar(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                            QStringLiteral("Subiendo ") + nombre);
                }))
                return false;
            if (!mostrarNotificacion()) return false;
            QCoreApplication::processEvents();
            bool ok = false;
            if (!paso([&] { ok = anotar(subir(nombre)); })) return false;
            // After a failure, the first reason is kept, the failure is shown, and the upload is
            // retried once after reconnecting. If the retry fails too, the first reason is
            // restored.
            if (!ok) {
                const MotivoTransferencia primero = motivoFallo();
                if (!paso([&] {
                        mostrar(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo "),
                                QStringLiteral("** FALLO  ") + nombre);
                    }))
                    return false;
                if (!conectar()) return false;
                if (conectado_ && !paso([&] { ok = anotar(subir(nombre)); })) return false;
                if (!ok) motivoFallo() = primero;
                if (!mostrarNotificacion()) return false;
            }
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Each non-empty line is one file name to upload from the destination folder.
    bool archivoComandos() {
        // Written by the sending window in the temporary folder.
        QString ruta = CarpetaTemporal() + archivo_;
        // The name is compared without regard to case.
        if (const QString hallada = BuscarArchivoSinMayusculas(ruta); !hallada.isEmpty()) ruta = hallada;
        QStringList lineas;
        if (!paso([&] {
                QFile f(ruta);
                if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                    throw VbError(kErrFileNotFound, QStringLiteral("No se encontró el archivo ") + ruta,
                                  QStringLiteral("EjecutarFTP"));
                QTextStream in(&f);
                lineas.clear();
                while (!in.atEnd()) lineas << in.readLine();
            }))
            return false;
        const int n = int(lineas.size());
        for (int i = 1; i <= n; ++i) {
            linea_ = lineas[i - 1];
            if (linea_.isEmpty()) continue;
            // The count includes blank lines, so "Subiendo 3 de 10" counts lines, not files.
            const QString titulo = QStringLiteral("Subiendo %1 de %2").arg(i).arg(n);
            if (!paso(
                    [&] { mostrar(QStringLiteral("||FTP Subiendo||"), titulo, QStringLiteral("Subiendo ") + linea_); }))
                return false;
            if (!mostrarNotificacion()) return false;
            QCoreApplication::processEvents();
            bool ok = false;
            if (!paso([&] { ok = anotar(subir(linea_)); })) return false;
            if (ok) {
                // Any single successful upload clears the caller's failure flag, even if other
                // lines fail.
                fallo_ = false;
            } else {
                const MotivoTransferencia primero = motivoFallo();
                if (!paso([&] {
                        mostrar(QStringLiteral("||FTP Subiendo||"), titulo, QStringLiteral("** FALLO  ") + linea_);
                    }))
                    return false;
                // Only names NombreSeguro accepts are retried, since a rejected name would be
                // rejected again.
                if (NombreSeguro(Trim(linea_))) {
                    if (!conectar()) return false;
                    if (conectado_) {
                        if (!paso([&] {
                                mostrar(QStringLiteral("||FTP Subiendo||"), titulo,
                                        QStringLiteral("** REINTENTANDO  ") + linea_);
                                ok = anotar(subir(linea_));
                                if (ok) {
                                    fallo_ = false;
                                    mostrar(QStringLiteral("||FTP Subiendo||"), titulo,
                                            QStringLiteral("** OK  ") + linea_);
                                }
                            }))
                            return false;
                    }
                }
                if (!ok) motivoFallo() = primero;
                if (!mostrarNotificacion()) return false;
            }
            QCoreApplication::processEvents();
        }
        // Cleared so later error prompts no longer show a command line.
        linea_.clear();
        return true;
    }

    QString texto_;
    bool& fallo_;
    QString download_, server_, usuario_, password_, puerto_, archivo_, dirWeb_, dirDestino_, proxy_, proxyPass_,
        reemplazar_;
    QString linea_;
    std::unique_ptr<cFTP> ftp_;
    bool conectado_ = false;
};

}  // namespace

const QStringList& TextosNotificacion() { return textos(); }
const MotivoTransferencia& MotivoUltimoFallo() { return motivoFallo(); }

void EjecutarFTP(const QString& parametros, bool& fallo) {
    escritos().clear();
    // The flag starts as failed; only the command-file path can clear it, and a blank call leaves
    // it set.
    fallo = true;
    textos().clear();
    motivoFallo() = MotivoTransferencia();
    gFTPEnNotificacion = false;
    // Blank parameters open the interactive window, in which progress goes to FrmMsg.
    if (Trim(parametros).isEmpty()) {
        ui::ShowWindow(VentanaFTP());
        return;
    }
    gFTPEnNotificacion = true;
    Ejecucion(parametros, fallo).correr();
}

}  // namespace kv::ftp
