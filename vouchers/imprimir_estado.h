// The working state of one voucher print request, shared by its two
// halves: the classification, formulas, selection and forms
// (imprimir_cpte.cpp), and the destinations, copies and split printing
// (imprimir_copias.cpp).
#pragma once

#include "outside/reporte.h"
#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kv::vouchers::detalle {

// The request as the caller made it (ImprimirComprobante's parameters).
// TC and Formulario are worked on: a certificate asked for by its tax
// becomes the payment order's, and most types replace the form.
struct PedidoComprobante {
    QString TC, IdComprobante, IdComplemento, Formulario;
    QStringList& CamposOrden;
    QString& FormulaSeleccion;
    const QStringList& FormulasAdicionales;
    int16_t& Destino;
    bool SinFiltroComprobante = false;
    QString Fecha, TipoAsientos;
    bool& EsContable;
    bool UnaCopia = false;
};

// One copy of the voucher: its form and its caption.
struct CopiaComprobante {
    QString archivo, leyenda;
};

class ImpresionComprobante : public PedidoComprobante {
public:
    explicit ImpresionComprobante(const PedidoComprobante& pedido) : PedidoComprobante(pedido) {}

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

    // Runs one step under the error convention, which asks: Retry repeats
    // the step, Ignore goes on with the next; false (Abort): leave the
    // request.
    bool PasoQuePregunta(const Step& s);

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
    bool ImprimeNPSeparado(const CopiaComprobante& copia);
    bool ImprimirCopiaComun(const CopiaComprobante& copia);
    bool ExisteFormulario(const QString& archivo);
    // A print of a form with the request's sort fields, selection and the
    // report connection.
    ClsReporte::Pedido DelComprobante(ClsReporte::Pedido pedido) const;
    // The company's name and address formulas of the third-party and
    // commission forms.
    std::array<QString, 5> FormulasDeEmpresa() const;
};

// Destination texts and single codes compare without regard to case
// (IgualSinMayusculas, textos.h); families of type codes through the
// catalogue (tipos.h). Literals of selection formulas are LiteralTexto's.
// The destinations that write a file (a file, or the PDF of the mail): they
// are never turned into paper.
bool EsDestinoArchivo(int16_t destino);

}  // namespace kv::vouchers::detalle
