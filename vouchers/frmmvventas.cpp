/*
 * Owns the kitchen printer's serial port behind a single FrmMvVentas made on first use.
 * frmMvVentas builds it from the testing factory when one is set, else from a plain QSerialPort.
 * Each ticket calls AbrirPuerto, Escribir and CerrarPuerto in that order. Failures are thrown as
 * VbError carrying the port name and Qt's error text, and bytes coming back from the printer are
 * read and discarded.
 */
#include "frmmvventas.h"

#include <QSerialPort>
#include <termios.h>

namespace kv {

namespace {
std::function<std::unique_ptr<QSerialPort>()>& fabrica() {
    static std::function<std::unique_ptr<QSerialPort>()> f;
    return f;
}

FrmMvVentas*& instancia() {
    static FrmMvVentas* v = nullptr;
    return v;
}

// Time for one piece to leave at 9600 baud (10 bits a byte), with room to spare.
int esperaMs(qint64 bytes) { return int(2000 + bytes * 10 * 1000 / 9600); }

VbError errorPuerto(long numero, const QString& que, const QSerialPort& p) {
    return VbError(numero, que + QStringLiteral(" ") + p.portName() + QStringLiteral(": ") + p.errorString(),
                   QStringLiteral("FrmMvVentas"));
}
}  // namespace

FrmMvVentas::FrmMvVentas(std::unique_ptr<QSerialPort> puerto, QWidget* parent)
    : QWidget(parent), puerto_(std::move(puerto)) {
    setObjectName(QStringLiteral("FrmMvVentas"));
    puerto_->setObjectName(QStringLiteral("MSComm1"));
    connect(puerto_.get(), &QSerialPort::readyRead, this, &FrmMvVentas::MSComm1_OnComm);
}

FrmMvVentas::~FrmMvVentas() { CerrarPuerto(); }

void FrmMvVentas::AbrirPuerto(const QString& dispositivo) {
    QSerialPort& p = *puerto_;
    // An open port is closed first, so the new name and settings take effect.
    if (p.isOpen()) p.close();
    p.setPortName(dispositivo);
    p.setBaudRate(QSerialPort::Baud9600);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    if (!p.open(QIODevice::ReadWrite)) throw errorPuerto(8002, QStringLiteral("No se pudo abrir el puerto"), p);
}

void FrmMvVentas::Escribir(const QByteArray& pieza) {
    QSerialPort& p = *puerto_;
    if (!p.isOpen()) throw VbError(8012, QStringLiteral("El puerto no está abierto"), QStringLiteral("FrmMvVentas"));
    bool ok = p.write(pieza) == pieza.size();
    while (ok && p.bytesToWrite() > 0) ok = p.waitForBytesWritten(esperaMs(p.bytesToWrite()));
    if (!ok) {
        // What did not leave is dropped: a repeated piece is written whole once more.
        VbError e = errorPuerto(8015, QStringLiteral("No se pudo escribir en el puerto"), p);
        if (p.isOpen()) p.clear(QSerialPort::Output);
        throw e;
    }
}

void FrmMvVentas::CerrarPuerto() {
    QSerialPort& p = *puerto_;
    if (!p.isOpen()) return;
    if (p.bytesToWrite() > 0) p.waitForBytesWritten(esperaMs(p.bytesToWrite()));
    // tcdrain waits until the system has sent the bytes down the line, so closing doesn't cut off
    // the end of the ticket.
    if (p.handle() >= 0) ::tcdrain(p.handle());
    p.close();
}

bool FrmMvVentas::PuertoAbierto() const { return puerto_->isOpen(); }

void FrmMvVentas::AgregoRegargo(Moneda& /*cualquierimporte*/) {}

void FrmMvVentas::AnulacionCompleta(QString& /*TC*/, QString& /*Sucursal*/, QString& /*Numero*/, QString& /*Letra*/) {}

// Reading everything throws the printer's replies away, so the input buffer doesn't grow.
void FrmMvVentas::MSComm1_OnComm() { puerto_->readAll(); }

FrmMvVentas& frmMvVentas() {
    FrmMvVentas*& v = instancia();
    if (!v) {
        std::unique_ptr<QSerialPort> puerto = fabrica() ? fabrica()() : std::make_unique<QSerialPort>();
        if (!puerto)
            throw VbError(429, QStringLiteral("No se pudo crear el puerto serie"), QStringLiteral("FrmMvVentas"));
        v = new FrmMvVentas(std::move(puerto));
    }
    return *v;
}

namespace comandera::testing {
void FijarFabricaPuerto(std::function<std::unique_ptr<QSerialPort>()> f) {
    fabrica() = std::move(f);
    // The current instance is deleted, so the next frmMvVentas call builds one from the new
    // factory.
    delete instancia();
    instancia() = nullptr;
}
}  // namespace comandera::testing

}  // namespace kv
