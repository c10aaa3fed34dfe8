// Small shared look-ups on the main connection: the server's date, an account
// by code or optional code, and a business unit's name and tax number.
#pragma once

#include "outside/db/conexion.h"

#include <QDateTime>
#include <QString>

namespace kv {

// The server's date and time (whole seconds); without a server answer, the
// configured operating date "FECHAOPERHASTA" when the configuration says so
// and it is a valid date, else the workstation's clock.
QDateTime FechaServidor();
// The fallback of FechaServidor when the server gives no date.
QDateTime FechaServidorRespaldo();

// Finds an account of MA_CUENTAS by its code (or, with porCodigoOpcional,
// by its optional code), trying the other column when the first finds
// nothing. On success codigo holds the account's Codigo. The recordset of
// the last query is handed back open.
bool BuscarCuenta(QString& codigo, RecordsetPtr& rs, bool soloLectura, bool& porCodigoOpcional);

// Name and tax number of a business unit; the company's configured values
// ("NOMBRE", "cuit") when the unit has none.
void ObtenerUnidadNegocio(const QString& unidad, QString& nombre, QString& cuit);

}  // namespace kv
