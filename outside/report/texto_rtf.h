// The plain text of a rich text (RTF) value, as the family stores some of
// its texts in the print buffer: a rich text that may lack its closing
// braces (a fragment such as "{\rtf1\ansi\deff0 " + text + CR LF + " " +
// more) and that may hold a whole rich text inside.
#pragma once

#include <QString>

namespace kv::rep {

// True when the value is a rich text ("{\rtf" at its start, blanks before it allowed).
bool EsTextoRtf(const QString& valor);

// The text without the rich-text markup: paragraphs and line breaks
// ("\par", "\line", and the line breaks of the fragment itself) become line
// breaks, "\tab" a tab, "\'hh" the character of the text's code page
// ("\ansicpgN", windows-1252 by default), "\uN" its character; font, colour
// and style tables, pictures and "\*" groups are left out. Missing closing
// braces are no error.
QString TextoDeRtf(const QString& rtf);

}  // namespace kv::rep
