// Batch and series lists of a material line: parallel "|" lists of codes
// and quantities.
#pragma once

#include "outside/vb/errconv.h"

#include <QString>
#include <QStringList>

namespace kv::vouchers {

// Splits a "|" list: the items in order, each as written, followed by one
// empty element. The text is trimmed first and one leading "|" dropped; a
// trailing "|" adds no item; "A||B" gives "A", "", "B", "". A blank text (or
// a lone "|") gives a single empty element.
void Cuenta_Series_Y_Lotes(const QString& texto, QStringList& lista);

// The codes whose paired quantity is a number greater than 0, each followed
// by one blank, in list order ("L1|L2|L3" with "2|0|1" gives "L1 L3 "). The
// codes text loses every character 255 (the caller's variable too). A
// quantity that is missing, empty or not a number never passes. Errors go to
// the reporter (by default the connection manager's error dialog; answer 4
// repeats, 5 goes on, anything else returns the empty text).
QString Cuenta_Series_Lotes(QString& codigos, QString& cantidades, const ErrorReporter& reportar = ErrorReporter());

}  // namespace kv::vouchers
