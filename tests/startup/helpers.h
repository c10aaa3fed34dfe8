// Small helpers shared by the service tests.
#pragma once

#include "outside/db/conexion.h"
#include "outside/vb/vb.h"

#include <QString>
#include <QVariant>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtest {

// One value of the first row of a query on the main connection.
inline QVariant Scalar(const QString& sql) {
    kv::RecordsetPtr rs;
    kv::objConexion().AbrirRecordset(sql, rs);
    return rs->Eof() ? QVariant() : rs->Field(0);
}
inline int Count(const QString& table) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

// Stores a configuration key directly.
inline void SetKey(const QString& clave, const QString& valor) {
    kv::ClsConexion& cn = kv::objConexion();
    cn.Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ") +
                cn.FormatoSQL(clave, QStringLiteral("'")));
    cn.Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES (") +
                cn.FormatoSQL(clave, QStringLiteral("'")) + QStringLiteral(", ") +
                cn.FormatoSQL(valor, QStringLiteral("'")) + QStringLiteral(")"));
}

// Sets a locale for the scope of a test and puts the point-decimal one back.
class LocaleScope {
public:
    explicit LocaleScope(const kv::Regional& r) { kv::setRegional(r); }
    ~LocaleScope() { kv::setRegional(kv::Regional::pointDecimal()); }
};

}  // namespace kvtest
