// Invoice 0001-00000101 A of the demo printed to factura.pdf in the working folder,
// then mailed by the mailing rule of its type to its account's contacts.
#include "app/enlaces.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "receipts/envio_comprobantes.h"
#include "startup/inicio.h"
#include "vouchers/buffer.h"
#include "vouchers/imprimir_cpte.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kv::EnlazarSubsistemas();
    const QString parametros = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    QString cadena;
    kv::IniciarConexion(false, parametros, cadena, 3);
    if (!kv::objConexion().Conectado()) return 1;

    // The print buffer of the voucher (the type comes back in its 4-character form, "FC  ").
    const QString tipo = QStringLiteral("FC");
    QString tc = tipo;
    const QString id = QStringLiteral("000100000101A");
    const kv::vouchers::ResumenBuffer lleno = kv::vouchers::GeneraAuxiliarComprobante(tc, id);
    if (lleno.comprobantes == 0) return 1;  // not found, or not filled whole (lleno.errores says why)

    // The print request, to a PDF file (31). The screen (destination -1, the type's printer settings)
    // shows its preview only while the program runs its event loop (app.exec()).
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("factura.pdf"));
    const QDateTime antes = QFileInfo(pdf).lastModified();  // a factura.pdf of an earlier run stays if this fails
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), pdf);
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    QStringList orden;
    QString seleccion;
    int16_t destino = kv::ClsReporte::DestinoArchivo;
    bool contable = false;
    kv::vouchers::ImprimirComprobante(tc, id, QStringLiteral("0"), QString(), orden, seleccion, {}, destino, false,
                                      QString(), QString(), contable, true);
    const QFileInfo hecho(pdf);
    if (hecho.size() == 0 || hecho.lastModified() == antes) return 1;  // not printed
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(pdf)));

    // The same voucher mailed by the active mailing rule of its type, to the contacts of its own
    // account (a blank account is the voucher's own). Every recipient leaves a row in v_ma_emailmov.
    QString cuenta;
    bool porPantalla = false;
    kv::VerificaeMail(cuenta, tipo, id, porPantalla);
    return 0;
}
