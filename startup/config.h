// The configuration store (one key at a time, nothing cached) and the
// start-up values that the whole program reads.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace kv {

class ClsConexion;

// Start-up values (set by IniciarConexion).
extern QString gSeccionIni;
extern QString gUsuarioLogeado;
extern QString gMenu;
extern QString gParametroAdicional;
extern QString gCaja;
extern QString gConexionReporte;
extern int16_t gTimeOut;
extern QVariant gFlatToolbars;
extern int32_t gColorLetra;
extern int32_t gColorFondo;
extern QString gTablaConfiguracion;

// Reads one key on the main connection (missing key: one blank " ").
QString Cfg(const QString& clave, QString* valorAux = nullptr);
// Cfg for callers that show no dialog (a fill that runs unattended): a
// failure raises its error instead.
QString CfgSinDialogo(const QString& clave);
// Reads one key on the statistics connection.
QString CfgKV(const QString& clave, QString* valorAux = nullptr);
// Inserts or updates one key (errors ignored).
void GrabaDfg(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
              const QString& grupo, bool recortarValor);
void GrabaCfgKV(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool recortarValor);

}  // namespace kv
