// The print rules of the voucher types: for each family of the catalogue
// (tipos.h), the fragment it adds to the selection formula, the sort field it
// sets and the form it prints with. The print request (imprimir_cpte.cpp)
// applies the first rule of the voucher's type.
#pragma once

#include "tipos.h"

#include <QString>

namespace kv::vouchers::detalle {

// What a rule does with the caller's selection formula.
enum class InicioSeleccion {
    Extiende,   // adds its fragments with " AND "
    Vacia,      // starts from an empty selection, then adds
    Reemplaza,  // its fragment becomes the whole selection
};

// What a rule does with the sort fields.
enum class OrdenRegla {
    Igual,      // left as the caller gave them
    Primero,    // the first field becomes `campoOrden`
    SoloVacio,  // one empty field
};

// The form a rule prints with.
enum class FormaRegla {
    TipoYLetra,                // the form of the type and letter ("FC-A")
    TipoYLetraDelComprobante,  // the same, by the voucher's own form; "OT2" asks for its second form
    Nombrada,                  // the form `formulario`
    NombradaDelUsuario,        // the form `formulario` of the user's section
    NombradaEnTodasLasCopias,  // the form `formulario`, for every copy
    Comanda,                   // the kitchen form of the kitchen type
    LaPedida,                  // the form the caller asked for
};

// When a rule of a family applies besides its type.
enum class CondicionRegla { Siempre, FormularioRetencion, FormularioCliente };

// One rule. The fragments name the voucher's values as $TC (the type),
// $TC4 (its 4-character form), $ID, $COMPLEMENTO, $PUESTO (computer "|" user)
// and $USUARIO (the receipts' user key); each becomes a formula literal.
struct ReglaImpresion {
    FamiliaTipos familia = {};   // the types of the rule, or:
    const char* tipo = nullptr;  // its one type
    CondicionRegla condicion = CondicionRegla::Siempre;
    InicioSeleccion inicio = InicioSeleccion::Extiende;
    const char* fragmento = nullptr;             // added always
    const char* fragmentoComprobante = nullptr;  // narrows to the voucher (not without the voucher filter)
    OrdenRegla orden = OrdenRegla::Igual;
    const char* campoOrden = "";
    FormaRegla forma = FormaRegla::TipoYLetra;
    const char* formulario = nullptr;
};

// The values a rule's fragments name.
struct ValoresRegla {
    QString tc, tc4, id, complemento, puesto, usuario;
};

// The rule of a type (the form asked for decides between the rules of a
// family); nullptr: the type has none and prints as it comes.
const ReglaImpresion* ReglaDe(const QString& tc, const QString& formulario);
// The rule every stock voucher goes through before its type's rule.
const ReglaImpresion& ReglaStock();
// A fragment with the voucher's values in place (nullptr: empty).
QString Fragmento(const char* plantilla, const ValoresRegla& v);
// The kitchen form of a kitchen type ("COMANDA" for "PEC"...).
QString FormularioComanda(const QString& tc);

}  // namespace kv::vouchers::detalle
