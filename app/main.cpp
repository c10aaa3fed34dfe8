// rp_quevandil: the supplier stock-movement report of the family.
#include "enlaces.h"
#include "outside/widgets/aplicacion.h"
#include "report_window/rp_quevandil.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_quevandil"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    kv::AdoptarRegionalDelSistema();
    // The hooks are set and the windows prepared before the report window is built, because the
    // header asks for both before anything runs or any window opens.
    kv::EnlazarSubsistemas();
    kv::PrepararVentanas();
    kv::Rp_Quevandil ventana;
    ventana.Form_Load();
    ventana.show();
    return app.exec();
}
