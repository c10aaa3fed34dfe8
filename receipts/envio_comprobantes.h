// The automatic mailing of a voucher by its mailing rule, the recipients of
// an account's vouchers, the report export with its retry dialog and the
// special mail to an account with its style sheet.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

// ---- Recipients.

// The addresses, joined with ";", to which a voucher of type TC goes for the
// account: its contacts with mailPGCB set and an address (receipts and
// payment orders "PG", "OPG", "PGFP", "CB", "CBFP", "CBCT" also need
// mailPGCB, "OT" vouchers MAILOT, "OC" vouchers MAILOC), in the order they
// are read; when none qualifies, the account's own mail of ma_cuentasadic
// (without a trailing ";"). Empty when there is nothing. Database errors
// raise.
QString ObtieneMailsContactos(const QString& TC, const QString& Cuenta);

// The account of a voucher: the customer or supplier of its header
// (V_MV_CPTE, else the purchase vouchers of C_MV_CPTE; a retention
// certificate asked for by its tax, the payment order's of the same id),
// trimmed. Empty when the voucher has no header with an account (stock
// movements, entries, cash closings) or is not there. Database errors raise.
QString CuentaDelComprobante(const QString& TC, const QString& Id);

// ---- The attachment.

// What a configured attachment format ("eMail_formatoadjunto") prints:
// "HTML"/"HTM" 22, "RTF" 15, "XLS" 25, "RPT" 7; empty or "PDF" is printed as
// a report file ("RPT", 7) and then exported to PDF (31). Any other text is
// not known (conocido false): there is no export code for it.
struct FormatoAdjunto {
    QString configurado;       // trimmed; "PDF" when empty
    QString extensionImpreso;  // extension of the printed file ("RPT" for PDF)
    int32_t tipoImpreso = 0;   // export code of the printed file
    bool pdf = false;          // the printed file is exported to a PDF
    bool conocido = false;
};
FormatoAdjunto FormatoDeAdjunto(const QString& configurado);

// Makes the folder of one mailing under the temporary folder:
// E-MAILS/ENVIOS/<dd-mm-yyyy>/<hh.mm.ss>, and, when a mailing of the same
// second made that one already, "<hh.mm.ss>-2", "-3"... Returns it with a
// trailing "/"; raises when it can't be made.
QString CrearCarpetaEnvio(const QDateTime& momento = QDateTime::currentDateTime());

// The stem of a mailing's file names: the account code with every character
// that a file name can't hold (folder separators, ":", "*", "?", quotes,
// "<", ">", "|", control characters) as "_"; "." and ".." become "_".
QString NombreArchivoEnvio(const QString& cuenta);

// Exports a printed report file to another format (31 PDF) as the report
// window's export does, asking the operator on each error: Retry exports
// again, Ignore and Abort give up (the output is then not written). A
// missing report file is told without a question. Without an operator
// (SinOperador) nothing is asked or told: the error is kept and the export
// given up.
void ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t TipoFormato);

// ---- The print buffer of one voucher.

// True when the voucher prints as a receipt (its form with every copy, no
// entry form): receipts and payment orders from the receipt buffer, and the
// retention certificates asked for by their tax ("IBR", "IVA", "GAN",
// "SUSS") from their payment order.
bool SeImprimeComoRecibo(const QString& TC);

// Fills the print buffer of one voucher (Id: point of sale, number and
// letter) as the automatic mailing prints it: receipts and payment orders
// through the receipt buffer, with the configured copies per page
// ("CobranzasCopiasPorPagina") and items ("CobranzasItems"), a payment order
// restricted to Cuenta; every other voucher through the voucher buffer, 3
// title lines, the user's old rows deleted (desatendido: no message box).
// parametros receives the receipt's report parameters in elements 1 to 11.
// A retention certificate asked for by its tax, and the purchase, stock and
// accounting vouchers, print from their own tables (SeImprimeDelBuffer):
// nothing of theirs is filled. Returns the empty text when the buffer holds
// the whole voucher (or the voucher needs none), else why it does not (the
// first error kept, the voucher not found, or a certificate of a tax the
// payment order did not retain). Errors that the fills raise reach the
// caller.
QString LlenarBufferDeComprobante(const QString& TC, const QString& Id, const QString& Cuenta, QStringList& parametros,
                                  bool desatendido);

