// The sales window's holder of the kitchen printer's serial port. Nothing
// shows it: it is created on first use and kept for the rest of the run,
// and only carries the port (line fixed at 9600 baud, no parity, 8 data
// bits, one stop bit, no handshaking).
#pragma once

#include "outside/vb/vb.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QSerialPort;

namespace kv {

class FrmMvVentas : public QWidget {
    Q_OBJECT
public:
    explicit FrmMvVentas(std::unique_ptr<QSerialPort> puerto, QWidget* parent = nullptr);
    ~FrmMvVentas() override;

    QSerialPort& MSComm1() { return *puerto_; }

    // Opens the port on a device (a path such as /dev/ttyS0) with the line
    // settings; raises a run-time error with the reason when it can't.
    void AbrirPuerto(const QString& dispositivo);
    // Writes one piece and waits until the device took it; raises a
    // run-time error when it can't (the port is left open).
    void Escribir(const QByteArray& pieza);
    // Waits until the output has left, then closes the port (harmless when closed).
    void CerrarPuerto();
    bool PuertoAbierto() const;

    // Kept for the callers of the sales window; they do nothing.
    void AgregoRegargo(Moneda& cualquierimporte);
    void AnulacionCompleta(QString& TC, QString& Sucursal, QString& Numero, QString& Letra);

private:
    // What the printer sends back is read and discarded.
    void MSComm1_OnComm();

    std::unique_ptr<QSerialPort> puerto_;
};

// The holder, created on first use. When the serial port can't be made the
// run-time error 429 is raised and a later call tries again.
FrmMvVentas& frmMvVentas();

namespace comandera::testing {
// Replaces how the serial port is made (nullptr: it can't be); an empty
// function puts the real one back. Either way the holder is made anew.
void FijarFabricaPuerto(std::function<std::unique_ptr<QSerialPort>()> fabrica);
}  // namespace comandera::testing

}  // namespace kv
