/*
 * Compares texts in two ways: case-blind with every character counted, or through the SQL
 * adapter's server-style comparison. It also writes a text as a quoted literal by doubling each
 * apostrophe inside it.
 */
#include "textos.h"

#include "outside/db/sql_adapter.h"
#include "outside/vb/vb.h"

namespace kv {

bool IgualSinMayusculas(QAnyStringView a, QAnyStringView b) {
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool IgualSinMayusculasAAlguno(QAnyStringView texto, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (IgualSinMayusculas(texto, c)) return true;
    return false;
}

bool MismoTexto(const QString& a, const QString& b) { return sql::CompareText(a, b) == 0; }

bool MismoTextoQueAlguno(const QString& valor, std::initializer_list<const char*> codigos) {
    // Only the value is trimmed, and only of spaces; the codes are compared as written.
    const QString v = Trim(valor);
    for (const char* c : codigos)
        if (MismoTexto(v, QLatin1String(c))) return true;
    return false;
}

QString LiteralTexto(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace kv
