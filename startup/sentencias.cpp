/*
 * Builds SQL INSERT and UPDATE text from a field list, rewrites queries for an Oracle connection,
 * and runs a list of statements as one transaction on the main connection. AgregaCampoSentencia
 * fills the shared gCampos one column at a time, and a row must be started with primero set.
 * ArmaSentencia or ArmaValuesInsert then turn a field list into statement text and reset or empty
 * it. GActualizarDatoScript joins the statements under BEGIN TRANSACTION and sends them in one
 * call. It then commits or rolls back according to the errors the connection reports, logging a
 * failure through GrabarError.
 */
#include "sentencias.h"

#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

namespace kv {

ListaCampos gCampos;

void AgregaCampoSentencia(const QString& columna, const QString& valor, const QString& tipo, bool primero) {
    // Starting a row replaces the whole list with a single default pair, which the lines below
    // fill, so the new row holds exactly this column.
    if (primero) {
        gCampos = ListaCampos(1);
    } else {
        // An empty list here comes from never starting a row or from ArmaValuesInsert with borrar;
        // it raises the subscript error rather than starting a row silently.
        if (gCampos.isEmpty())
            throw VbError(kErrSubscript, QStringLiteral("El subíndice está fuera del intervalo"),
                          QStringLiteral("AgregaCampoSentencia"));
        gCampos.push_back(CampoSentencia());
    }
    // In either branch the last element is the one just created.
    CampoSentencia& c = gCampos.last();
    c.columna = columna;
    // The value stays whole: the literal doubles its quotes.
    if (valor.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) c.literal = QStringLiteral("Null");
    else c.literal = objConexion().FormatoSQL(valor, tipo);
}

namespace {
// Shares its iteration order with valores, so the nth column pairs with the nth literal: fields
// (A,'x') and (B,1) give "(A,B)" and " VALUES ('x',1)".
QString columnas(const ListaCampos& campos) {
    QStringList l;
    for (const CampoSentencia& c : campos) l << c.columna;
    return QLatin1Char('(') + l.join(QLatin1Char(',')) + QLatin1Char(')');
}
QString valores(const ListaCampos& campos) {
    QStringList l;
    for (const CampoSentencia& c : campos) l << c.literal;
    return QStringLiteral(" VALUES (") + l.join(QLatin1Char(',')) + QLatin1Char(')');
}
}  // namespace

void ArmaSentencia(ListaCampos& campos, QStringList& sentencias, const QString& tabla, bool esUpdate,
                   QString& condicion, bool mantener) {
    QString sentencia;
    if (esUpdate) {
        QStringList asignaciones;
        for (const CampoSentencia& c : campos) asignaciones << c.columna + QStringLiteral(" = ") + c.literal;
        // The check is a case-insensitive substring test, so "id=3" becomes " WHERE id=3". Because
        // condicion is a reference, the caller keeps the prefixed text. Table T with field (A,'x')
        // then gives "UPDATE T SET A = 'x'  WHERE id=3".
        if (!condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            condicion = QStringLiteral(" WHERE ") + condicion;
        sentencia = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(',')) +
                    QLatin1Char(' ') + condicion;
    } else {
        sentencia = QStringLiteral("INSERT INTO ") + tabla + QLatin1Char(' ') + columnas(campos) + valores(campos);
    }
    // The empty element is harmless to the transaction script, because GActualizarDatoScript skips
    // blank elements.
    sentencias << sentencia << QString();
    // The list is left as one empty pair, not as an empty list.
    if (!mantener) campos = ListaCampos(1);
}

void ArmaValuesInsert(QString& texto, ListaCampos& campos, bool borrar) {
    texto += columnas(campos);
    texto += valores(campos);
    // Unlike ArmaSentencia, this leaves the list truly empty, so the next column must be added
    // with primero set.
    if (borrar) campos.clear();
}

bool ContieneApostrofe(const QString& texto) { return texto.contains(QLatin1Char('\'')); }

QString AdaptaSQLMotor(const QString& fragmento) { return AdaptaSQLMotor(fragmento, objConexion().CadenaConexion()); }

QString AdaptaSQLMotor(const QString& fragmento, const QString& cadenaConexion) {
    // Any connection string containing "oracle" in any case counts as Oracle; every other engine
    // gets the fragment back unchanged.
    if (!cadenaConexion.contains(QLatin1String("oracle"), Qt::CaseInsensitive)) return fragmento;
    // A single word is a function name: only LEN is mapped, to LENGTH.
    if (objUtilidades().ContarPalabras(fragmento) <= 1)
        return fragmento.compare(QLatin1String("LEN"), Qt::CaseInsensitive) == 0 ? QStringLiteral("LENGTH") : fragmento;
    if (!fragmento.contains(QLatin1String("top "), Qt::CaseInsensitive)) return fragmento;
    // Worked example: "SELECT TOP 10 * FROM T" gives p = 7 and resto " 10 * FROM T", with the
    // asterisk at 4. The result is "SELECT  *  FROM T WHERE ROWNUM <=  10 ". Without an asterisk
    // after top, the invalid-call error is raised.
    const int p = fragmento.indexOf(QLatin1String("top"), 0, Qt::CaseInsensitive);
    const QString antes = fragmento.left(p);
    const QString resto = fragmento.mid(p + 3);
    const int asterisco = resto.indexOf(QLatin1Char('*'));
    if (asterisco < 0)
        throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QStringLiteral("AdaptaSQLMotor"));
    return antes + QStringLiteral(" * ") + resto.mid(asterisco + 1) + QStringLiteral(" WHERE ROWNUM <= ") +
           resto.left(asterisco);
}

