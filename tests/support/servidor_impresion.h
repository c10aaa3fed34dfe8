// A private print scheduler (Debian's cupsd) on a free loopback port with
// PDF queues (cups-pdf) for the printing tests: programs of the test reach
// it through CUPS_SERVER; the jobs it finishes are read back from its page
// log, each with the PDF file that cups-pdf wrote (in the PDF folder of the
// job's user, ~/PDF; the files of the scheduler's jobs are removed when it
// stops). Schedulers of tests running side by side take turns, since they
// share that folder and number their jobs alike.
//
// It runs only as root: cups-pdf refuses to run without root privileges and
// cupsd runs such a backend only when it runs as root itself. Where it can't
// run, disponible() is false and motivo() says why (tests skip with it).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace kvtest {

class ServidorImpresion {
public:
    struct Cola {
        QString nombre;       // queue name
        QString descripcion;  // the queue's description (printer-info)
    };
    struct Trabajo {
        QString cola;
        int id = 0;
        QString usuario;
        int copias = 1;
        QString titulo;  // job name
        QString pdf;     // the file written (empty when none was found)
    };

    explicit ServidorImpresion(const std::vector<Cola>& colas);
    ~ServidorImpresion();

    bool disponible() const { return disponible_; }
    QString motivo() const { return motivo_; }
    QString direccion() const;  // 127.0.0.1:<port>

    // The jobs finished so far, in the order they were sent (by id); waits
    // up to the time given for at least `cuantos` of them and their files.
    // The files cups-pdf writes hold the pages once per copy; their text is
    // not kept (its filters redraw the fonts), count pages instead.
    std::vector<Trabajo> trabajos(int cuantos = 0, int esperaMs = 30000) const;

    // A queue set as its administrator does, with the reason given: one that
    // rejects jobs (cupsreject), one stopped that holds them (cupsdisable),
    // and back to accepting and printing (cupsaccept, cupsenable). False
    // when the tool failed (motivo() says why).
    bool rechazar(const QString& cola, const QString& motivo);
    bool detener(const QString& cola, const QString& motivo);
    bool reanudar(const QString& cola);
    // The ids of the jobs of a queue (of every queue when empty) not finished
    // yet (lpstat -o).
    std::vector<int> pendientes(const QString& cola) const;

private:
    bool arrancar(const std::vector<Cola>& colas);
    bool administrar(const char* herramienta, QStringList argumentos);
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> cupsd_;
    int puerto_ = 0;
    bool disponible_ = false;
    QString motivo_;
    QByteArray servidorAntes_;
    bool habiaServidor_ = false;
    qint64 inicio_ = 0;  // ms since epoch, for the files of its jobs
    int cerrojo_ = -1;   // held while it runs: one scheduler writes ~/PDF at a time
};

// For its scope the print system's scheduler does not answer: programs of
// the test are pointed (CUPS_SERVER) at a loopback port where nothing
// listens, as when the scheduler is stopped (Parado), or where a listener
// takes connections and never replies, as a hung scheduler or a network
// that swallows replies does (Colgado). Needs no root.
class ServicioImpresionCaido {
public:
    enum class Modo { Parado, Colgado };
    explicit ServicioImpresionCaido(Modo modo = Modo::Parado);
    ~ServicioImpresionCaido();
    ServicioImpresionCaido(const ServicioImpresionCaido&) = delete;
    ServicioImpresionCaido& operator=(const ServicioImpresionCaido&) = delete;

private:
    QByteArray servidorAntes_;
    bool habiaServidor_ = false;
    int escucha_ = -1;  // the listener that never replies
};

// The number of pages of a PDF file (pdfinfo), -1 when unreadable.
int PaginasPdf(const QString& pdf);

}  // namespace kvtest
