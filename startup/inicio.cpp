/*
 * Brings the program up from a start-up parameter text. IniciarConexion takes that text from the
 * caller, the command line or the workstation's INI section and parses its "@Key=value;" pairs
 * with LeerParametro. It then opens the main connection and after it the statistics one, and
 * finally loads the configuration and records the access. Each phase runs as a list of steps under
 * one trap, so error 5 moves on to the next step and any other error silently ends the start-up.
 * The program's own settings come from kestrova.conf through Ajuste.
 */
#include "inicio.h"

#include "acceso.h"
#include "cargar_config.h"
#include "config.h"
#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <QCoreApplication>

namespace kv {

namespace {
// Filled on first use from the runtime's arguments minus the program path. SetLineaDeComandos goes
// through here too, so a value set before any read is not overwritten by the arguments later.
QString& lineaStore() {
    static QString s;
    static bool init = false;
    if (!init) {
        init = true;
        QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty()) args.removeFirst();
        s = args.join(QLatin1Char(' '));
    }
    return s;
}
}  // namespace

std::function<void(const QString& cadenaConexion)> gIniciarConsultas;

QString LineaDeComandos() { return lineaStore(); }
void SetLineaDeComandos(const QString& texto) { lineaStore() = texto; }

namespace {
QString ArchivoAjustes() { return CarpetaPrograma() + QStringLiteral("kestrova.conf"); }
}  // namespace

QString Ajuste(const QString& clave, const QString& porDefecto) {
    // Read as the family reads its INI files: a value is all the text after
    // the "=" (a ";" or "," inside it is part of it).
    return objIni().LeerValor(ArchivoAjustes(), QStringLiteral("Ajustes"), clave, porDefecto);
}

bool EscribirAjuste(const QString& clave, const QString& valor) {
    return objIni().EscribirValor(ArchivoAjustes(), QStringLiteral("Ajustes"), clave, valor);
}

QString BaseEstadisticas() { return Ajuste(QStringLiteral("BaseEstadisticas"), QStringLiteral("JI_IAAXXUOARQBG")); }

// Positions are 1-based, as InStr and Mid use them. The value runs from the end of the key to the
// first ";" found from the key on, and every "=" in it is dropped. Example: in "@dbname= D;" the
// key "@dbname" yields "D"; a key that is not present yields the empty text.
QString LeerParametro(const QString& texto, const QString& clave) {
    int p = InStr(texto, clave, true);
    if (p == 0) return QString();
    int start = p + clave.size();
    int fin = InStr(texto, QStringLiteral(";"), false, p);
    QString valor;
    if (fin == 0) valor = Mid(texto, start, int(clave.size()));  // a final pair without ";"
    else valor = Mid(texto, start, fin - start);
    return Trim(objUtilidades().QuitarCaracter(valor, QStringLiteral("=")));
}

// Example: "sa/srv01:1433" gives "srv01"; a text without "/" only loses its ":" suffix.
QString ExtraerServidor(const QString& s) {
    QString r = s;
    int slash = r.indexOf(QLatin1Char('/'));
    // A folder (the embedded engine) is not a "user/server" pair.
    if (slash >= 0 && !r.startsWith(QLatin1Char('/')) && !r.startsWith(QLatin1String("./"))) r = r.mid(slash + 1);
    int colon = r.indexOf(QLatin1Char(':'));
    if (colon >= 0) r = r.left(colon);
    return r;
}

