// The catalogue of voucher type codes: each family of codes written once,
// and the one comparison of a code with a family.
//
// A family is a list of codes; a list that deliberately differs from its
// family (one code more or less) is a variant of its own, named here with
// the reason. Adding a voucher type: its code goes into its family here and
// its print rule into reglas_impresion.cpp.
#pragma once

#include <QString>
#include <array>
#include <span>
#include <utility>

namespace kv::vouchers {

using FamiliaTipos = std::span<const char* const>;

// Sales vouchers, work orders and orders: kept in V_MV_CPTE, printed by the
// form of their type and letter.
inline constexpr std::array<const char*, 13> kTiposVentas{"OT", "PR", "RM", "FC", "NC",   "NCFP", "ND",
                                                          "FP", "NP", "GF", "TK", "TKFC", "REC"};

// Receipts: printed from the print buffer of receipts.
inline constexpr std::array<const char*, 3> kTiposCobranza{"CB", "CBCT", "CBFP"};

// Payment orders: printed from the print buffer of receipts.
inline constexpr std::array<const char*, 3> kTiposPagos{"PG", "PGFP", "OPG"};
// The payment orders without the pro-forma "PGFP": their business unit names
// the company on the form, and their form takes the payments subreport.
inline constexpr std::array<const char*, 2> kTiposPagosSinProforma{"PG", "OPG"};

// Purchase vouchers: kept in C_MV_CPTE, printed with the serial-number and
// remarks subreports.
inline constexpr std::array<const char*, 9> kTiposCompras{"RMC",  "OC",  "FCC",  "NCC", "LNCC",
                                                          "NCCP", "NDC", "LNDC", "FPC"};
// The purchases with the settlement "LQCO": every voucher of C_MV_CPTE, as
// its selection names it.
inline constexpr std::array<const char*, 10> kTiposComprasConLiquidacion{"RMC",  "OC",  "FCC",  "NCC", "LNCC",
                                                                         "NCCP", "NDC", "LNDC", "FPC", "LQCO"};
// The purchases of the one form asked for instead of the copies: "NCCP" is
// left out (it prints as an ordinary voucher there).
inline constexpr std::array<const char*, 8> kTiposComprasSinNCCP{"RMC",  "OC",  "FCC",  "NCC",
                                                                 "LNCC", "NDC", "LNDC", "FPC"};
// The purchases mailed to their supplier's account: the order "OC" is left
// out.
inline constexpr std::array<const char*, 8> kTiposComprasEnviadas{"FCC",  "NCC", "LNCC", "NDC",
                                                                  "LNDC", "RMC", "FPC",  "NCCP"};

// Kitchen orders: a table order "PE" printed for the counter ("PEC"), the
// kitchen ("PECO") or a bar ("PEBA", "PEBR").
inline constexpr std::array<const char*, 4> kTiposComanda{"PEC", "PECO", "PEBA", "PEBR"};
inline constexpr std::array<const char*, 2> kTiposComandaBarra{"PEBA", "PEBR"};

// The third-party materials ("T3") and the commission settlement ("LQ") of
// work orders: printed by the user's section form with the company's name
// and address formulas.
inline constexpr std::array<const char*, 2> kTiposConFormulasDeEmpresa{"T3", "LQ"};

// Stock vouchers printed by the form of their type and letter.
inline constexpr std::array<const char*, 2> kTiposStock{"STK5", "STK7"};

// The retention certificates of a payment order, by their form.
inline constexpr std::array<const char*, 4> kFormulariosRetencion{"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"};
// The certificates asked for by their tax (as the automatic mailing names
// them) and the form each prints with.
inline constexpr std::array<std::pair<const char*, const char*>, 4> kCertificadosPorImpuesto{
    {{"IBR", "RETIBR"}, {"IVA", "RETIVA"}, {"GAN", "RETIGAN"}, {"SUSS", "RETSUSS"}}};
// The forms asked for that print as they are, whatever the type's copies
// say: the certificates and the customer's stock form.
inline constexpr std::array<const char*, 5> kFormulariosPropios{"RETIGAN", "RETIBR", "RETIVA", "RETSUSS",
                                                                "STK5CLIENTE"};
// The same when one form is asked for instead of the copies: the SUSS
// certificate is left out (it prints through the form asked for).
inline constexpr std::array<const char*, 4> kFormulariosPropiosSinSUSS{"RETIGAN", "RETIBR", "RETIVA", "STK5CLIENTE"};
// The forms that receive no tax condition and tax number formulas.
inline constexpr std::array<const char*, 4> kFormulariosSinDatosFiscales{"STK5", "STK7", "RMC", "STK5CLIENTE"};

// True when tc names a retention certificate by its tax (kCertificadosPorImpuesto).
bool EsCertificadoPorImpuesto(const QString& tc);

// True when tc is one of the family's codes, compared as the family's
// server compares texts (MismoTexto: case and trailing blanks ignored).
bool EsTipoDe(FamiliaTipos familia, const QString& tc);

}  // namespace kv::vouchers
