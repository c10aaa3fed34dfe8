/*
 * Runs the statements of a print-buffer fill under its error rule and gives the fill's state its
 * database helpers. Seccion's call operator runs one statement and keeps any error in
 * EstadoBuffer; for the unspecified SQL failure it also raises SeccionDejada, which
 * EjecutarSeccion catches to end only that section. TransaccionPerdida passes through both.
 * EstadoBuffer binds values on the connection and keys its print rows and updates by the current
 * voucher.
 */
#include "seccion.h"

#include "outside/vb/errconv.h"
#include "startup/formato.h"

#include <algorithm>

namespace kv::vouchers {

namespace {

// Raised by a statement to leave its section; caught by EjecutarSeccion.
struct SeccionDejada {};

// Each name gets the separator before it and the suffix after it: A and B with ", " and " = ?"
// give ", A = ?, B = ?", so callers drop the leading separator.
QString listaColumnas(const Columnas& columnas, const QString& separador, const QString& sufijo) {
    QString t;
    for (const auto& c : columnas) t += separador + c.first + sufijo;
    return t;
}

}  // namespace

QVariantList ComprobanteEnCurso::Clave() const { return {clave.TC, clave.IdComprobante, complemento}; }

QVariant ComprobanteEnCurso::Campo(const QString& columna) const { return Obj(cabecera).Field(columna); }

EstadoBuffer::EstadoBuffer(ClsConexion& conexion) : cn(conexion) {}

void EstadoBuffer::Guardar(const VbError& error) {
    errores.push_back(error);
    // The error is recorded before the check, so it stays in errores even when TransaccionPerdida
    // is raised.
    if (enTransaccion && !cn.TransaccionAbierta()) throw TransaccionPerdida{};
}

RecordsetPtr EstadoBuffer::Leer(const QString& sql, const QVariantList& valores) {
    RecordsetPtr rs;
    cn.AbrirConValores(sql, valores, rs);
    return rs;
}

long EstadoBuffer::Ejecutar(const QString& sql, const QVariantList& valores) {
    return cn.EjecutarConValores(sql, valores);
}

void EstadoBuffer::InsertarFila(const QString& tipo, const Columnas& columnas) {
    FilaImpresion fila({{QStringLiteral("Usuario"), usuario},
                        {QStringLiteral("TC"), cpte.clave.TC},
                        {QStringLiteral("IdComprobante"), cpte.clave.IdComprobante},
                        {QStringLiteral("IdComplemento"), cpte.complemento},
                        {QStringLiteral("Tipo"), tipo}});
    for (const auto& c : columnas) fila.Columna(c.first, c.second);
    fila.Insertar(cn);
}

long EstadoBuffer::ActualizarFilas(const Columnas& columnas) {
    QString sets = listaColumnas(columnas, QStringLiteral(", "), QStringLiteral(" = ?")).mid(2);
    const QString sql = QStringLiteral("UPDATE Aux_MV_Cpte SET ") + sets +
                        QStringLiteral(" WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");
    QVariantList valores;
    for (const auto& c : columnas) valores << ValorDeFila(c.second);
    // The order must match the placeholders: first the SET values, then the trimmed user and the
    // three key values of the WHERE. InsertarFila writes the untrimmed user.
    valores << usuarioRecortado << cpte.Clave();
    return cn.EjecutarConValores(sql, valores);
}

Regla ReglaDelBuffer(const VbError& e) {
    return e.number() == kErrNoEspecificadoSql ? Regla::DejarSeccion : Regla::Seguir;
}

bool Seccion::operator()(const std::function<void()>& sentencia) {
    try {
        sentencia();
        return true;
    } catch (const SeccionDejada&) { throw; } catch (const TransaccionPerdida&) {
        throw;
    } catch (...) {
        VbError e = AsVbError(std::current_exception());
        estado_.Guardar(e);
        if (ReglaDelBuffer(e) == Regla::DejarSeccion) throw SeccionDejada{};
        return false;
    }
}

bool EjecutarSeccion(EstadoBuffer& estado, const std::function<void(Seccion&)>& cuerpo) {
    Seccion s(estado);
    try {
        cuerpo(s);
        return true;
    } catch (const SeccionDejada&) { return false; } catch (const TransaccionPerdida&) {
        throw;
    } catch (...) {
        // An error outside the section's statements ends the section.
        estado.Guardar(AsVbError(std::current_exception()));
        return false;
    }
}

RecordsetPtr FilasDelComprobante(Seccion& s, const QString& vista, const QString& resto, const QVariantList& valores) {
    EstadoBuffer& e = s.estado();
    RecordsetPtr rs;
    s([&] {
        // The key placeholders come before those of `resto`, so the key values are put ahead of
        // `valores`.
        rs = e.Leer(QStringLiteral("SELECT * FROM ") + vista + QLatin1String(kCondicionClave) + resto,
                    e.cpte.Clave() + valores);
    });
    return rs;
}

void AgregarColumna(Seccion& s, Columnas& fila, const QString& columna, const std::function<QVariant()>& valor) {
    // The value is worked out inside the statement, so if valor() throws, nothing is appended.
    s([&] { fila.append({columna, valor()}); });
}

QString ImporteFila(const QVariant& campo) { return FormatoMoneda(ImporteDeCampo(campo)); }

bool EsPresupuestoUOrden(const QString& tc) {
    return MismoTexto(Trim(tc), QStringLiteral("PR")) || MismoTexto(Trim(tc), QStringLiteral("OT"));
}

void InsertaTituloSeccion(EstadoBuffer& estado, const QString& titulo) {
    EjecutarSeccion(estado, [&](Seccion& s) {
        // 0 or fewer lines: the title row alone.
        const int medio = std::max(0, estado.lineasTitulo / 2);
        int i = 0;
        // The do-while runs at least once, so with lineasTitulo 0 the M row is still written. With
        // 4, medio is 2, giving "3", "3", "M", "3".
        do {
            if (i == medio) s([&] { estado.InsertarFila(QStringLiteral("M"), {{QStringLiteral("Seccion"), titulo}}); });
            else s([&] { estado.InsertarFila(QStringLiteral("3")); });
            ++i;
        } while (i < estado.lineasTitulo);
    });
}

}  // namespace kv::vouchers
