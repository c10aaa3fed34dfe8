// The program's wiring: the hooks through which a lower layer reaches a
// higher one are set here, once, before anything runs (the program and the
// test programs call it).
#pragma once

namespace kv {

void EnlazarSubsistemas();

}  // namespace kv
