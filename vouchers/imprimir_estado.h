// The working state of one voucher print request, shared by its two
// halves: the classification, formulas, selection and forms
// (imprimir_cpte.cpp), and the destinations, copies and split printing
// (imprimir_copias.cpp).
#pragma once

#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kv::vouchers::detalle {

class ImpresionComprobante {
public:
    ImpresionComprobante(QStringList& camposOrden, QString& formulaSeleccion, const QStringList& formulasAdicionales,
                         int16_t& destino, bool& esContable)
        : CamposOrden(camposOrden), FormulaSeleccion(formulaSeleccion), FormulasAdicionales(formulasAdicionales),
          Destino(destino), EsContable(esContable) {}

    // Parameters.
    QString TC, IdComprobante, IdComplemento, Formulario;
    QStringList& CamposOrden;
    QString& FormulaSeleccion;
    const QStringList& FormulasAdicionales;
    int16_t& Destino;
    bool SinFiltroComprobante = false;
    QString Fecha, TipoAsientos;
    bool& EsContable;
    bool UnaCopia = false;

    // First half.
    QString FormularioPedido;
    QStringList Formulas{QString()};
    int16_t CantFormulas = 0;
    std::array<QString, 4> ArchivosCopias;  // copies 1 to 4
    bool EsStock = false, EsElectronico = false;
    QString UNegocio, NombreEmpresa, CuitEmpresa, Letra;
    QString ImpresoraCpte, DestinoDefault;
    int16_t CopiasCpte = 0, LineasCpte = 0;
    QString TextoDireccion, TextoLocalidad, TextoCodigoPostal, TextoTelefono;

    // Second half.
    int16_t NroCopia = 0;
    QString UltimoArchivo, LeyendaCopia;

    // Runs one step under the error convention; false: leave the request.
    bool paso(const Step& s);

    // The first half; false when the request ends there (left, or an
    // accounting voucher printed).
    bool Preparar();
    // The second half.
    void Imprimir();

private:
    void AgregaFormula(const QString& formula);
    bool SeleccionPorTipo();
    bool ComprobanteExiste(bool& existe);
    void PonerImpresora(const QString& valor);
    bool Copias();
    bool UnReporte();
    bool ImprimeNPSeparado();
    bool ImprimirCopiaComun(const QString& archivo);
    bool ExisteFormulario(const QString& archivo);
};

// Type codes and destination texts compare without regard to case.
inline constexpr auto& Igual = IgualSinMayusculas;
inline constexpr auto& EnLista = IgualSinMayusculasAAlguno;
// A text as a literal of a selection formula ('...', apostrophes doubled).
inline constexpr auto& Lit = LiteralTexto;
// The destinations that write a file (a file, or the PDF of the mail): they
// are never turned into paper.
bool EsDestinoArchivo(int16_t destino);

}  // namespace kv::vouchers::detalle
