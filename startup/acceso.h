// The access record: one Control_Acceso row per program start.
#pragma once

#include <QString>

namespace kv {

// Records who started which program on which computer under which menu
// task. An empty name stands for the running executable. Never reports to
// its caller (a failed insert is told by the transaction script).
void RegistrarControlAcceso(const QString& programa = QString());

// How the program-name table treats a name: the name under which its task is
// registered, whether the task look-up is skipped, whether no record is written.
struct ProgramaAcceso {
    QString nombre;
    bool buscarTarea = true;
    bool registrar = true;
};
ProgramaAcceso ProgramaDeAcceso(const QString& nombre);

}  // namespace kv
