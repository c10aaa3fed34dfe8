// The configuration values that the shared code keeps for the whole run,
// loaded once at start-up.
#pragma once

#include "outside/vb/vb.h"

#include <QString>
#include <cstdint>

namespace kv {

extern bool gMostrarStockEnConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoTareas;
extern bool gExigeClaveConsultaLike;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;
extern bool gConfidencialidad;
extern bool gUsaMultiplesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStockUdKg;
extern QString gUnidadNegocio;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern int16_t gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern Moneda gMaxDto;
extern Moneda gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUsaFechaOperHasta;
extern bool gAsignaLoteIng;
extern bool gAsignaLoteIngOp;
extern int16_t gCondIvaEmpresa;
extern QString gTopDefault;

// Loads the values above (and gTablaConfiguracion, gColorFondo, gColorLetra)
// from the configuration table and the logged-in user's row; carpeta is the
// program folder with its trailing separator. Each value that cannot be read
// keeps its earlier value.
void CargarConfiguracion(const QString& carpeta);

// Whether an executable name is one of the family's sales programs, which
// keep their own decimal count ("CantidadDecimalesVentas").
bool EsProgramaDeVentas(const QString& ejecutable);

// Puts every value above back to its state before the load.
void ReiniciarConfiguracion();

}  // namespace kv
