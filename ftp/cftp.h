// The FTP client: one server connection, logged in once and reused for
// every operation, addressed by absolute paths from the current remote
// directory that the client keeps. Failures of the FTP side are reported by
// the results and a readable error text, never by raising.
#pragma once

#include "cdirlist.h"
#include "outside/motivo_transferencia.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

typedef void CURL;
typedef void CURLM;

namespace kv::ftp {

class cFTP : public QObject {
    Q_OBJECT
public:
    explicit cFTP(QObject* parent = nullptr);
    ~cFTP() override;

    // Proxy name and bypass list, used from the next operation on.
    QVariant pProxyName;
    QVariant pProxyPass;

    // The last listing (an empty list when none was made).
    const cDirList& Directory() const { return dir_; }
    QString GetLastErrorMessage() const { return lastError_; }
    // The last failure told in Spanish for the operator (the server's reply
    // quoted only when it refused), with the transfer library's words for the
    // error log (outside/motivo_transferencia.h).
    const MotivoTransferencia& UltimoMotivo() const { return motivo_; }
    // The server's last reply line ("226 Transfer complete.").
    QString GetLastServerReply() const { return lastReply_; }
    bool Conectado() const { return conectado_; }
    // True while a transfer (or any other operation) runs.
    bool Ocupado() const { return ocupado_; }

    void CloseConnection();
    // Logs in. The port is a number 1..65535 given as text; any other text
    // raises error 13 (not a number) or 6 (out of range).
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                        const QString& sPort = QStringLiteral("21"));

    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    // Transfers with progress (FileTransferProgress) that keep the window
    // alive; both trim their arguments in place.
    bool FTPUploadFile(QString& sLocal, QString& sRemote);
    bool FTPDownloadFile(QString& sLocal, QString& sRemote);

    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);

    // The current remote directory (absolute).
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString& sDir);
    // Creates a remote path level by level and ends in it.
    void FtpCreaArbolDirectorios(const QString& sDir);
    // Size in bytes; -1 when the file does not exist, -2 on any other failure.
    int64_t GetFTPFileSize(const QString& sFile);
    // Lists the current remote directory (names matching the filter, "*.*"
    // for all). Null when nothing matches (no error text) or on failure.
    // A name listed twice (also differing in case) raises error 457.
    const cDirList* GetDirectoryListing(const QString& sFilter = QStringLiteral("*.*"));

    void SetTransferASCII() { ascii_ = true; }
    void SetTransferBinary() { ascii_ = false; }
    void SetModeActive() { pasivo_ = false; }
    void SetModePassive() { pasivo_ = true; }
    bool TransferenciaASCII() const { return ascii_; }
    bool ModoPasivo() const { return pasivo_; }
    // Uploads that never take the place of anything on the server (false,
    // the default: a file of the same name is replaced). A name already taken
    // there (a file, a folder, or another upload claiming it at that moment)
    // is written with "_2", "_3", ... before its extension. The claim is a
    // folder "<name>.kvreserva" beside it, made by MKD (which fails when the
    // name exists), held while the name is proven free and the uploaded copy
    // is renamed to it, then removed; one left by an upload that broke off
    // keeps its name taken. A name is free only when a folder of that name
    // could be made (and is removed at once): no other answer (SIZE or CWD
    // refused, as to an account that may not list) is taken for proof.
    // The account needs the rights to make and remove folders: a refused
    // claim is another upload's only when a folder of a name of its own
    // ("<name>.<random>.kvprueba") can be made and removed; else the upload
    // fails with a reason that names the right, as it does when the server
    // refuses the rename. A reply that says the disk or the quota is full
    // is told as the full server, never as a missing right.
    void SetSubidaSinReemplazar(bool sinReemplazar) { sinReemplazar_ = sinReemplazar; }
    bool SubidaSinReemplazar() const { return sinReemplazar_; }
    // The name (without folder) under which the last upload that succeeded
    // wrote its file.
    QString UltimoArchivoSubido() const { return ultimoSubido_; }

    // The absolute path of a remote name seen from the current directory.
    QString RutaAbsoluta(const QString& nombre) const;

signals:
    // Bytes moved so far and the total.
    void FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);

private:
    struct Peticion;
    struct Guardia;
    friend struct Guardia;

    int ejecutar(Peticion& p);
    int conVentanaViva(Peticion& p);
    static int realizar(CURL* c, CURLM* m);
    void prepararHandle();
    QString url(const QString& rutaAbsoluta, bool esDirectorio) const;
    bool ocupadoOError(const QString& etiqueta);
    bool conectadoOError(const QString& etiqueta);
    void ReportFTPError(long codigo, const QString& etiqueta, const QString& mensaje);
    void reportarCurl(int codigo, const QString& etiqueta);
    // The text with the password, when one of 3 characters or more is set, as "****".
    QString sinClave(QString texto) const;
    bool comando(const QStringList& comandos, const QString& etiqueta);
    bool subir(const QString& local, const QString& remoto, bool conProgreso, const QString& etiqueta);
    bool bajar(const QString& local, const QString& remoto, bool conProgreso, int64_t total, const QString& etiqueta);
    int respuestaCodigo() const;
    void conProgresoDe(Peticion& p, int64_t total, int64_t adelanto);
    bool ponerEnNombreLibre(const QString& parcial, const QString& destino, QString& escrito, const QString& etiqueta);

    static size_t alRecibirCabecera(char* buf, size_t size, size_t n, void* peticion);

    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    char errbuf_[256] = {};
    QString servidor_, usuario_, clave_;
    int puerto_ = 21;
    bool conectado_ = false;
    bool ocupado_ = false;
    bool ascii_ = true;
    bool pasivo_ = false;
    int mlsd_ = -1;  // -1 not known, 0 not offered, 1 offered
    QString cwd_ = QStringLiteral("/");
    QString lastError_;
    MotivoTransferencia motivo_;
    QString lastReply_;
    QString pwdRespuesta_;
    cDirList dir_;
    bool sinReemplazar_ = false;
    QString ultimoSubido_;
};

}  // namespace kv::ftp