// ---- The automatic mailing.

// The sending window is in use: a caller waits on it or it is open (the
// operator's). No mailing takes it over then.
bool VentanaEnvioEnUso();

// Writes a failure row to the sending log v_ma_emailmov without the sending
// window: the voucher, the reason (Status), the sender and the subject.
void RegistrarEnvioFallido(const QString& TC, const QString& IdComprobante, const QString& Cuenta,
                           const QString& motivo, const QString& de = QString(), const QString& asunto = QString());

// Mails one voucher by the first active mailing rule of v_ma_email whose
// codigoactivador lists TC as one of its codes (separated by blanks, ",",
// ";" or "|"):
// - fills the print buffer (receipts and payment orders through the receipt
//   buffer, every other voucher through the voucher buffer) and prints the
//   voucher twice through the print request into a new sending folder: an
//   HTML copy and the attachment in the configured format (a PDF by
//   default);
// - fills the sending window: the rule's sender, the account's contacts (else
//   the rule's recipients), the rule's subject with "(TC id)", its message,
//   the attachment and the customer's WhatsApp number;
// - sends at once when the rule says SinConfirmacion (the window is never
//   shown), else shows the window and waits until the operator sends or
//   closes it. The window is unloaded at the end.
// Cuenta: the voucher's own account (CuentaDelComprobante), blanks around it
// not counting; blank is the voucher's own. Another account is refused:
// nothing is printed or sent, and the failure row (on screen, a notice) says
// why. A voucher without an account of its own (stock movements, goods
// received, accounting entries) goes only to its rule's recipients (Para),
// never to an account's contacts: an account named for it is refused the
// same way (its id, what a blank account becomes, is no account). The
// account the run used is written back: the voucher's own as the database
// holds it, or the voucher id when it has none.
// A print refused because another program of the buffer's key took the
// buffer since the fill is made again after a new fill, a few times
// (vouchers::ConReintentosDelBuffer); only when every try was refused does
// the run fail with that reason. PorPantalla:
// the voucher is shown on screen and nothing is mailed. ForzarEnvio: no rule
// is read; the window is filled from the configuration and the contacts and
// always shown (PorPantalla is cleared, written back).
// Only a whole voucher is mailed. Nothing is sent, and one failure row is
// written to the sending log, when there is no active rule, the sending
// window is in use (the operator is told when the run is attended), the
// configured format is not known, the print buffer does not hold the whole
// voucher (a failed or abandoned fill), the attachment was not made, an
// error left the run, or (without the window) there is no recipient.
// A rule marked SinConfirmacion runs unattended: nothing asks or tells the
// operator (SinOperador); the first error met ends the run and is the
// reason of its failure row. Other runs take their errors to the error
// dialog (titled "Aceptar"). On screen (PorPantalla) the voucher is shown
// whatever the format, and nothing is logged.
void VerificaeMail(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool& PorPantalla,
                   bool ForzarEnvio = false);

// ---- The special mail.

// The path of the last style sheet written.
extern QString gRutaEstiloCss;

// Writes "Style_CtrlDIFF.css" into the folder (replacing it): the fixed
// rules, and one ".TableRowClasificacion<code>" rule per classification of
// ta_clasificaciones with a colour, its background the colour in HTML.
// Errors raise.
void GenerarEstiloCtrlDiff(const QString& carpeta);

// Prepares a mail to an account whose body is the HTML file Arch: the
// recipient is the account's mail (ma_cuentasadic), the sender the user's
// (ta_usuarios), the body file's lines joined make the message, the file is
// attached and previewed, the style sheet is written to the temporary
// folder, and the window is shown without waiting. An empty Arch sets the
// sender and shows nothing. A window in use (VentanaEnvioEnUso) is left
// as it is: the operator is told and a failure row is logged. Errors raise.
void EnviarMail_Especial(const QString& Cuenta, const QString& Arch);

}  // namespace kv
