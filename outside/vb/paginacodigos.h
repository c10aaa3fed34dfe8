// Text in a single-byte code page (windows-1252 and the like), byte for
// byte, for the fixed-format files and the device bytes of the family.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// The code page of the workstations' files.
inline constexpr const char* kPaginaWindows = "windows-1252";

// True when the code page name is known.
bool PaginaCodigosValida(const QString& pagina);

// The text in the code page; a character the page lacks becomes "?". An
// unknown page name is read as windows-1252.
QByteArray ACodigos(const QString& texto, const QString& pagina = QLatin1String(kPaginaWindows));

// The bytes read in the code page (an unknown page name as windows-1252).
QString DeCodigos(const QByteArray& bytes, const QString& pagina = QLatin1String(kPaginaWindows));

}  // namespace kv
