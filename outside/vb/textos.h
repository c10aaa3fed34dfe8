// The family's ways of comparing texts and of writing one as a quoted
// literal. They exist here once.
#pragma once

#include <QAnyStringView>
#include <QString>
#include <initializer_list>

namespace kv {

// Texts equal without regard to case; every blank counts ("rm" equals "RM",
// "RM  " does not).
bool IgualSinMayusculas(QAnyStringView a, QAnyStringView b);
// The text equals one of the codes without regard to case (blanks count).
bool IgualSinMayusculasAAlguno(QAnyStringView texto, std::initializer_list<const char*> codigos);

// Texts compared as the family's server compares them: without regard to
// case, trailing blanks ignored ("RM  " equals "rm").
bool MismoTexto(const QString& a, const QString& b);
// The value, trimmed first, compares (as MismoTexto) equal to one of the codes.
bool MismoTextoQueAlguno(const QString& valor, std::initializer_list<const char*> codigos);

// A text as a literal of a statement or a selection formula: between
// apostrophes, its own apostrophes doubled ("O'Brien" gives 'O''Brien').
QString LiteralTexto(const QString& texto);

}  // namespace kv