// Closes an open statistics connection, copies the main connection's server data and uses
// BaseEstadisticas as database, user and password. Every step runs under IgnoreErrors. The first
// step sets 360, so gTimeOut keeps that value unless a nonzero configured timeout is read.
void ConectarEstadisticas() {
    ClsConexion& est = objConexionEstadisticas();
    ClsConexion& cn = objConexion();
    const QString base = BaseEstadisticas();
    IgnoreErrors({
        [&] { gTimeOut = 360; },
        [&] {
            if (est.Conectado()) est.Cerrar();
        },
        [&] {
            est.DatoConexion = cn.DatoConexion;
            est.Servidor = cn.Servidor;
            est.PrefijoAdmin = cn.PrefijoAdmin;
        },
        [&] {
            est.BaseDeDatos = base;
            est.Usuario = base;
            est.Password = base;
        },
        [&] { est.Conectar(false, 3, QString(), true, false); },
        [&] {
            if (!est.Conectado()) return;
            est.SetDefaultDatabase(base);
        },
        [&] {
            // The configured TimeOut is read only over a connected statistics base. When it reads
            // 0, GrabaCfgKV is called for the key and the 360 fallback below applies.
            if (est.Conectado()) gTimeOut = CInt(Val(CfgKV(QStringLiteral("TimeOut"))));
        },
        [&] {
            if (est.Conectado() && gTimeOut == 0)
                GrabaCfgKV(QStringLiteral("TimeOut"), 0, QString(), false, QStringLiteral("BaseDeDatos"), true);
        },
        [&] {
            if (gTimeOut == 0) gTimeOut = 360;
        },
    });
}

