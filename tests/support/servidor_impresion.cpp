/*
 * Scope guards that run print tests against CUPS. ServicioImpresionCaido points CUPS_SERVER at a
 * loopback port where either nobody listens or a listener never accepts, so requests fail or hang;
 * it restores the variable when it goes. ServidorImpresion takes a per-user file lock, then, as
 * root, starts a private cupsd from a temporary folder and adds cups-pdf queues with lpadmin.
 * After that it exports the server's address and lists jobs from its page log, each matched with
 * its PDF file. When start-up fails, disponible_ stays false and motivo_ says why. After every
 * CUPS_SERVER change, releerServidorCups runs so libcups picks up the new value.
 */
#include "servidor_impresion.h"

#include "servidor_prueba.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

namespace {

// libcups keeps the server it first used: it is told to read CUPS_SERVER again.
void releerServidorCups() {
    // When libcups can't be loaded, there is no cached server to reset.
    void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!h) return;
    using Fn = void (*)(const char*);
    // cupsSetServer with a null name makes libcups drop its chosen server and take the default
    // again.
    if (auto f = reinterpret_cast<Fn>(dlsym(h, "cupsSetServer"))) f(nullptr);
}

bool escribir(const QString& ruta, const QString& texto) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A partial write counts as failure, since the count is compared with the full UTF-8 size.
    return f.write(texto.toUtf8()) == texto.toUtf8().size();
}

bool atiende(int puerto) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(puerto));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

QString carpetaPdf() {
    const passwd* pw = getpwuid(geteuid());
    // The home folder comes from the password entry of the effective user, or from HOME when there
    // is no entry.
    return QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData()) + QStringLiteral("/PDF");
}

}  // namespace

ServicioImpresionCaido::ServicioImpresionCaido(Modo modo) {
    habiaServidor_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    servidorAntes_ = qgetenv("CUPS_SERVER");
    int puerto = 0;
    if (modo == Modo::Colgado) {
        // Connections complete in the system's queue of the listener, which
        // is never accepted from: requests are taken and never answered.
        escucha_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        // The zeroed port lets the kernel choose one, which getsockname reads back; any failed
        // step leaves puerto at 0.
        if (escucha_ >= 0 && bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            listen(escucha_, 128) == 0 && getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
            puerto = ntohs(a.sin_port);
    } else {
        // A port that was free a moment ago: nobody listens there.
        puerto = PuertoLibre();
    }
    // A port of 0 (socket setup failed) falls back to port 9.
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(puerto > 0 ? puerto : 9));
    releerServidorCups();
}

ServicioImpresionCaido::~ServicioImpresionCaido() {
    if (habiaServidor_) qputenv("CUPS_SERVER", servidorAntes_);
    else qunsetenv("CUPS_SERVER");
    releerServidorCups();
    // The listener stays open until here, so connections hang for the whole scope.
    if (escucha_ >= 0) close(escucha_);
}

// Unlike PdfPages, this gives -1 on a timeout, a nonzero exit or output with no "Pages:" line;
// "Pages:   12" gives 12.
int PaginasPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return -1;
    auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

ServidorImpresion::ServidorImpresion(const std::vector<Cola>& colas) {
    // Every scheduler's cups-pdf writes into the one ~/PDF and numbers its
    // jobs from 1, so a file is known by its job only while one scheduler
    // runs: tests that print, in whatever process, take turns.
    const QByteArray cerrojo =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/kvtest-cups-pdf-%1.lock").arg(geteuid()));
    // The lock file is per effective user in the temporary folder, so only this user's test
    // processes share it.
    cerrojo_ = open(cerrojo.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (cerrojo_ >= 0)
        while (flock(cerrojo_, LOCK_EX) != 0 && errno == EINTR) {}
    habiaServidor_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    servidorAntes_ = qgetenv("CUPS_SERVER");
    // PDFs older than two seconds before construction are ignored by trabajos, so files left by
    // earlier runs are not matched.
    inicio_ = QDateTime::currentMSecsSinceEpoch() - 2000;
    disponible_ = arrancar(colas);
    // A cupsd that started but failed a later step is killed; the lock is still held until the
    // destructor.
    if (!disponible_ && cupsd_) {
        cupsd_->kill();
        cupsd_->waitForFinished(5000);
        cupsd_.reset();
    }
}

QString ServidorImpresion::direccion() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }

