/*
 * Builds the voucher key from a type code and a raw id, and provides the yes/no setting test and
 * the print buffer's user key.
 */
#include "clave.h"

#include "outside/utilidades.h"
#include "outside/vb/vb.h"

namespace kv::vouchers {

QString TipoComprobante4(const QString& tc) { return Trim(tc).left(4).leftJustified(4, QLatin1Char(' ')); }

ClaveComprobante ClaveDe(const QString& tc, const QString& idComprobante, const QString& idComplemento) {
    const QString id = Trim(idComprobante);
    ClaveComprobante c;
    c.TC = TipoComprobante4(tc);
    // Mid counts from 1, so the pieces are characters 1-4, 5-12 and 13 of the trimmed id; anything
    // past the 13th is dropped.
    c.IdComprobante = Mid(id, 1, 4) + Mid(id, 5, 8) + Mid(id, 13, 1);
    c.IdComplemento = idComplemento;
    return c;
}

bool EsSI(const QString& valor) { return MismoTexto(valor, QStringLiteral("SI")); }

QString UsuarioBuffer() { return ClaveEquipoUsuario(); }

}  // namespace kv::vouchers
