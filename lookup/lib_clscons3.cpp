/*
 * Builds the SQL for a lookup and runs its window. objConsulta holds the single shared
 * Lib_ClsCons3, and IniciarConsultas must first set its connection string and definition-file
 * path, writing that file with defaults when it is absent. ConsultaSearch turns a table name into
 * a SELECT through ArmarConsulta, opens either the tree window or the grid window, and copies the
 * chosen value back into the object's fields. For the grid it also copies the collected values and
 * quantities. It then clears CampoDevuelto and the caller's field collection.
 */
#include "lib_clscons3.h"

#include "lib_frmcons3.h"
#include "lib_frmcons3tree.h"
#include "mascaras.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "startup/config.h"

#include <QFileInfo>
#include <memory>

namespace kv {

// A function-local static: one instance, built on the first call.
Lib_ClsCons3& objConsulta() {
    static Lib_ClsCons3 c;
    return c;
}

void IniciarConsultas(const QString& cadenaConexion) {
    Lib_ClsCons3& c = objConsulta();
    c.gConnString = cadenaConexion;
    c.gUsarMascarasConsultas = true;
    c.gRutaMascaraConsultas = objUtilidades().NormalizarCarpeta(CarpetaPrograma()) + QStringLiteral("consultas.kvs");
    if (!QFileInfo(c.gRutaMascaraConsultas).isFile()) GrabaMascaraConsultas();
}

int LimiteConsultas() {
    double n = Val(Cfg(QStringLiteral("TopConsArt")));
    // A zero setting, which is also what Val gives for a non-numeric text, means 1000.
    return n == 0 ? 1000 : CLng(n);
}

bool Lib_ClsCons3::ArmarConsulta(QString& sql, QString& CampoBusqueda, const QString& Where,
                                 const QString& SentenciaOpcional) {
    int n = 1000;
    // The default of 1000 stays when reading the setting raises.
    IgnoreError([&] { n = LimiteConsultas(); });
    // A text that already holds SELECT, in any case, is taken as a finished statement and left
    // unchanged.
    if (sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return true;

    bool porColumnas = !gUsarMascarasConsultas;
    if (gUsarMascarasConsultas) {
        std::optional<QVector<MascaraConsulta>> registros;
        IgnoreError([&] { registros = mascaras::Leer(gRutaMascaraConsultas); });
        if (!registros) {
            // No definition file: written again with its defaults.
            IgnoreError([&] { mascaras::Grabar(gRutaMascaraConsultas, mascaras::PorDefecto()); });
            registros = mascaras::PorDefecto();
        }
        std::optional<MascaraConsulta> m = mascaras::Buscar(*registros, sql);
        if (m) {
            ClsUtilidades& u = objUtilidades();
            const QString nulo(QChar(0)), ff(QChar(255));
            const QString tabla = Trim(u.QuitarCaracter(m->Vista, nulo, ff));
            // Example: a definition "|CODIGO|NOMBRE|" becomes ",CODIGO,NOMBRE," and then
            // "CODIGO,NOMBRE". No fields at all gives "*".
            QString columnas = Trim(u.Reemplazar(m->Campos, QStringLiteral("|"), QStringLiteral(",")));
            if (columnas.startsWith(QLatin1Char(','))) columnas = columnas.mid(1);
            if (columnas.endsWith(QLatin1Char(','))) columnas.chop(1);
            if (columnas.isEmpty()) columnas = QStringLiteral("*");
            // Without a search field, the first column becomes it. A single column or "*" leaves
            // none to choose, so the operator is told and false stops ConsultaSearch before any
            // window opens.
            if (Trim(CampoBusqueda).isEmpty()) {
                if (!columnas.contains(QLatin1Char(','))) {
                    ui::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), ui::vbInformation,
                               QStringLiteral("Aviso al operador"));
                    return false;
                }
                CampoBusqueda = columnas.left(columnas.indexOf(QLatin1Char(',')));
            }
            QString condicion = Trim(u.QuitarCaracter(m->Condicion, nulo, ff));
            // The definition's own condition wins over the caller's Where. With neither, the
            // supplier and customer views hide deregistered rows and the article view hides
            // suspended ones.
            if (condicion.isEmpty() && !Trim(Where).isEmpty()) condicion = Where;
            if (Trim(condicion).isEmpty()) {
                if (IgualSinMayusculas(tabla, "VT_PROVEEDORES") || IgualSinMayusculas(tabla, "VT_CLIENTES"))
                    condicion = QStringLiteral("Dada_De_Baja = 0");
                else if (IgualSinMayusculas(tabla, "V_MA_ARTICULOS")) condicion = QStringLiteral("SUSPENDIDO = 0");
            }
            // Example: 1000, "CODIGO,NOMBRE" and VT_CLIENTES with no condition give "SELECT TOP
            // 1000 CODIGO,NOMBRE FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO".
            sql = QStringLiteral("SELECT TOP %1 ").arg(n) + columnas + QStringLiteral(" FROM ") + tabla;
            if (!Trim(condicion).isEmpty()) sql += QStringLiteral(" WHERE ") + condicion;
            if (!Trim(CampoBusqueda).isEmpty()) sql += QStringLiteral(" ORDER BY ") + CampoBusqueda;
            return true;
        }
        porColumnas = true;
    }
    if (!porColumnas) return true;
    // A statement given by the caller replaces the table name whole.
    if (!SentenciaOpcional.isEmpty()) {
        sql = SentenciaOpcional;
        return true;
    }
    QString lista;
    // One row is read only to learn the column names, with ID and the two timestamp columns left
    // out. Each name is put in front, so A, B, C give "C,B,A,". The search field is the first
    // column kept, replaced by any later DESCRIPCION, NOMBRE or DETALLE, and the last of those
    // wins.
    IgnoreError([&] {
        RecordsetPtr rs;
        objConexion().AbrirRecordset(QStringLiteral("select top 1 * from ") + sql, rs, adOpenForwardOnly,
                                     adLockReadOnly);
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QString nombre = rs->FieldName(i);
            if (IgualSinMayusculas(nombre, "ID") || IgualSinMayusculas(nombre, "FECHAHORA_MODIFICACION") ||
                IgualSinMayusculas(nombre, "FECHAHORA_GRABACION"))
                continue;
            const bool vacia = lista.isEmpty();
            lista = nombre + QLatin1Char(',') + lista;
            if (IgualSinMayusculas(nombre, "DESCRIPCION") || IgualSinMayusculas(nombre, "NOMBRE") ||
                IgualSinMayusculas(nombre, "DETALLE") || vacia)
                CampoBusqueda = nombre;
        }
        objConexion().CerrarRecordset(rs);
    });
    // No columns gives " * ". Otherwise the trailing comma is dropped.
    if (Trim(lista).isEmpty()) lista = QStringLiteral(" * ");
    else lista.chop(1);
    sql = QStringLiteral("SELECT TOP %1 ").arg(n) + lista + QStringLiteral(" FROM ") + sql +
          QStringLiteral(" ORDER BY ") + CampoBusqueda;
    return true;
}

