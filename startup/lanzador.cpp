/*
 * Starts another program of the family as a detached process and hands it the current connection,
 * logged user and cash register as one parameter text. The password travels separately, in the
 * child's KV_PASSWORD environment value, which IniciarConexion reads when the text's @Password
 * pair is empty.
 */
#include "lanzador.h"

#include "config.h"
#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace kv {

QString TextoParametrosHermano(const QString& parametro) {
    ClsConexion& cn = objConexion();
    return QStringLiteral(" ; @server=") + cn.Servidor + QStringLiteral("; @dbname=") + cn.BaseDeDatos +
           QStringLiteral("; @usuario=") + cn.Usuario + QStringLiteral("; @Password=") +
           QStringLiteral("; @ParametroAdicional=") + parametro + QStringLiteral("; orbe@ ; @UsuarioLogeado = ") +
           gUsuarioLogeado + QStringLiteral("; @Caja=") + gCaja + QLatin1Char(';');
}

QString ProgramaHermano(const QString& programa) {
    // A program text holding a folder loses its first six characters (the length of "SHELL:") and
    // gets "/" separators. "SHELL:NAME" and "NAME" both resolve inside the program folder.
    if (programa.contains(QLatin1Char('\\')) || programa.contains(QLatin1Char('/')))
        return QString(programa.mid(6)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString carpeta = objUtilidades().NormalizarCarpeta(CarpetaPrograma());
    if (programa.contains(QLatin1String("SHELL"), Qt::CaseInsensitive)) return carpeta + programa.mid(6);
    return carpeta + programa;
}

void MenuExes(QString& programa, QString& parametro, int32_t& idProceso) {
    // Example: "ABC 12" becomes "12"; a parameter without blanks is kept whole.
    int blanco = parametro.indexOf(QLatin1Char(' '));
    if (blanco >= 0) parametro = parametro.mid(blanco + 1);
    const QString texto = TextoParametrosHermano(parametro);
    const QString ejecutable = ProgramaHermano(programa);
    RunSteps({
                 [&] {
                     QProcess p;
                     p.setProgram(ejecutable);
                     // One argument: the parameter text without the blank that
                     // separated it from the program on a command line.
                     p.setArguments({texto.mid(1)});
                     QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                     env.insert(QStringLiteral("KV_PASSWORD"), objConexion().Password);
                     p.setProcessEnvironment(env);
                     qint64 pid = 0;
                     // A missing file and a failed start both raise error 53, which ManejaErrorEn
                     // reports. idProceso is written only after a successful start.
                     if (!QFileInfo(ejecutable).isFile() || !p.startDetached(&pid))
                         throw VbError(53, QStringLiteral("No se encontró el archivo: ") + ejecutable,
                                       QStringLiteral("MenuExes"));
                     idProceso = int32_t(pid);
                 },
                 [&] {
                     // A process id of 0 is reported to the operator as an option not implemented.
                     if (idProceso == 0)
                         ui::MsgBox(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"),
                                    ui::vbCritical + ui::vbOKOnly, QStringLiteral("Atención"));
                 },
             },
             ManejaErrorEn(QStringLiteral("MenuExes")));
}

}  // namespace kv
