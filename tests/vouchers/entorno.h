// A program folder with the demo vouchers, connected, and readers of the
// print buffer for the voucher tests.
#pragma once

#include "outside/db/conexion.h"
#include "outside/vb/vb.h"
#include "support/fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtest {

// The user key of the test workstation (KV_EQUIPO|KV_USUARIO).
inline const QString kUsuario = QStringLiteral("PUESTO1|ana");

// Money texts under a comma-decimal locale for the scope of a test.
struct Coma {
    Coma() { kv::setRegional(kv::Regional::commaDecimal()); }
    ~Coma() { kv::setRegional(kv::Regional::pointDecimal()); }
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
