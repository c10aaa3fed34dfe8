// A pseudo-terminal pair standing for a serial printer: the program opens
// the slave side by its path, the test reads what arrives on the master.
#pragma once

#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtest {

class PseudoTerminal {
public:
    PseudoTerminal() {
        char nombre[256] = {0};
        if (::openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) == 0) {
            esclavoRuta_ = QString::fromLocal8Bit(nombre);
            ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal() {
        if (maestro_ >= 0) ::close(maestro_);
        if (esclavo_ >= 0) ::close(esclavo_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valido() const { return maestro_ >= 0; }
    // The slave's path (/dev/pts/N). The test keeps the slave open itself,
    // so what was written stays readable after the program closes it.
    const QString& esclavo() const { return esclavoRuta_; }

    // Bytes the printer sends back.
    void Escribir(const QByteArray& datos) { (void)!::write(maestro_, datos.constData(), size_t(datos.size())); }

    // The printer goes away: the slave's writes fail from now on.
    void CerrarMaestro() {
        ::close(maestro_);
        maestro_ = -1;
    }

    // What arrived, until nothing more comes for a while.
    QByteArray Leer(int silencioMs = 300) {
        QByteArray datos;
        char buf[4096];
        for (;;) {
            pollfd pf{maestro_, POLLIN, 0};
            if (::poll(&pf, 1, silencioMs) <= 0) break;
            ssize_t n = ::read(maestro_, buf, sizeof buf);
            if (n <= 0) break;
            datos.append(buf, n);
        }
        return datos;
    }

private:
    int maestro_ = -1, esclavo_ = -1;
    QString esclavoRuta_;
};

// Takes away, for the scope, the calling thread's power to pass over file
// permissions (a root process has it), so that a file without permission
// bits is refused as it is to any user.
class SinPasarPermisos {
public:
    SinPasarPermisos() {
        hdr_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &hdr_, datos_) != 0) return;
        guardado_[0] = datos_[0];
        guardado_[1] = datos_[1];
        datos_[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        activo_ = ::syscall(SYS_capset, &hdr_, datos_) == 0;
    }
    ~SinPasarPermisos() {
        if (activo_) ::syscall(SYS_capset, &hdr_, guardado_);
    }

private:
    __user_cap_header_struct hdr_{};
    __user_cap_data_struct datos_[2]{}, guardado_[2]{};
    bool activo_ = false;
};

}  // namespace kvtest
