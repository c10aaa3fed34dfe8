#include "enlaces.h"

#include "lookup/lib_clscons3.h"
#include "outside/reporte.h"
#include "outside/widgets/aplicacion.h"
#include "receipts/envio_comprobantes.h"
#include "report_window/exportar.h"
#include "report_window/rp_quevandil.h"
#include "sending/frmenviar.h"
#include "startup/inicio.h"

namespace kv {

void EnlazarSubsistemas() {
    // The start-up starts the lookup dispatcher on the main connection.
    gIniciarConsultas = IniciarConsultas;
    // The report window hands its exported file to the sending window.
    gEnviarArchivo = EnviarArchivo;
    // The report driver names its temporary files as the report window does,
    // each print a file of its own (copies within one second included).
    ClsReporte::ArchivoTemporal = ObtenerArchivoTemporalNuevo;
    // The sending window's automatic mailing and special mail live with the receipts.
    FrmEnviar::gVerificaeMail = VerificaeMail;
    FrmEnviar::gEnviarMailEspecial = EnviarMail_Especial;
}

void PrepararVentanas() {
    CargarTraduccionesQt();
    MantenerVentanasEnPantalla();
}

}  // namespace kv
