#include "enlaces.h"

#include "lookup/lib_clscons3.h"
#include "startup/inicio.h"

namespace kv {

void EnlazarSubsistemas() {
    // The start-up starts the lookup dispatcher on the main connection.
    gIniciarConsultas = IniciarConsultas;
}

}  // namespace kv
