#include "enlaces.h"

#include "lookup/lib_clscons3.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/widgets/aplicacion.h"
#include "receipts/envio_comprobantes.h"
#include "report_window/exportar.h"
#include "report_window/rp_quevandil.h"
#include "sending/frmenviar.h"
#include "startup/errores.h"
#include "startup/inicio.h"

#include <csignal>

namespace kv {

void EnlazarSubsistemas() {
    // A limit on the size of the files the program may write (ulimit -f) is
    // a write that fails, told with its reason like a full disk, not a
    // signal that ends the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // The start-up starts the lookup dispatcher on the main connection.
    gIniciarConsultas = IniciarConsultas;
    // The report window hands its exported file to the sending window, and
    // learns the PDF that the window's load made of it (none when the window
    // was busy with another caller, whose attachment it still holds).
    gEnviarArchivo = [](const QString& archivo, const QString& asunto) {
        FrmEnviar& enviar = frmEnviar();
        const bool ocupada = enviar.EnEspera();
        EnviarArchivo(archivo, asunto);
        return ocupada || enviar.archAdjunto == archivo ? QString() : enviar.archAdjunto;
    };
    // The report driver names its temporary files as the report window does,
    // each print a file of its own (copies within one second included).
    ClsReporte::ArchivoTemporal = ObtenerArchivoTemporalNuevo;
    // The sending window's automatic mailing and special mail live with the receipts.
    FrmEnviar::gVerificaeMail = VerificaeMail;
    FrmEnviar::gEnviarMailEspecial = EnviarMail_Especial;
    // A failed connection told to the operator goes to the error log too.
    ClsConexion::AnotarAviso = AnotarEnLog;
    // Every error or warning box goes to the error log too.
    ui::SetErrorLog(AnotarCaja);
}

void PrepararVentanas() {
    CargarTraduccionesQt();
    MantenerVentanasEnPantalla();
}

}  // namespace kv
