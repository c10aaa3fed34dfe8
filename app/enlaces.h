// The program's wiring: the hooks through which a lower layer reaches a
// higher one are set here, once, before anything runs (the program and the
// test programs call it). It also sets what the process needs of the system
// for its writes (a file-size limit fails the write, it does not end the
// program).
#pragma once

namespace kv {

void EnlazarSubsistemas();

// What the program sets for all of its windows before the first one opens:
// Qt's own texts in Spanish, and every window kept inside its screen.
void PrepararVentanas();

}  // namespace kv
