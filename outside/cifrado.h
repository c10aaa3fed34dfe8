// The cipher of the values kept in files.
#pragma once

#include <QString>

namespace kv {

// Authenticated cipher (AES-256-GCM) for values kept in files: the key lives
// in a file of its own readable only by its user (KV_KEY_FILE in the
// environment, else ~/.config/kestrova/clave.key), made on first use and
// never overwritten. Descifrar of a text that is not a valid cipher text
// gives the empty text. A key file that exists but can't be read or is
// damaged is reported (Cifrar raises kErrClaveCifrado; Descifrar tells the
// operator once and gives the empty text) and left as it is.
inline constexpr long kErrClaveCifrado = 75;
QString Cifrar(const QString& texto);
QString Descifrar(const QString& cifrado);

}  // namespace kv
