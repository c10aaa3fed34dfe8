/*
 * Tests a voucher type code against the code lists of tipos.h, using MismoTexto.
 */
#include "tipos.h"

#include "clave.h"

namespace kv::vouchers {

bool EsTipoDe(FamiliaTipos familia, const QString& tc) {
    for (const char* codigo : familia)
        if (MismoTexto(tc, QLatin1String(codigo))) return true;
    return false;
}

bool EsCertificadoPorImpuesto(const QString& tc) {
    // Only the tax name, the pair's first member, is compared; form names never match.
    for (const auto& [impuesto, formulario] : kCertificadosPorImpuesto)
        if (MismoTexto(tc, QLatin1String(impuesto))) return true;
    return false;
}

}  // namespace kv::vouchers
