/*
 * Chooses and loads the program's style sheet, and sets window icons and toolbar styles.
 * AplicarSkin reads a skin number from rm407ts.ini, under a section named after the user and the
 * database. It maps that number through SkinDeNumero, finds the file regardless of letter case,
 * and installs it for the whole application. AplicarIconoYEstilo sets a window's icon from a
 * resource or from kestrova.ico and gives three named toolbars the flat-toolbar setting.
 */
#include "skin.h"

#include "config.h"
#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/widgets/controles.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QWidget>

namespace kv {

Skin SkinDeNumero(int numero) {
    // Numbers 1 to 4 pick a named sheet. Any other number, including the 0 from an unreadable
    // value, falls back to the Office2007 sheet. Only skin 4 carries an INI name.
    switch (numero) {
    case 1: return {QStringLiteral("Styles/Vista.qss"), QString()};
    case 2: return {QStringLiteral("Styles/WinXP.Luna.qss"), QString()};
    case 3: return {QStringLiteral("Styles/WinXP.Royale.qss"), QString()};
    case 4: return {QStringLiteral("Styles/iTunes/Normalitunes.qss"), QStringLiteral("Normalitunes.ini")};
    default: return {QStringLiteral("Styles/Office2007.qss"), QString()};
    }
}

void AplicarSkin(QWidget* ventana) {
    // User "OPER" with database "CAJA" reads section "OPER_CAJAStyles"; a missing key yields "4".
    const QString seccion = objEquipo().NombreUsuario().toUpper() + QLatin1Char('_') +
                            objConexion().BaseDeDatos.toUpper() + QStringLiteral("Styles");
    QString valor =
        objIni().LeerValor(QStringLiteral("rm407ts.ini"), seccion, QStringLiteral("Styles"), QStringLiteral("4"));
    int numero = 0;
    try {
        // A value that cannot be converted raises; it is caught and turned into 0, which selects
        // the default skin.
        numero = CInt(Val(valor));
    } catch (const VbError&) { numero = 0; }
    Skin s = SkinDeNumero(numero);
    QString path = BuscarArchivoSinMayusculas(objUtilidades().NormalizarCarpeta(CarpetaPrograma()) + s.archivo);
    QFile f(path);
    // A missing or unreadable file raises file-not-found with the relative name, before any style
    // sheet is replaced.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw VbError(kErrFileNotFound, QStringLiteral("No se encontró el archivo de estilo ") + s.archivo,
                      QStringLiteral("Skin"));
    // The skin is the program's: every window takes it (lookups, preview,
    // sending window, message boxes), not only the one that loaded it.
    Q_UNUSED(ventana);
    qApp->setStyleSheet(QString::fromUtf8(f.readAll()));
}

void AplicarIconoYEstilo(QWidget* ventana) {
    // Each icon step ignores its own errors. The second one sets kestrova.ico only when the window
    // still has the application icon or none at all, which happens when the resource was absent.
    IgnoreErrors({
        [&] {
            QIcon icono(QStringLiteral(":/ICONKESTROVA"));
            if (!icono.isNull()) ventana->setWindowIcon(icono);
        },
        [&] {
            if (ventana->windowIcon().cacheKey() != QApplication::windowIcon().cacheKey() &&
                !ventana->windowIcon().isNull())
                return;
            QString path = BuscarArchivoSinMayusculas(CarpetaPrograma() + QStringLiteral("kestrova.ico"));
            if (!path.isEmpty()) ventana->setWindowIcon(QIcon(path));
        },
    });
    // The MDI frame gets the icon only; its toolbars are not restyled.
    if (QString::fromLatin1(ventana->metaObject()->className()).compare(QLatin1String("FRMMDI"), Qt::CaseInsensitive) ==
        0)
        return;
    // Without a valid setting, style 1.0 is used.
    double estilo = gFlatToolbars.isValid() ? gFlatToolbars.toDouble() : 1.0;
    for (const char* nombre : {"UtilKes1", "TBarRep1", "Util0011"})
        IgnoreError([&] {
            if (auto* t = ventana->findChild<TBarRep*>(QString::fromLatin1(nombre))) t->SetStyleBar(estilo);
        });
    // Lets pending events, such as the repaint after the icon and style changes, run before
    // returning.
    QCoreApplication::processEvents();
}

}  // namespace kv
