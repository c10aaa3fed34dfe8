// A program folder with the demo vouchers, connected, and readers of the
// print buffer for the voucher tests.
#pragma once

#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/vb/vb.h"
#include "support/fixtures.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <ostream>
#include <sqlite3.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtest {

// The user key of the test workstation (KV_EQUIPO|KV_USUARIO).
inline const QString kUsuario = QStringLiteral("PUESTO1|ana");

// Money texts under a comma-decimal locale for the scope of a test.
struct Coma {
    Coma() { kv::setRegional(kv::Regional::commaDecimal()); }
    ~Coma() { kv::setRegional(kv::Regional::pointDecimal()); }
};

// Another program on the same database file, through a connection of its
// own that never waits for a lock: it takes locks (BEGIN IMMEDIATE holds
// the write lock; BEGIN and a read keep others from committing) and lets
// them go.
class OtroPrograma {
public:
    explicit OtroPrograma(const QString& archivo) : nombre_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
        db.setDatabaseName(archivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
        // The family's collation and functions, as every program has them.
        QVariant h = db.driver()->handle();
        kv::sql::RegisterExtensions(*static_cast<sqlite3* const*>(h.data()));
    }
    ~OtroPrograma() {
        Ejecutar(QStringLiteral("ROLLBACK"));
        QSqlDatabase::database(nombre_, false).close();
        QSqlDatabase::removeDatabase(nombre_);
    }
    OtroPrograma(const OtroPrograma&) = delete;
    OtroPrograma& operator=(const OtroPrograma&) = delete;
    // Runs a statement (a query is read to its end); true when it ran.
    bool Ejecutar(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(nombre_, false));
        if (!q.exec(sql)) return false;
        while (q.next()) {}
        return true;
    }

private:
    QString nombre_;
};

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override { pf.connect(); }

    kv::ClsConexion& cn() { return kv::objConexion(); }
    void sql(const QString& s) { cn().Ejecutar(s); }
    // A statement straight to the engine (triggers hold ";").
    void crudo(const QString& s) {
        QSqlQuery q(cn().Db());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    }
    QVariant escalar(const QString& s) {
        kv::RecordsetPtr rs;
        cn().AbrirRecordset(s, rs);
        return rs->Eof() ? QVariant() : rs->Field(0);
    }
    // One column of this user's print rows, in the order written, joined by "|".
    QString columna(const QString& c, const QString& condicion = QString()) {
        kv::RecordsetPtr rs;
        cn().AbrirRecordset(
            "SELECT " + c + " FROM Aux_MV_Cpte WHERE Usuario = '" + kUsuario + "'" + condicion + " ORDER BY ID", rs);
        QStringList l;
        for (; !rs->Eof(); rs->MoveNext()) l << kv::ValorTexto(rs->Field(0));
        return l.join(QLatin1Char('|'));
    }
    // The vouchers of this user's rows, in the order first written.
    QString comprobantes() {
        kv::RecordsetPtr rs;
        cn().AbrirRecordset("SELECT TC, IdComprobante, MIN(ID) AS primero FROM Aux_MV_Cpte WHERE Usuario = '" +
                                kUsuario + "' GROUP BY TC, IdComprobante ORDER BY primero",
                            rs);
        QStringList l;
        for (; !rs->Eof(); rs->MoveNext()) l << rs->Text("TC").trimmed().toUpper() + ":" + rs->Text("IdComprobante");
        return l.join(QLatin1Char(' '));
    }

    ProgramFolder pf{true};
};

}  // namespace kvtest
