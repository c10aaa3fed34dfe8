/*
 * Writes one Control_Acceso row per program start. ProgramaDeAcceso maps a program name through
 * kProgramas to the name its task is registered under, and to flags that skip the task look-up or
 * the record. RegistrarControlAcceso resolves the name and user, then optionally queries the
 * user's menu task, with fallbacks by executable and user. It adds the row's fields through
 * AgregaCampoSentencia, builds the insert from gCampos with ArmaSentencia and runs it through
 * GActualizarDatoScript. The three groups of steps run in that order, each under IgnoreErrors.
 */
#include "acceso.h"

#include "config.h"
#include "errores.h"
#include "inicio.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "sentencias.h"

#include <QDateTime>

namespace kv {

namespace {

// Variante replaces the name with the registered one, SinTarea skips the task look-up, and
// SinRegistro writes no row at all.
enum class Regla { Variante, SinTarea, SinRegistro };
struct FilaPrograma {
    const char* nombre;
    Regla regla;
    // Used only by Variante rows; it is empty for the others.
    const char* registrado;
};

// The family's program names, compared without regard to case in this order.
constexpr FilaPrograma kProgramas[] = {
    {"VT_FACTURACIONRAPIDA", Regla::Variante, "VT_FACTURACION"},
    {"PV_TACTIL", Regla::Variante, "PV_PUNTODEVENTA"},
    {"PD_PEDIDOSMOVIL", Regla::Variante, "PD_TOMAPEDIDOS"},
    {"VT_NOTASDECREDITO", Regla::Variante, "VT_FACTURACION"},
    {"KV_RIZADU", Regla::SinTarea, ""},
    {"KV_MONITOR", Regla::SinTarea, ""},
    {"KV_ENVIOAUTOMATICO", Regla::SinTarea, ""},
    {"KV_ACTUALIZADOR", Regla::SinRegistro, ""},
};

}  // namespace

ProgramaAcceso ProgramaDeAcceso(const QString& nombre) {
    ProgramaAcceso p;
    p.nombre = nombre;
    for (const FilaPrograma& f : kProgramas) {
        // Only the first matching row applies. An unknown name comes back unchanged, with both
        // flags true.
        if (nombre.compare(QLatin1String(f.nombre), Qt::CaseInsensitive) != 0) continue;
        switch (f.regla) {
        case Regla::Variante: p.nombre = QString::fromLatin1(f.registrado); break;
        case Regla::SinTarea: p.buscarTarea = false; break;
        case Regla::SinRegistro: p.registrar = false; break;
        }
        break;
    }
    return p;
}

void RegistrarControlAcceso(const QString& programa) {
    ClsConexion& cn = objConexion();
    QString nombre = programa;
    QString tarea;
    ProgramaAcceso regla;
    QStringList sentencias;
    RecordsetPtr rs;
    bool seguir = true;
    IgnoreErrors({
        [&] {
            if (nombre.isEmpty()) nombre = NombreEjecutable();
        },
        [&] { gUsuarioLogeado = cn.Usuario; },
        [&] {
            regla = ProgramaDeAcceso(nombre);
            nombre = regla.nombre;
            seguir = regla.registrar;
        },
    });
    // Names ruled SinRegistro stop here, so no query and no insert happen.
    if (!seguir) return;
    if (regla.buscarTarea) {
        IgnoreErrors({
            [&] {
                const QString sql =
                    QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
                    QStringLiteral(
                        " FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
                    QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") +
                    cn.FormatoSQL(Trim(gUsuarioLogeado), QStringLiteral("'")) +
                    QStringLiteral(") AND (TA_MENU.Proceso LIKE ") +
                    cn.FormatoSQL(QLatin1Char('%') + nombre + QLatin1Char('%'), QStringLiteral("'")) +
                    QStringLiteral(")");
                // The LIKE pattern wraps the name in "%", so any process containing it matches.
                // Only the first row's Nombre is used.
                cn.AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly, -1);
            },
            [&] {
                // rs can be null when opening the recordset did not succeed, and then the
                // fallbacks below apply.
                if (rs && !rs->Eof()) {
                    tarea = objUtilidades().ValorTexto(rs->Field(QStringLiteral("Nombre")));
                    return;
                }
                const QString exe = NombreEjecutable();
                const QString supervisor =
                    Ajuste(QStringLiteral("UsuarioSupervisor"), QStringLiteral("VKCLWSSVLJ RKHSIQYG CN"));
                // The RM407TS executable gets a fixed task. A user named like the database, or
                // like the configured supervisor, gets the executable's name as task. Anyone else
                // is left with an empty task.
                if (exe.compare(QLatin1String("RM407TS"), Qt::CaseInsensitive) == 0)
                    tarea = QStringLiteral("Menu Principal");
                else if (cn.Usuario.compare(cn.BaseDeDatos, Qt::CaseInsensitive) == 0 ||
                         cn.Usuario.compare(supervisor, Qt::CaseInsensitive) == 0)
                    tarea = exe;
            },
            [&] { cn.CerrarRecordset(rs); },
        });
    }
    const QString texto(QStringLiteral("'"));
    IgnoreErrors({
        [&] { sentencias = QStringList{QString()}; },
        [&] {
            // Fields are trimmed and upper-cased, except NombreUsuario, which is stored as the
            // login holds it. Only this first call passes true.
            AgregaCampoSentencia(QStringLiteral("Maquina"), Trim(objEquipo().NombreEquipo()).toUpper(), texto, true);
            AgregaCampoSentencia(QStringLiteral("Usuario"), Trim(gUsuarioLogeado).toUpper(), texto, false);
            AgregaCampoSentencia(QStringLiteral("Formulario"), Trim(nombre).toUpper(), texto, false);
            AgregaCampoSentencia(QStringLiteral("Tarea"), Trim(tarea).toUpper(), texto, false);
            AgregaCampoSentencia(
                QStringLiteral("Ingreso"),
                FormatDate(QDateTime::currentDateTime(), FechaTexto() + QLatin1Char(' ') + HoraTexto()), texto, false);
            AgregaCampoSentencia(QStringLiteral("NombreUsuario"), gUsuarioLogeado, texto, false);
        },
        [&] {
            QString condicion;
            // Builds the insert from the fields added to gCampos in the step above, so that step
            // must come first.
            ArmaSentencia(gCampos, sentencias, QStringLiteral("Control_Acceso"), false, condicion, false);
        },
        [&] {
            bool fallo = false;
            long numero = 0;
            QString script, error;
            // The outcome values are discarded, so a failed insert never reaches
            // RegistrarControlAcceso's caller.
            GActualizarDatoScript(sentencias, fallo, numero, false, false, script, error, true,
                                  QStringLiteral("el registro de acceso al programa (Control_Acceso)"));
        },
    });
}

}  // namespace kv
