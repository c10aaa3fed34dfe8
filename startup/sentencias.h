// The statement field list and its builders, the Oracle rewrite of a query
// and the transaction script that runs a statement list as one transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace kv {

// One column of the row being built: its name and its value as an SQL literal.
struct CampoSentencia {
    QString columna;
    QString literal;
};
using ListaCampos = QVector<CampoSentencia>;

// The field list shared by the builders (one row at a time).
extern ListaCampos gCampos;

// Adds a column to gCampos (first = true starts a new row). The value is made
// a literal of the type code ("'" text, "@" date, "#" number) through the
// connection's FormatoSQL; a value "NULL" (any case) becomes the literal Null.
// Adding to a list that was never started (or was erased) raises error 9.
void AgregaCampoSentencia(const QString& columna, const QString& valor, const QString& tipo, bool primero);

// Builds an INSERT (or, with esUpdate, an UPDATE with the condition, given a
// leading " WHERE " when it has none) from the field list, appends it and an
// empty element to the statement list and, unless mantener, leaves the field
// list as one empty pair.
void ArmaSentencia(ListaCampos& campos, QStringList& sentencias, const QString& tabla, bool esUpdate,
                   QString& condicion, bool mantener);

// Appends "(columns) VALUES (literals)" to the text; borrar empties the list.
void ArmaValuesInsert(QString& texto, ListaCampos& campos, bool borrar);

bool ContieneApostrofe(const QString& texto);

// The query rewritten for an Oracle server when the main connection is one
// ("LEN" to "LENGTH", a "top n" row limit to a trailing ROWNUM condition);
// otherwise unchanged. The second form takes the connection string.
QString AdaptaSQLMotor(const QString& fragmento);
QString AdaptaSQLMotor(const QString& fragmento, const QString& cadenaConexion);

// Runs the statement list (empty elements skipped) as one transaction on the
// main connection. fallo: the database refused a statement (the transaction
// was rolled back, an AUX_ERR row written and, with mostrarMensaje, the
// operator told once). numeroError: the first error's number (0 when none).
// script: the text sent; textoError: the errors, one line each. queSeGraba
// names what the script saves ("el registro de acceso al programa"): the
// operator is told that it could not be saved, before the database's text.
void GActualizarDatoScript(const QStringList& sentencias, bool& fallo, long& numeroError, bool mensajeDuplicado,
                           bool mensajeReferencia, QString& script, QString& textoError, bool mostrarMensaje,
                           const QString& queSeGraba = QString());

}  // namespace kv