void GActualizarDatoScript(const QStringList& sentencias, bool& fallo, long& numeroError, bool mensajeDuplicado,
                           bool mensajeReferencia, QString& script, QString& textoError, bool mostrarMensaje,
                           const QString& queSeGraba) {
    // What could not be saved, said before the database's own words.
    const QString queFallo = Trim(queSeGraba).isEmpty()
                                 ? QString()
                                 : QStringLiteral("No se pudo grabar ") + Trim(queSeGraba) + QStringLiteral(".\r\n");
    const QChar cr(13);
    ClsConexion& cn = objConexion();
    fallo = false;
    QString texto;
    for (const QString& s : sentencias)
        if (!Trim(s).isEmpty()) texto += cr + s;
    // With no non-blank statement, nothing runs, fallo stays false, and numeroError and script
    // keep the caller's values.
    if (texto.isEmpty()) return;
    texto = QStringLiteral("BEGIN TRANSACTION ") + cr + cr + texto + cr;

    long numero = 0;
    QVector<DbError> errores;
    // The caller receives the script with its BEGIN line but without the COMMIT, which is sent
    // separately.
    script = texto;
    try {
        cn.Ejecutar(texto);
    } catch (...) {
        errores = cn.Errors();
        // A failure that is not the database's own (a closed connection) is
        // a failure too.
        if (errores.isEmpty()) {
            VbError e = AsVbError(std::current_exception());
            errores.push_back(DbError{e.number(), e.description()});
        }
    }
    // Errors the connection records without throwing also count as a failure.
    if (errores.isEmpty()) errores = cn.Errors();

    QString coleccion;
    if (!errores.isEmpty()) {
        numero = errores.first().NativeError;
        fallo = true;
        for (const DbError& e : errores)
            coleccion +=
                QString::number(e.NativeError) + QStringLiteral(" : ") + e.Description + QStringLiteral("\r\n");
        textoError = coleccion;
        // With the matching flag, native number 2627 or 547 reduces textoError to the first
        // description and empties coleccion. As a result, no message box is shown and the logged
        // text is empty.
        if ((mensajeDuplicado && numero == 2627) || (mensajeReferencia && numero == 547)) {
            textoError = errores.first().Description;
            coleccion.clear();
        }
    }
    cn.Errors().clear();

    if (!fallo) {
        // The commit under the error dialog; a commit that does not go
        // through is a failure of the script.
        bool confirmado = false;
        VbError ultimo(0, QString());
        // The commit runs under ManejaError, with queFallo put before the description. confirmado
        // becomes true only if Ejecutar returns, and ultimo keeps the error otherwise.
        RunStep(
            [&] {
                cn.Ejecutar(QStringLiteral("COMMIT TRANSACTION"));
                confirmado = true;
            },
            [&](const VbError& e) {
                ultimo = e;
                return ManejaError(VbError(e.number(), queFallo + e.description(), e.source()), 18,
                                   QStringLiteral("GActualizarDatoScript"));
            });
        if (!confirmado) {
            fallo = true;
            numero = ultimo.number();
            coleccion = QString::number(ultimo.number()) + QStringLiteral(" : ") + ultimo.description() +
                        QStringLiteral("\r\n");
            textoError = coleccion;
            mostrarMensaje = false;  // the error dialog already told the operator
        }
        cn.Errors().clear();
    }

    if (fallo) {
        // The rollback's own errors are ignored. The log then records the whole script, the
        // executable name, the first error number and the collected text.
        IgnoreError([&] { cn.Ejecutar(QStringLiteral("ROLLBACK TRANSACTION")); });
        cn.Errors().clear();
        QString proceso = NombreEjecutable();
        GrabarError(texto, proceso, numero, coleccion);
        if (!Trim(coleccion).isEmpty() && mostrarMensaje)
            ui::MsgBox(queFallo + coleccion, ui::vbCritical | ui::vbOKOnly, QStringLiteral("Aviso al Operador!"));
    }
    // numeroError is 0 whenever the errors were empty and the commit succeeded.
    numeroError = numero;
}

}  // namespace kv
