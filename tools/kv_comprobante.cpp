// Prints one voucher of the family to a PDF file, or mails it as the
// automatic mailing does, from the command line. It is also the worked
// example of how a program of the family reaches the voucher chain:
//
//   1. start-up: EnlazarSubsistemas() and IniciarConexion() with the family's
//      start-up parameter text (connections, start-up values, settings);
//   2. the print buffer: GeneraAuxiliarComprobantes() (vouchers/buffer.h) or,
//      for receipts and payment orders, GeneraAuxiliarRecibo_PagoCobranza()
//      (receipts/recibos.h), which also gives the report parameters; both as
//      the automatic mailing fills them through LlenarBufferDeComprobante()
//      (receipts/envio_comprobantes.h);
//   3. the print request: ImprimirComprobante() (vouchers/imprimir_cpte.h)
//      with the report driver pointed at a file (PrintFileName, PrintFileType
//      31 = PDF, destination DestinoArchivo);
//   2 and 3 inside ConReintentosDelBuffer() (vouchers/sello_buffer.h): when
//      another program of the same workstation and user fills the buffer
//      between them, the print is refused and both are made again; and
//      inside ReservaDelBuffer, which keeps the buffer from the fill to the
//      end of the print (another program's fill waits);
//   or, for 2 and 3 together with the sending: VerificaeMail()
//   (receipts/envio_comprobantes.h), which tries again the same way.
//
//   kv_comprobante [--carpeta <program folder>] "<parameters>" <TC> <id> --pdf <file>
//   kv_comprobante [--carpeta <program folder>] "<parameters>" <TC> <id> --mail [--cuenta <account>]
//
// <id> is the voucher id of 13 characters (point of sale 4, number 8,
// letter 1: 0001-00000101A is "000100000101A"; the dash is accepted). The
// program folder (databases, settings, forms) is by default the "app" folder
// beside the tool's own folder (a relative one is the working folder's). The
// mailing's account is the voucher's own: by default, and another is refused
// (nothing is sent); a voucher without an account goes to its rule's
// recipients only, and an account named for it is refused. Nobody watches
// the run: every message box is written to the standard error and answered
// with Abort or Cancel, and the exit code says whether the PDF was written
// (or the mail sent).
#include "app/enlaces.h"

#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "receipts/envio_comprobantes.h"
#include "startup/errores.h"
#include "startup/inicio.h"
#include "vouchers/imprimir_cpte.h"
#include "vouchers/sello_buffer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int Uso() {
    std::fputs(
        "uso: kv_comprobante [--carpeta <carpeta>] \"<parámetros>\" <TC> <IdComprobante> --pdf <archivo>\n"
        "     kv_comprobante [--carpeta <carpeta>] \"<parámetros>\" <TC> <IdComprobante> --mail [--cuenta <cuenta>]\n",
        stderr);
    return 2;
}

void Decir(const QString& texto) { std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData()); }

// What the run met that an operator would have been told.
int gAvisos = 0;

int Responder(const kv::ui::ShownBox& b) {
    ++gAvisos;
    // The same notice met again (a setting read many times from a database
    // without it) is told once.
    static QSet<QString> dichos;
    const QString aviso =
        (b.title.isEmpty() ? QStringLiteral("Aviso") : b.title) + QStringLiteral(": ") + b.prompt.simplified();
    if (!dichos.contains(aviso)) {
        dichos.insert(aviso);
        Decir(aviso);
    }
    switch (b.style & 7) {
    case kv::ui::vbOKCancel:
    case kv::ui::vbYesNoCancel:
    case kv::ui::vbRetryCancel: return kv::ui::vbCancel;
    case kv::ui::vbYesNo: return kv::ui::vbNo;
    case kv::ui::vbAbortRetryIgnore:
    case kv::ui::vbAbortIgnore: return kv::ui::vbAbort;
    default: return kv::ui::vbOK;
    }
}

// The last row of the sending log, to tell the rows this run writes.
long long UltimoEnvio() {
    kv::RecordsetPtr rs;
    kv::objConexion().AbrirRecordset(QStringLiteral("SELECT MAX(IdEmailMov) FROM v_ma_emailmov"), rs);
    return rs->Eof() ? 0 : rs->Field(0).toLongLong();
}

