// A second program of the family for the print-buffer tests: it prints one
// voucher to PDF files again and again, in two calls as the README shows
// (the buffer fill as the mailing fills it, then the print request), or
// mails it by its rule, on the program folder's database, under the
// workstation and user of its environment.
//
//   rondas_buffer <program folder> "<parameters>" <TC> <id> <rounds> <PDF prefix> [--pausa] [--mail] [--hasta-fin]
//
// Each round writes one line: "<n> OK <pdf>" (the PDF was written), or
// "<n> FALLA <reason>". With --pausa it writes "<n> LLENO" after the fill
// and waits for a line on its standard input before it prints, as an
// operator's preview would. With --mail each round mails the voucher
// (VerificaeMail) and writes "<n> ENVIADO" or "<n> FALLA <reason>". With
// --hasta-fin the rounds go on until its standard input ends (at most
// <rounds>), so that it keeps printing while another program works.
#include "app/enlaces.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "receipts/envio_comprobantes.h"
#include "startup/inicio.h"
#include "vouchers/imprimir_cpte.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <string>

namespace {

QStringList gAvisos;

void Linea(const QString& texto) {
    std::printf("%s\n", texto.simplified().toUtf8().constData());
    std::fflush(stdout);
}

// Every box is answered by giving up: its way of leaving, by style.
int Responder(const kv::ui::ShownBox& b) {
    using namespace kv::ui;
    static const int kDejar[8] = {vbOK, vbCancel, vbAbort, vbCancel, vbNo, vbCancel, vbOK, vbAbort};
    gAvisos << b.prompt.simplified();
    return kDejar[b.style & 7];
}

QString Imprimir(const QString& tc, const QString& id, const QString& archivo, bool pausa, int ronda) {
    QStringList parametros{QString()};
    const QString motivo = kv::LlenarBufferDeComprobante(tc, id, QString(), parametros, true);
    if (!motivo.isEmpty()) return QStringLiteral("llenado: ") + motivo;
    if (pausa) {
        Linea(QStringLiteral("%1 LLENO").arg(ronda));
        std::string seguir;
        std::getline(std::cin, seguir);
    }
    kv::ClsReporte& reporte = kv::objReporte();
    reporte.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    reporte.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    int16_t destino = kv::ClsReporte::DestinoArchivo;
    QStringList orden{QString()};
    QString seleccion;
    bool contable = false;
    const QString tipoAsientos = kv::SeImprimeComoRecibo(tc) ? QString() : QStringLiteral("Todos");
    kv::vouchers::ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, parametros.mid(1), destino,
                                      false, QString(), tipoAsientos, contable, true);
    if (!gAvisos.isEmpty()) return QStringLiteral("impresión: ") + gAvisos.join(QStringLiteral(" / "));
    if (QFileInfo(archivo).size() == 0) return QStringLiteral("impresión: no se escribió el PDF");
    return QString();
}

// The mailing's own reason: the last row of the sending log.
QString Enviar(const QString& tc, const QString& id) {
    QString cuenta;
    bool porPantalla = false;
    kv::RecordsetPtr rs;
    kv::objConexion().AbrirRecordset(QStringLiteral("SELECT MAX(IdEmailMov) FROM v_ma_emailmov"), rs);
    const long long antes = rs->Eof() ? 0 : rs->Field(0).toLongLong();
    kv::VerificaeMail(cuenta, tc, id, porPantalla);
    kv::objConexion().AbrirRecordset(
        QStringLiteral("SELECT Status FROM v_ma_emailmov WHERE IdEmailMov > %1 ORDER BY IdEmailMov").arg(antes), rs);
    QStringList fallas;
    int enviados = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString estado = rs->Text(QStringLiteral("Status")).trimmed();
        if (estado == QLatin1String("OK")) ++enviados;
        else fallas << estado;
    }
    if (!fallas.isEmpty()) return fallas.join(QStringLiteral(" / "));
    if (enviados == 0) return QStringLiteral("no se envió");
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool pausa = args.removeAll(QStringLiteral("--pausa")) > 0;
    const bool mail = args.removeAll(QStringLiteral("--mail")) > 0;
    const bool hastaFin = args.removeAll(QStringLiteral("--hasta-fin")) > 0;
    if (args.size() != 6) return 2;
    kv::SetCarpetaPrograma(args[0]);
    kv::EnlazarSubsistemas();
    kv::ui::SetUnattended(Responder, [](int) { std::_Exit(3); });
    QString cadena;
    kv::IniciarConexion(false, args[1], cadena, 1);
    if (!kv::objConexion().Conectado()) return 3;
    const QString tc = args[2], id = args[3];
    const int rondas = args[4].toInt();
    // The standard input ended (or a line came): nothing waits there.
    const auto entradaTerminada = [] {
        pollfd entrada{0, POLLIN, 0};
        return poll(&entrada, 1, 0) > 0;
    };
    for (int n = 1; n <= rondas && !(hastaFin && entradaTerminada()); ++n) {
        gAvisos.clear();
        const QString archivo = args[5] + QString::number(n) + QStringLiteral(".pdf");
        const QString motivo = mail ? Enviar(tc, id) : Imprimir(tc, id, archivo, pausa, n);
        if (!motivo.isEmpty()) Linea(QStringLiteral("%1 FALLA %2").arg(n).arg(motivo));
        else if (mail) Linea(QStringLiteral("%1 ENVIADO").arg(n));
        else Linea(QStringLiteral("%1 OK %2").arg(n).arg(archivo));
    }
    return 0;
}
