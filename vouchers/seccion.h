// What the sections of the voucher print-buffer fill share: the fill's
// state, the voucher being filled, the statement runner with the fill's
// error rule, the voucher's print rows (FilaImpresion) and the section title
// block.
//
// A section is a function `void SeccionX(Seccion& s)` (secciones.h) that
// the fill runs once per voucher through EjecutarSeccion. Each statement of
// a section runs inside s(...): a failing statement is skipped and the
// section goes on with the next one; the unspecified failure
// (kErrNoEspecificadoSql) leaves the section, and the fill goes on with its
// next section. The fill never shows an error; the errors passed over are
// kept in EstadoBuffer::errores. On SQLite the fill is one transaction: a
// failure that ends it (an I/O error, a full disk) raises TransaccionPerdida
// past every section, and the fill counts the voucher as failed.
//
//     void SeccionEjemplo(Seccion& s) {
//         EstadoBuffer& e = s.estado();
//         RecordsetPtr rs;
//         s([&] { rs = e.Leer("SELECT * FROM V_MV_CPTE_Observ" + QString(kCondicionClave), e.cpte.Clave()); });
//         if (!rs || rs->BOF()) return;
//         InsertaTituloSeccion(e, "Título");
//         for (; !rs->Eof(); rs->MoveNext())
//             s([&] { e.InsertarFila("OC", {{"Columna2", rs->Text("Observacion")}}); });
//     }
#pragma once

#include "clave.h"
#include "fila_impresion.h"
#include "outside/db/conexion.h"
#include "outside/vb/vb.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kv::vouchers {

// The key condition of the current voucher, with ComprobanteEnCurso::Clave().
inline constexpr const char* kCondicionClave = " WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?";

// The voucher being filled, as its sections see it.
struct ComprobanteEnCurso {
    ClaveComprobante clave;  // TC in its 4-character form, the id joined again, the complement as text
    qlonglong complemento = 0;
    // " WHERE TC = '...' AND IDCOMPROBANTE = '...' AND IDCOMPLEMENTO = n",
    // its literals made safely, for statements written as text.
    QString condicion;
    RecordsetPtr cabecera;  // the voucher's row of V_MV_CPTE (the current row)
    QString cae;            // of V_MV_CPTE_ELECTRONICOS; empty when none
    bool facturaCredito = false;
    QString moneda;           // the currency code as text; "1" (pesos) when empty
    QString importeEnLetras;  // the total in words
    // The header observation once read for this voucher ("." when none).
    std::optional<QString> encabezado;

    // The values of kCondicionClave: TC, IdComprobante, complement.
    QVariantList Clave() const;
    // A column of the voucher's row (raises error 3265 when the view has no
    // such column) and its text (Null gives the empty text).
    QVariant Campo(const QString& columna) const;
    QString Texto(const QString& columna) const { return ValorTexto(Campo(columna)); }
};

// The settings read once at the start of a fill.
struct AjustesBuffer {
    bool noMostrarImportesEnOT = false;           // "NoMostrarImportesEnOT" is "SI"
    bool retail = false;                          // "RETAIL" is "SI"
    QString posicionLogo = QStringLiteral("NO");  // of the current voucher's type: "IZ", "CE" or "NO"
};

// Raised when the fill's transaction ended under a failing statement: the
// rows written since it began are gone. No section catches it.
struct TransaccionPerdida {};

// The state of one fill.
class EstadoBuffer {
public:
    explicit EstadoBuffer(ClsConexion& conexion);

    ClsConexion& cn;
    QString usuario;           // UsuarioBuffer(), as reported: written into rows
    QString usuarioRecortado;  // the same trimmed: deletes and updates
    int16_t lineasTitulo = 3;
    QString idTarea;           // not empty: only that task is printed
    bool desatendido = false;  // no message box is shown (the errors are still kept)
    // The statements run inside the fill's transaction (SQLite): an error
    // after which the engine is no longer inside it raises TransaccionPerdida.
    bool enTransaccion = false;
    AjustesBuffer ajustes;
    ComprobanteEnCurso cpte;
    std::vector<VbError> errores;  // the errors passed over, in order
    // Texts for the operator, shown once the fill no longer holds the
    // database (never to an unattended caller).
    QStringList avisos;

    // Keeps an error passed over; raises TransaccionPerdida when the
    // transaction ended with it.
    void Guardar(const VbError& error);

    // Statements with bound values on the main connection; each text is
    // prepared once per fill and connection.
    RecordsetPtr Leer(const QString& sql, const QVariantList& valores = {});
    long Ejecutar(const QString& sql, const QVariantList& valores = {});

    // Inserts one print row of the current voucher: Usuario (as reported),
    // TC, IdComprobante, IdComplemento and Tipo, then the given columns.
    void InsertarFila(const QString& tipo, const Columnas& columnas = {});
    // Sets columns on every row of the current voucher of this user.
    long ActualizarFilas(const Columnas& columnas);
};

// What the fill's error rule does with an error raised by a statement.
enum class Regla { Seguir, DejarSeccion };
// The unspecified failure (kErrNoEspecificadoSql) leaves the section; every
// other error (overflow, object not set, a component missing, an integrity
// violation, a refused statement...) goes on with the next statement.
Regla ReglaDelBuffer(const VbError& e);

// Runs the statements of one section under the rule.
class Seccion {
public:
    explicit Seccion(EstadoBuffer& estado) : estado_(estado) {}
    EstadoBuffer& estado() { return estado_; }
    // Runs one statement: true when it ran; false when it failed and was
    // passed over. The unspecified failure leaves the section.
    bool operator()(const std::function<void()>& sentencia);

private:
    EstadoBuffer& estado_;
};

// Runs one section of the fill; returns false when the section was left
// by an error.
bool EjecutarSeccion(EstadoBuffer& estado, const std::function<void(Seccion&)>& cuerpo);

// The rows of a view for the current voucher: "SELECT * FROM " the view,
// the key condition (kCondicionClave) and `resto` (further conditions with
// their values in `valores`, then the order), read as one statement under
// the fill's rule. Empty when the statement failed.
RecordsetPtr FilasDelComprobante(Seccion& s, const QString& vista, const QString& resto,
                                 const QVariantList& valores = {});

// Adds a column to a print row under the fill's rule: when its value can't
// be worked out (a missing field, a value that is no number...), the error
// is kept and the row goes without that column.
void AgregarColumna(Seccion& s, Columnas& fila, const QString& columna, const std::function<QVariant()>& valor);

// An amount of a print row: the field's amount with the configured decimals
// and no thousands separators (as FmtMoneda writes it, without its dialog).
QString ImporteFila(const QVariant& campo);

// The sections that print "to be done" rather than "done": budgets ("PR")
// and work orders ("OT").
bool EsPresupuestoUOrden(const QString& tc);

// The title block that opens a list section: `lineasTitulo` rows, the one at
// position lineasTitulo / 2 (from 0) of kind "M" with the title in Seccion,
// the others of kind "3" (3 gives "3", "M", "3"; 1 or less the "M" row
// alone). It runs as a section of its own: the unspecified failure ends the
// block and the calling section goes on after it.
void InsertaTituloSeccion(EstadoBuffer& estado, const QString& titulo);

}  // namespace kv::vouchers