void IniciarConexion(bool usarIni, const QString& parametros, QString& cadenaConexion, int opcionConexion) {
    ClsConexion& cn = objConexion();
    QString carpeta, texto, servidor, base, usuario, clave;
    // Error 5 goes on with the next statement; any other error ends the
    // routine without a message.
    auto trap = [](const VbError& e) { return e.number() == 5 ? 5 : 3; };
    std::vector<Step> pasos = {
        [&] { carpeta = objUtilidades().NormalizarCarpeta(CarpetaPrograma()); },
        [&] {
            QCoreApplication::instance()->setProperty("helpFile", carpeta + QStringLiteral("htmlhelp/doruvevudoz.chm"));
        },
        [&] {
            gColorLetra = 0;
            gColorFondo = 0xFFFFFF;
        },
        [&] { texto = parametros.isEmpty() ? LineaDeComandos() : parametros; },
        [&] {
            // The INI section is consulted only when the text is blank and usarIni is set. Its
            // values are rebuilt into a parameter text of the same "@Key=value;" form, so the
            // later parsing treats an INI start like a command-line one.
            if (!(Trim(texto).isEmpty() && usarIni)) return;
            const QString seccion = ClaveEquipoUsuario().toUpper() + QStringLiteral("BaseDeDatos");
            ClsIni& ini = objIni();
            QString s = ini.LeerValor(QStringLiteral("RM407ts.INI"), seccion, QStringLiteral("Servidor"), QString());
            QString d = ini.LeerValor(QStringLiteral("RM407ts.INI"), seccion, QStringLiteral("DbName"), QString());
            QString u = ini.LeerValor(QStringLiteral("RM407ts.INI"), seccion, QStringLiteral("Usuario"), QString());
            QString p =
                ini.LeerValor(QStringLiteral("RM407ts.INI"), seccion, QStringLiteral("UserPassWord"), QString());
            // Missing keys give the family's defaults (settings of their own).
            u = u.isEmpty() ? Ajuste(QStringLiteral("UsuarioIni"), QStringLiteral("Kestrova")) : Descifrar(u);
            p = p.isEmpty() ? Ajuste(QStringLiteral("ClaveIni"), QStringLiteral("brenozu")) : Descifrar(p);
            auto sinBarra = [](const QString& v) { return objUtilidades().QuitarCaracter(v, QStringLiteral("|")); };
            texto = QStringLiteral("@server=") + sinBarra(s) + QStringLiteral("; @dbname= ") + sinBarra(d) +
                    QStringLiteral("; @usuario= ") + sinBarra(u) + QStringLiteral("; @Password= ") + sinBarra(p) +
                    QStringLiteral("; @ParametroAdicional=; @Caja=1;orbe@");
        },
        [&] {
            // The section name is cut to 50 characters when its trimmed length is longer.
            gSeccionIni = ClaveEquipoUsuario().toUpper();
            if (Trim(gSeccionIni).size() > 50) gSeccionIni = gSeccionIni.left(50);
        },
        [&] {
            gFlatToolbars = Val(objIni().LeerValor(QStringLiteral("RM407ts.INI"), gSeccionIni,
                                                   QStringLiteral("FlatToolbars"), QStringLiteral("1")));
        },
    };
    // A false result means the trap ended the routine, so nothing is connected or loaded.
    if (!RunSteps(pasos, trap)) return;

    // An already open main connection skips the parsing and connecting; the final steps still run
    // on its settings.
    if (!cn.Conectado()) {
        std::vector<Step> conexion = {
            [&] {
                gParametroAdicional = LeerParametro(texto, QStringLiteral("@ParametroAdicional"));
                gMenu = LeerParametro(texto, QStringLiteral("@Menu"));
                servidor = LeerParametro(texto, QStringLiteral("@Server"));
                base = LeerParametro(texto, QStringLiteral("@DbName"));
                usuario = LeerParametro(texto, QStringLiteral("@Usuario"));
                clave = LeerParametro(texto, QStringLiteral("@Password"));
                // A sibling program started by the launcher receives the
                // password in its environment, not on its command line.
                if (clave.isEmpty()) clave = qEnvironmentVariable("KV_PASSWORD");
                gUsuarioLogeado = LeerParametro(texto, QStringLiteral("@UsuarioLogeado"));
                gCaja = LeerParametro(texto, QStringLiteral("@Caja"));
                // Without an @Caja pair the cash register is "1".
                if (gCaja.isEmpty()) gCaja = QStringLiteral("1");
            },
            [&] {
                // Oracle servers are named with a leading "#".
                if (Trim(servidor).startsWith(QLatin1Char('#'))) {
                    // The "#" is stripped from the server name. A connection string is built only
                    // when the caller passed none, so a passed one is kept.
                    servidor = Trim(servidor).mid(1);
                    if (cadenaConexion.isEmpty())
                        cadenaConexion = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + base +
                                         QStringLiteral(";User Id=") + usuario + QStringLiteral(";Password=") + clave +
                                         QLatin1Char(';');
                }
            },
            [&] {
                cn.Usuario = usuario;
                cn.BaseDeDatos = base;
                cn.Password = clave;
                cn.Servidor = ExtraerServidor(servidor);
                // Where the site keeps its administration tables ("@Admin_").
                cn.PrefijoAdmin = Ajuste(QStringLiteral("PrefijoAdmin"), QString()).trimmed();
            },
            [&] {
                bool login = Trim(servidor).isEmpty() || Trim(usuario).isEmpty();
                cn.Conectar(login, opcionConexion, cadenaConexion, true, true);
            },
            [&] {
                // Without a main connection the program ends here, before the statistics
                // connection is tried.
                if (!cn.Conectado()) ui::EndProgram(0);
            },
            [&] { ConectarEstadisticas(); },
            [&] { gUsuarioLogeado = cn.Usuario; },
            [&] {
                // Runs after ConectarEstadisticas, whose timeout read sets the gTimeOut passed
                // here.
                cn.SetCommandTimeout(gTimeOut);
                cn.IsolationLevel = 256;
            },
        };
        if (!RunSteps(conexion, trap)) return;
    }

    std::vector<Step> fin = {
        [&] {
            // Each of these steps does nothing when no database name was set, except the access
            // record, which runs on every start that gets this far.
            if (cn.BaseDeDatos.isEmpty()) return;
            gConexionReporte = QStringLiteral("DSN=") + cn.BaseDeDatos + QStringLiteral("; UID=") + cn.Usuario +
                               QStringLiteral("; PWD=") + cn.Password;
        },
        [&] {
            if (!cn.BaseDeDatos.isEmpty()) objReporte().RutaReportes = carpeta;
        },
        [&] {
            // The default database is set before gIniciarConsultas and CargarConfiguracion run.
            if (!cn.BaseDeDatos.isEmpty()) cn.SetDefaultDatabase(cn.BaseDeDatos);
        },
        [&] {
            if (!cn.BaseDeDatos.isEmpty() && gIniciarConsultas) gIniciarConsultas(cn.CadenaConexion());
        },
        [&] {
            if (!cn.BaseDeDatos.isEmpty()) CargarConfiguracion(carpeta);
        },
        // Every start ends with its access record.
        [&] { RegistrarControlAcceso(QString()); },
    };
    RunSteps(fin, trap);
}

}  // namespace kv