bool ServidorImpresion::arrancar(const std::vector<Cola>& colas) {
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
    if (cupsd.isEmpty() || lpadmin.isEmpty()) {
        motivo_ = QStringLiteral("cupsd o lpadmin no están instalados (paquete cups)");
        return false;
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFileInfo::exists(ppd)) {
        motivo_ = QStringLiteral("falta cups-pdf (paquete printer-driver-cups-pdf)");
        return false;
    }
    if (geteuid() != 0) {
        motivo_ = QStringLiteral(
            "la cola PDF (cups-pdf) sólo funciona como root: cups-pdf se niega a correr sin privilegios "
            "de root y cupsd sólo lo corre así cuando él mismo corre como root; esta cuenta no es root");
        return false;
    }
    const passwd* lp = getpwnam("lp");
    const group* grLp = getgrnam("lp");
    if (!lp || !grLp) {
        motivo_ = QStringLiteral("no existe el usuario lp que cupsd necesita");
        return false;
    }
    if (!dir_.isValid()) {
        motivo_ = QStringLiteral("no se pudo crear la carpeta del planificador");
        return false;
    }
    const QString d = dir_.path();
    chmod(QFile::encodeName(d).constData(), 0755);  // the filters run as lp and read the queue's PPD here
    // cupsd runs as lp (set in cups-files.conf below), so it must own these working folders.
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) {
        const QString s = d + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(s);
        if (chown(QFile::encodeName(s).constData(), lp->pw_uid, grLp->gr_gid) != 0) {
            motivo_ = QStringLiteral("no se pudo dar la carpeta %1 al usuario lp").arg(s);
            return false;
        }
    }
    // A free port is picked just before cupsd is configured to listen on it.
    puerto_ = PuertoLibre();
    // Every path cupsd writes points inside the temporary folder.
    const QString archivos =
        QStringLiteral(
            "ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
            "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
            "DataDir /usr/share/cups\nServerBin /usr/lib/cups\nUser lp\nGroup lp\n")
            .arg(d);
    // The PageLogFormat line writes "queue id user copies title", which trabajos parses; the
    // policy allows every request without authentication.
    const QString conf =
        QStringLiteral(
            "Listen 127.0.0.1:%1\nDefaultAuthType None\nWebInterface No\nLogLevel warn\nBrowsing No\n"
            "PageLogFormat %p %j %u %C %{job-name}\n"
            "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
            .arg(puerto_);
    if (!escribir(d + QStringLiteral("/cups-files.conf"), archivos) ||
        !escribir(d + QStringLiteral("/cupsd.conf"), conf)) {
        motivo_ = QStringLiteral("no se pudo escribir la configuración del planificador");
        return false;
    }
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and can stop it.
    cupsd_->start(cupsd, {QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                          d + QStringLiteral("/cups-files.conf"), QStringLiteral("-f")});
    if (!cupsd_->waitForStarted(10000)) {
        motivo_ = QStringLiteral("cupsd no arrancó: %1").arg(cupsd_->errorString());
        return false;
    }
    // Wait until it listens.
    bool escucha = false;
    // Up to 100 tries 100 ms apart, about ten seconds; the loop stops early if cupsd has exited.
    for (int i = 0; i < 100 && !escucha; ++i) {
        if (cupsd_->state() != QProcess::Running) break;
        escucha = atiende(puerto_);
        if (!escucha) QThread::msleep(100);
    }
    if (!escucha) {
        // The failure reason carries cupsd's merged output and its error log.
        motivo_ = QStringLiteral("cupsd no atiende en el puerto %1: %2 %3")
                      .arg(puerto_)
                      .arg(QString::fromLocal8Bit(cupsd_->readAll()))
                      .arg(QString::fromLocal8Bit([&] {
                          QFile f(d + QStringLiteral("/log/error_log"));
                          f.open(QIODevice::ReadOnly);
                          return f.readAll();
                      }()));
        return false;
    }
    for (const Cola& c : colas) {
        // -E enables the queue and makes it accept jobs; cups-pdf:/ is the device and ppd the
        // driver.
        QStringList args{QStringLiteral("-h"),
                         direccion(),
                         QStringLiteral("-p"),
                         c.nombre,
                         QStringLiteral("-E"),
                         QStringLiteral("-v"),
                         QStringLiteral("cups-pdf:/"),
                         QStringLiteral("-P"),
                         ppd,
                         QStringLiteral("-o"),
                         QStringLiteral("Label-default=2")};  // the job id in every file name
        if (!c.descripcion.isEmpty()) args << QStringLiteral("-D") << c.descripcion;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(lpadmin, args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            motivo_ =
                QStringLiteral("lpadmin no agregó la cola %1: %2").arg(c.nombre, QString::fromLocal8Bit(p.readAll()));
            return false;
        }
    }
    // CUPS_SERVER points here only once every queue exists.
    qputenv("CUPS_SERVER", direccion().toLatin1());
    releerServidorCups();
    return true;
}