int ImprimirPdf(const QString& tc, const QString& id, const QString& archivo) {
    // The fill and the print, made again when the print is refused because
    // another program of the same workstation and user filled the buffer in
    // between (a few tries; the last refusal is told as any error).
    QString motivo;
    kv::vouchers::ConReintentosDelBuffer([&] {
        // Nobody watches: the buffer is kept from the fill to the end of the
        // print (no other program of the key fills it in between).
        kv::vouchers::ReservaDelBuffer reserva(kv::objConexion(), true);
        // The buffer as the automatic mailing fills it: the whole voucher, or why not.
        QStringList parametros{QString()};
        QString seleccion;
        motivo = kv::LlenarBufferDeComprobante(tc, id, QString(), parametros, true);
        if (!motivo.isEmpty()) return;
        // The PDF takes the file's place only when printed whole, and only
        // over a PDF of the program's own: another file is refused and kept.
        kv::ClsReporte& reporte = kv::objReporte();
        reporte.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        reporte.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        int16_t destino = kv::ClsReporte::DestinoArchivo;
        QStringList orden{QString()};
        bool contable = false;
        const QString tipoAsientos = kv::SeImprimeComoRecibo(tc) ? QString() : QStringLiteral("Todos");
        kv::vouchers::ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, parametros.mid(1), destino,
                                          false, QString(), tipoAsientos, contable, true);
        reserva.Terminar();
    });
    if (!motivo.isEmpty()) {
        // The fill tells nobody why it failed: told here, and logged.
        const QString texto = QStringLiteral("No se pudo preparar el comprobante %1 %2: ").arg(tc, id) + motivo;
        Decir(texto);
        kv::AnotarEnLog(kv::NombreEjecutable(), texto, 0);
        return 1;
    }
    if (gAvisos > 0 || QFileInfo(archivo).size() == 0) {
        Decir(QStringLiteral("No se imprimió el comprobante."));
        return 1;
    }
    std::printf("%s\n", QDir::toNativeSeparators(archivo).toLocal8Bit().constData());
    return 0;
}

int Enviar(const QString& tc, const QString& id, QString cuenta) {
    const long long antes = UltimoEnvio();
    bool porPantalla = false;
    kv::VerificaeMail(cuenta, tc, id, porPantalla);
    kv::RecordsetPtr rs;
    kv::objConexion().AbrirRecordset(
        QStringLiteral("SELECT Para, Status FROM v_ma_emailmov WHERE IdEmailMov > %1 ORDER BY IdEmailMov").arg(antes),
        rs);
    int enviados = 0, fallidos = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString estado = rs->Text(QStringLiteral("Status")).trimmed();
        const bool ok = estado == QLatin1String("OK");
        (ok ? enviados : fallidos)++;
        std::printf("%s: %s\n", rs->Text(QStringLiteral("Para")).toLocal8Bit().constData(),
                    estado.toLocal8Bit().constData());
    }
    if (enviados == 0 && fallidos == 0) Decir(QStringLiteral("No se envió el comprobante."));
    return enviados > 0 && fallidos == 0 && gAvisos == 0 ? 0 : 1;
}

// Runs the command's work under a last trap: what no step of the voucher
// chain took (memory that ran out between its steps) is told and logged as
// the chain's errors are, and the run fails.
int ConTrampa(const std::function<int()>& trabajo) {
    int codigo = 1;
    kv::RunStep([&] { codigo = trabajo(); }, kv::ManejaErrorEn(kv::NombreEjecutable(), kv::ui::vbOKOnly));
    return codigo;
}

}  // namespace

int main(int argc, char** argv) {
    // No display: the pages are still drawn, off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kv_comprobante"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));

    QStringList args = QApplication::arguments().mid(1);
    QString carpeta = QDir(QApplication::applicationDirPath() + QStringLiteral("/../app")).absolutePath();
    QString pdf, cuenta;
    bool mail = false;
    QStringList posicionales;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hayValor = i + 1 < args.size();
        // A relative folder is the working folder's, as an absolute one.
        if (a == QLatin1String("--carpeta") && hayValor) carpeta = QDir(args[++i]).absolutePath();
        else if (a == QLatin1String("--pdf") && hayValor) pdf = QFileInfo(args[++i]).absoluteFilePath();
        else if (a == QLatin1String("--cuenta") && hayValor) cuenta = args[++i];
        else if (a == QLatin1String("--mail")) mail = true;
        else if (a.startsWith(QLatin1String("--"))) return Uso();
        else posicionales << a;
    }
    if (posicionales.size() != 3 || mail == !pdf.isEmpty()) return Uso();
    const QString parametros = posicionales[0];
    const QString tc = posicionales[1].trimmed().toUpper();
    QString id = posicionales[2].trimmed().toUpper();
    id.remove(QLatin1Char('-'));
    if (tc.isEmpty() || tc.size() > 4 || id.size() != 13) {
        Decir(QStringLiteral("El tipo tiene hasta 4 letras y el comprobante 13 caracteres (0001-00000101A)."));
        return 2;
    }

    kv::SetCarpetaPrograma(carpeta);
    kv::EnlazarSubsistemas();
    kv::ui::SetUnattended(Responder, [](int) {
        Decir(QStringLiteral("No se pudo iniciar la conexión con la base de datos."));
        std::fflush(nullptr);
        std::_Exit(1);
    });
    return ConTrampa([&] {
        QString cadena;
        kv::IniciarConexion(false, parametros, cadena, 1);
        if (!kv::objConexion().Conectado()) {
            Decir(QStringLiteral("No se pudo iniciar la conexión con la base de datos."));
            return 1;
        }
        gAvisos = 0;  // what the start-up said is not the voucher's
        return mail ? Enviar(tc, id, cuenta) : ImprimirPdf(tc, id, pdf);
    });
}
