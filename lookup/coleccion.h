// A collection passed by reference between the lookup windows and their
// callers: an empty pointer is "nothing".
#pragma once

#include <QVariantList>
#include <memory>

namespace kv {
using Coleccion = std::shared_ptr<QVariantList>;
inline Coleccion NuevaColeccion() { return std::make_shared<QVariantList>(); }
}  // namespace kv
