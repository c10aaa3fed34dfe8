// The cipher of the values kept in files.
#pragma once

#include <QString>

namespace kv {

// Authenticated cipher (AES-256-GCM) for values kept in files: the key lives
// in a file of its own readable only by its user (KV_KEY_FILE in the
// environment, else ~/.config/kestrova/clave.key), made on first use.
// Descifrar of a text that is not a valid cipher text gives the empty text.
QString Cifrar(const QString& texto);
QString Descifrar(const QString& cifrado);

}  // namespace kv