// Polls until at least cuantos jobs are listed and each has a finished PDF, or until esperaMs has
// passed, rereading the whole page log on each pass. For example, with cuantos 2 and one log line,
// the pass is incomplete and sleeps 200 ms.
std::vector<ServidorImpresion::Trabajo> ServidorImpresion::trabajos(int cuantos, int esperaMs) const {
    std::vector<Trabajo> r;
    if (!disponible_) return r;
    const qint64 hasta = QDateTime::currentMSecsSinceEpoch() + esperaMs;
    for (;;) {
        r.clear();
        QFile f(dir_.path() + QStringLiteral("/log/page_log"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // "queue id user copies job-name"
                const QStringList p = l.split(QLatin1Char(' '));
                // Short lines are skipped; the title may hold spaces, so every field after the
                // fourth is joined back.
                if (p.size() < 4) continue;
                Trabajo t;
                t.cola = p[0];
                t.id = p[1].toInt();
                t.usuario = p[2];
                t.copias = p[3].toInt();
                t.titulo = p.mid(4).join(QLatin1Char(' '));
                r.push_back(t);
            }
        }
        std::sort(r.begin(), r.end(), [](const Trabajo& a, const Trabajo& b) { return a.id < b.id; });
        // The file of each job: cups-pdf names it after the title, ending in
        // "-job_<id>.pdf". Ghostscript writes it in place, so it is whole only
        // once the scheduler no longer lists the job as active (the page log
        // has its line before that).
        bool completos = int(r.size()) >= cuantos;
        // lpstat is asked only when waiting for jobs; trabajos(0, 0) makes one pass without it.
        const std::vector<int> activos = cuantos > 0 ? pendientes(QString()) : std::vector<int>{};
        const QFileInfoList archivos = QDir(carpetaPdf()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        for (Trabajo& t : r) {
            if (std::find(activos.begin(), activos.end(), t.id) != activos.end()) {
                completos = false;
                continue;
            }
            const QString fin = QStringLiteral("-job_%1.pdf").arg(t.id);
            // A file counts only when it ends in "-job_<id>.pdf", is not older than inicio_ and is
            // not empty; when several match, the last one listed wins.
            for (const QFileInfo& a : archivos)
                if (a.fileName().endsWith(fin) && a.lastModified().toMSecsSinceEpoch() >= inicio_ && a.size() > 0)
                    t.pdf = a.absoluteFilePath();
            completos = completos && !t.pdf.isEmpty();
        }
        // On timeout the partial list is returned, and jobs without a file keep an empty pdf.
        if (completos || QDateTime::currentMSecsSinceEpoch() > hasta) return r;
        QThread::msleep(200);
    }
}

// argumentos is taken by value, so putting "-h <address>" in front leaves the caller's list
// unchanged; a timeout, crash or nonzero exit stores the tool's output in motivo_.
bool ServidorImpresion::administrar(const char* herramienta, QStringList argumentos) {
    const QString programa = QStandardPaths::findExecutable(QString::fromLatin1(herramienta),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (programa.isEmpty()) {
        motivo_ = QStringLiteral("no está %1 (paquete cups-client)").arg(QString::fromLatin1(herramienta));
        return false;
    }
    argumentos.prepend(direccion());
    argumentos.prepend(QStringLiteral("-h"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        motivo_ =
            QStringLiteral("%1 falló: %2").arg(QString::fromLatin1(herramienta), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool ServidorImpresion::rechazar(const QString& cola, const QString& motivo) {
    return administrar("cupsreject", {QStringLiteral("-r"), motivo, cola});
}

bool ServidorImpresion::detener(const QString& cola, const QString& motivo) {
    return administrar("cupsdisable", {QStringLiteral("-r"), motivo, cola});
}

bool ServidorImpresion::reanudar(const QString& cola) {
    // The queue is made to accept first and then enabled; if accepting fails, && skips enabling.
    return administrar("cupsaccept", {cola}) && administrar("cupsenable", {cola});
}

// lpstat -o lists jobs not yet finished, from every queue when cola is empty; a timeout gives an
// empty list.
std::vector<int> ServidorImpresion::pendientes(const QString& cola) const {
    std::vector<int> ids;
    QProcess p;
    QStringList argumentos{QStringLiteral("-h"), direccion(), QStringLiteral("-o")};
    if (!cola.isEmpty()) argumentos << cola;
    p.start(QStringLiteral("lpstat"), argumentos);
    if (!p.waitForFinished(20000)) return ids;
    // "<queue>-<id> <user> <size> <date>", one job a line.
    for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trabajo = l.section(QLatin1Char(' '), 0, 0);
        // The last dash splits "PDF-12" into queue "PDF" and id 12, so queue names that contain
        // dashes still parse.
        const qsizetype guion = trabajo.lastIndexOf(QLatin1Char('-'));
        if (guion > 0 && (cola.isEmpty() || trabajo.left(guion) == cola)) ids.push_back(trabajo.mid(guion + 1).toInt());
    }
    return ids;
}

ServidorImpresion::~ServidorImpresion() {
    // One pass with no wait finds this run's files, and they are deleted before cupsd stops.
    for (const Trabajo& t : trabajos(0, 0))
        if (!t.pdf.isEmpty()) QFile::remove(t.pdf);
    if (cupsd_) {
        // cupsd gets ten seconds to end after terminate before it is killed.
        cupsd_->terminate();
        if (!cupsd_->waitForFinished(10000)) {
            cupsd_->kill();
            cupsd_->waitForFinished(5000);
        }
    }
    if (habiaServidor_) qputenv("CUPS_SERVER", servidorAntes_);
    else qunsetenv("CUPS_SERVER");
    releerServidorCups();
    // Closing the descriptor releases the flock.
    if (cerrojo_ >= 0) close(cerrojo_);  // the next test's turn
}

}  // namespace kvtest
