// The voucher key by which every voucher of the family is named, and the
// user key of the print buffer.
#pragma once

#include "outside/vb/textos.h"

#include <QString>

namespace kv::vouchers {

// A voucher: type code, 13-character id (point of sale 4, number 8, letter
// 1) and complement (0 for ordinary vouchers).
struct ClaveComprobante {
    QString TC;             // in its 4-character form (TipoComprobante4)
    QString IdComprobante;  // the 13 characters
    QString IdComplemento = QStringLiteral("0");

    QString PtoVta() const { return IdComprobante.left(4); }
    QString Numero() const { return IdComprobante.mid(4, 8); }
    QString Letra() const { return IdComprobante.mid(12, 1); }
};

// The 4-character form of a type code, written and compared everywhere: the
// code trimmed, cut to 4 and padded with blanks on the right ("RM  "). The
// family compares texts without regard to case and trailing blanks, so the
// form still equals "RM" (MismoTexto), in SQL and in the program.
QString TipoComprobante4(const QString& tc);

// The id taken apart and joined again: point of sale (characters 1-4),
// number (5-12) and letter (13) of the trimmed id.
ClaveComprobante ClaveDe(const QString& tc, const QString& idComprobante, const QString& idComplemento);

// Type codes compare as the family's server compares texts.
using kv::MismoTexto;

// A yes/no setting is on when its value, case and trailing blanks ignored,
// is "SI" (" SI" is not).
bool EsSI(const QString& valor);

// The user key of the print rows: the computer name, "|" and the user name,
// as the workstation reports them (neither upper-cased nor cut).
QString UsuarioBuffer();

}  // namespace kv::vouchers
