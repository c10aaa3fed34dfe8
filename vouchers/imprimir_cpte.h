// The voucher print request: one voucher of the family (an invoice, a
// credit note, an order, a receipt, a stock movement, a kitchen order, a
// purchase voucher...) printed through its report form, after its print
// buffer was filled (GeneraAuxiliarComprobantes, or the receipt buffer).
//
// The request classifies the type (accounting vouchers print their
// accounting entries instead), builds the company, tax and footer formulas
// and the selection formula, resolves the forms of the four copies through
// TA_REPORTES, reads the printer settings of the type and letter, and sends
// the voucher to the screen, a printer, a file or mail, once per copy, with
// the copy's form and caption ("ORIGINAL", "DUPLICADO", "TRIPLICADO").
// Orders ("NP") are also printed in part on the printers of the
// "NPS_IMPRESION_%" settings; kitchen destinations go to the kitchen printer.
//
// Settings (kestrova.conf, [Ajustes]): "ProgramaControladorFiscal", the
// program that prints the vouchers whose default destination is
// "Controlador Fiscal:" (default "RpControladorFiscal"); any other program
// prints nothing for them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv::vouchers {

// Prints one voucher.
// - TC, IdComprobante (point of sale 4, number 8, letter 1), IdComplemento
//   (a whole number, "0" for ordinary vouchers). Blanks around TC and
//   Formulario do not count: the type as the buffer fill hands it back
//   ("FC  ") prints as "FC".
// - Formulario: the form asked for; replaced by the type's form for most
//   types ("OT2", "STK5CLIENTE" and the retention certificates "RETIGAN",
//   "RETIBR", "RETIVA", "RETSUSS" ask for a form of their own).
// - CamposOrden: sort fields of every print ("+{VIEW.FIELD}"); element 0 is
//   set for some types.
// - FormulaSeleccion: the caller's start of the selection formula; most
//   types extend it, some replace it. The caller sees the result.
// - FormulasAdicionales: the caller's formulas ("Name = value").
// - Destino: the driver's destination; -1 asks for the default destination
//   of the printer settings. The caller sees the destination used.
// - SinFiltroComprobante: the selection is not narrowed to this voucher.
// - Fecha: the date of an accounting voucher's entries.
// - TipoAsientos: "Asientos con Centro de Costo" for an accounting voucher's
//   cost-centre entries; else "Todos" or blank prints every copy, and any
//   other text is the one form to print instead.
// - EsContable: set when the type is an accounting voucher; True on entry
//   asks for the accounting entries whatever the type.
// - UnaCopia: one copy whatever the settings say.
// Errors go to the error dialog ("ImprimirComprobante"): Retry repeats the
// failing step, Ignore goes on, Abort leaves the request. A voucher that is
// not there, or a certificate of a tax the payment order did not retain
// (CertificadoSinRetencion), prints nothing: the operator is told why (an
// unattended run keeps the reason, SinOperador). A print of rows another
// program took since the fill (sello_buffer.h) is refused; within a try of
// ConReintentosDelBuffer that another follows, nobody is asked: the request
// is left, and the caller fills and prints again.
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& Formulario, QStringList& CamposOrden, QString& FormulaSeleccion,
                         const QStringList& FormulasAdicionales, int16_t& Destino, bool SinFiltroComprobante,
                         const QString& Fecha, const QString& TipoAsientos, bool& EsContable, bool UnaCopia);

// Whether the form of a voucher type reads the print buffer. Purchase
// vouchers (C_MV_CPTE), stock and accounting vouchers and the retention
// certificates asked for by their tax print from their own tables: a buffer
// fill writes nothing for them. Database errors raise.
bool SeImprimeDelBuffer(const QString& TC);

// Whether a voucher type is a stock or accounting one (its system in
// V_TA_CPTE is "STOCK" or "CONTABLE"; goods received "IR" too): such a
// voucher has no customer or supplier account. Database errors raise.
bool EsTipoStockOContable(const QString& TC);

// Why a retention certificate is not printed: the payment order did not
// retain its tax (no entry with an amount on the tax's retention account of
// TA_CUENTASIVA), and the certificate would be a blank page. The
// certificate is asked for by its tax ("IBR", "IVA", "GAN", "SUSS" as TC) or
// by its form on the payment order ("RETIBR", "RETIVA", "RETIGAN",
// "RETSUSS" as Formulario). Empty when the tax was retained or nothing asks
// for a certificate; a payment order that is not there has no certificate
// either. Database errors raise.
QString CertificadoSinRetencion(const QString& TC, const QString& IdComprobante, const QString& Formulario);

// The printer name and port of a printer value ("name|port", or a name
// without a port).
void SepararImpresora(const QString& valor, QString& nombre, QString& puerto);

}  // namespace kv::vouchers
