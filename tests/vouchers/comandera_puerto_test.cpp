// The kitchen printer's serial port against a pseudo-terminal.
#include "fixtures.h"
#include "imprimir.h"
#include "pseudoterminal.h"
#include "vouchers/frmmvventas.h"

#include <QFile>
#include <QSerialPort>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kv;

namespace {

class PuertoComanderaTest : public ::testing::Test {
protected:
    // An empty factory puts back the default port maker, as the last test shows by making the form
    // again after it, so each test starts and ends with the default whatever the previous one set.
    void SetUp() override { comandera::testing::FijarFabricaPuerto({}); }
    void TearDown() override { comandera::testing::FijarFabricaPuerto({}); }
    kvtest::PseudoTerminal pty;
};

TEST_F(PuertoComanderaTest, PiecesArriveAsWrittenOnTheLineSettings) {
    ASSERT_TRUE(pty.valido());
    FrmMvVentas& f = frmMvVentas();
    // The same form comes back on every call, so its port state carries from one test to the next;
    // that is why tests close the port they open.
    EXPECT_EQ(&f, &frmMvVentas());  // made once, kept
    f.AbrirPuerto(pty.esclavo());
    EXPECT_TRUE(f.PuertoAbierto());
    // Opening sets fixed line settings: 9600 baud, 8 data bits, no parity, one stop bit.
    EXPECT_EQ(f.MSComm1().baudRate(), 9600);
    EXPECT_EQ(f.MSComm1().dataBits(), QSerialPort::Data8);
    EXPECT_EQ(f.MSComm1().parity(), QSerialPort::NoParity);
    EXPECT_EQ(f.MSComm1().stopBits(), QSerialPort::OneStop);
    // Every byte value passes unchanged: no LF to CR LF, no flow characters.
    QByteArray todos;
    // i runs from 0 to 255, so the block holds NUL, LF (0x0A) and every byte above 0x7F as well.
    for (int i = 0; i < 256; ++i) todos.append(char(i));
    const QByteArray prefijo("\x1B\x21\x20\x0D\x1B\x61\x01", 7);
    f.Escribir(prefijo);
    f.Escribir(todos);
    f.Escribir(QByteArray(5000, 'x'));  // more than a pipe's worth at once
    f.CerrarPuerto();
    EXPECT_FALSE(f.PuertoAbierto());
    // Read from the other side after the close, the three writes must arrive in order with nothing
    // added, dropped or changed.
    EXPECT_EQ(pty.Leer(), prefijo + todos + QByteArray(5000, 'x'));
}

TEST_F(PuertoComanderaTest, WhatThePrinterSendsIsDiscarded) {
    FrmMvVentas& f = frmMvVentas();
    f.AbrirPuerto(pty.esclavo());
    pty.Escribir("\x10\x04\x01 status");
    // waitForReadyRead reports that the printer's bytes reached the port, yet none are left to
    // read: incoming data is thrown away.
    EXPECT_TRUE(f.MSComm1().waitForReadyRead(2000));
    EXPECT_EQ(f.MSComm1().bytesAvailable(), 0);
    f.CerrarPuerto();
}

TEST_F(PuertoComanderaTest, MissingDeviceAndNoPermissionRaise) {
    FrmMvVentas& f = frmMvVentas();
    try {
        f.AbrirPuerto(QStringLiteral("/dev/no-such-kitchen-printer"));
        FAIL() << "opened a missing device";
    } catch (const VbError& e) { EXPECT_EQ(e.number(), 8002); }
    EXPECT_EQ(f.MSComm1().error(), QSerialPort::DeviceNotFoundError);
    // Mode 0 on the slave device denies opening it; SinPasarPermisos is kept only around the open
    // that must fail.
    ASSERT_EQ(::chmod(QFile::encodeName(pty.esclavo()).constData(), 0), 0);
    {
        kvtest::SinPasarPermisos sinPermisos;
        EXPECT_THROW(f.AbrirPuerto(pty.esclavo()), VbError);
    }
    EXPECT_EQ(f.MSComm1().error(), QSerialPort::PermissionError);
    EXPECT_FALSE(f.PuertoAbierto());
    // The port stays closed after the failed open, so a write raises instead of sending.
    EXPECT_THROW(f.Escribir("x"), VbError);
}

TEST_F(PuertoComanderaTest, PrinterThatWentAwayRaisesOnWrite) {
    FrmMvVentas& f = frmMvVentas();
    f.AbrirPuerto(pty.esclavo());
    // Closing the master leaves the slave with no reader, so the 64-byte write below fails with
    // 8015.
    pty.CerrarMaestro();
    try {
        f.Escribir(QByteArray(64, 'x'));
        FAIL() << "wrote to a printer that went away";
    } catch (const VbError& e) { EXPECT_EQ(e.number(), 8015); }
    EXPECT_EQ(f.MSComm1().bytesToWrite(), 0);  // nothing left to go out twice
    f.CerrarPuerto();
    EXPECT_FALSE(f.PuertoAbierto());
}

TEST_F(PuertoComanderaTest, NoSerialPortRaises429UntilOneCanBeMade) {
    // A factory that yields a null port makes creating the form raise 429; nothing is kept, so the
    // form is built once the default factory is back.
    comandera::testing::FijarFabricaPuerto([] { return std::unique_ptr<QSerialPort>(); });
    try {
        frmMvVentas();
        FAIL() << "made without a port";
    } catch (const VbError& e) { EXPECT_EQ(e.number(), 429); }
    comandera::testing::FijarFabricaPuerto({});
    EXPECT_NO_THROW(frmMvVentas());
}

}  // namespace