void Lib_ClsCons3::ConsultaSearch(QString sql, Coleccion& cmps, QString& Clave, QString& CampoBusqueda, QString& Where,
                                  QString& SentenciaOpcional, bool& TreeView) {
    if (!ArmarConsulta(sql, CampoBusqueda, Where, SentenciaOpcional)) return;
    std::unique_ptr<Lib_FrmCons3> grilla;
    std::unique_ptr<Lib_FrmCons3Tree> arbol;
    if (TreeView) {
        IgnoreErrors({
            [&] { arbol = std::make_unique<Lib_FrmCons3Tree>(); },
            [&] { arbol->sql = sql; },
            [&] { arbol->CampoDevuelto = CampoDevuelto; },
            [&] { ui::ExecDialog(*arbol); },
            [&] { ValorDevuelto = arbol->ValorDevuelto; },
            [&] { arbol->Form_Unload(); },
        });
    } else {
        IgnoreErrors({
            [&] { grilla = std::make_unique<Lib_FrmCons3>(); },
            [&] { grilla->OrdenarPorLwv = !sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive); },
            [&] { grilla->FiltroInicial = Clave; },
            [&] { grilla->CampoBusqueda = CampoBusqueda; },
            [&] { grilla->sql = sql; },
            [&] { grilla->gConnString = gConnString; },
            [&] { grilla->CampoDevuelto = CampoDevuelto; },
            [&] { grilla->CheckBoxes = Checks; },
            [&] { grilla->UsaCantidades = UsaCantidades; },
            [&] {
                // Fresh collections on each run keep earlier selections out. The grid receives
                // these same shared pointers, and the results are read back from it after the
                // dialog closes.
                Valores = NuevaColeccion();
                Cantidades = NuevaColeccion();
            },
            [&] { grilla->CmpsDevueltos = cmps; },
            [&] {
                grilla->Valores = Valores;
                grilla->Cantidades = Cantidades;
            },
            [&] { ui::ExecDialog(*grilla); },
            [&] { Checks = false; },
            [&] { Valores = grilla->Valores; },
            [&] { Cantidades = grilla->Cantidades; },
            [&] { ValorDevuelto = grilla->ValorDevuelto; },
            [&] { grilla->CampoDevuelto.clear(); },
        });
    }
    IgnoreErrors({
        [&] { CampoDevuelto.clear(); },
        [&] {
            // Emptying the list reaches every holder of the shared pointer, the grid's
            // CmpsDevueltos included. The caller's pointer is then left empty, meaning nothing.
            if (cmps) cmps->clear();
            cmps.reset();
        },
        [&] {
            if (grilla) grilla->Form_Unload();
        },
    });
}

}  // namespace kv
