// Kitchen-printer tickets: an order voucher printed as ESC/POS text on the
// workstation's kitchen printer, a receipt printer on a serial port
// (9600 baud, no parity, 8 data bits, one stop bit). Three variants come
// out of one routine: the full ticket (every item with its price and the
// total), the kitchen ticket (items still to prepare, articles marked "C")
// and the bar ticket (items still to invoice, articles marked "B").
//
// Which printer and port belong to the workstation, and which blocks the
// ticket carries, come from "Comanderas.cfg" (comandera_config.h).
//
// Settings (kestrova.conf, [Ajustes]):
// - "PuertoCOM<n>": the device of the port "COM<n>" of the file; by
//   default /dev/ttyS<n-1> ("COM1" is /dev/ttyS0). A site names its own,
//   such as /dev/ttyUSB0 or a /dev/serial/by-id/ path.
// - "ComanderaPaginaCodigos": the printer's single-byte code page
//   (default windows-1252; an unknown name is read as the default).
//
// The ticket is built whole before the port is opened: a voucher that
// can't be read, a port that can't be opened or a missing printer send
// nothing.
#pragma once

#include "comandera_config.h"
#include "outside/vb/vb.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kv {

namespace comandera {

inline constexpr int kAnchoImporte = 33;      // item and amount lines
inline constexpr int kAnchoDescripcion = 27;  // pieces of a description
inline constexpr int kPiezasDescripcion = 3;  // at most

// Print modes and alignments of the prefix.
enum : char { kNormal = 0x00, kDobleAncho = 0x20 };
enum : char { kIzquierda = 0, kCentrado = 1, kDerecha = 2 };

// One article line of the voucher as the ticket reads it.
struct Item {
    QString descripcion;
    Moneda precio;     // unit price ("Importe")
    Moneda cantidad;   // ordered ("Cantidad")
    Moneda preparada;  // already prepared ("Cantidadpreparada")
    Moneda facturada;  // already invoiced ("CANTIDADAFACTURAR")
    QString talle;     // routing letters of the article ("talledefault")
};

// What the ticket shows of one voucher.
struct Comprobante {
    QString tc, id;
    QString encabezado1;  // the header texts, already resolved
    QString encabezado2;
    QString mesa;     // "transporte"
    QString mozo;     // the waiter's name
    QString cliente;  // "Nombre"
    Moneda total;     // "Importe"
    QVector<Item> items;
    QDateTime fecha;  // when it is printed
};

// ESC "!" n, CR, ESC "a" m.
QByteArray Prefijo(char modo, char alineacion);
// GS "V" 0.
QByteArray Corte();

// "[" quantity " X $ " price "]".
QString CantidadPorPrecio(const Moneda& cantidad, const Moneda& precio);
// The lines of a description on a kitchen or bar ticket: the quantity and
// the first 27 characters, then up to two more pieces of 27 after six
// blanks; what follows the 81st character is not printed.
QStringList LineasDescripcion(const Moneda& cantidad, const QString& descripcion);
// "TOTAL $" and the amount right-aligned in 9 (a longer amount is kept whole).
QString LineaTotal(const Moneda& total);

// The quantity the ticket prints for an item, or false when the item is not
// on this ticket (kitchen: still to prepare and marked "C"; bar: still to
// invoice and marked "B"; both: both tests, the bar quantity printed).
bool CantidadEnTicket(const Item& item, bool cocina, bool barra, Moneda& cantidad);
// Unit price by quantity, rounded half to even to 2 decimals.
Moneda ImporteItem(const Moneda& precio, const Moneda& cantidad);

// The whole ticket, piece by piece (a prefix, a line with its LF, the cut),
// the text in the given code page; bytes of the text below 0x20 go as blanks.
QVector<QByteArray> ArmarTicket(const ConfigComandera& config, const Comprobante& c, bool cocina, bool barra,
                                const QString& pagina);

// The printer name of a destination text ("Comandera :" removed, any case).
QString NombreDestino(const QString& destino);
// The port number of the "Puerto" field ("COM" removed, any case); 0 when
// it names none.
int NumeroPuerto(const QString& puerto);
// The device of a port number (setting "PuertoCOM<n>", else /dev/ttyS<n-1>).
QString DispositivoPuerto(int numero);
// The printer's code page (setting "ComanderaPaginaCodigos").
QString PaginaCodigos();

namespace testing {
// The clock of the ticket's date line (an invalid value: the real clock).
void FijarHora(const QDateTime& ahora);
}  // namespace testing

}  // namespace comandera

// The amount line: the text fitted to width - 9 characters, "$ " and the
// amount with two decimals right-aligned in 7; an amount longer than that
// is kept whole and the line grows.
QString FormateaImporteComandera(const QString& texto, const Moneda& importe, int ancho = comandera::kAnchoImporte);

// Prints the voucher (TC, IdComprobante) on the kitchen printer named in
// the destination text ("Comandera :" and a name, or alone for the
// workstation's first printer). cocina, barra: the kitchen or bar ticket;
// neither: the full ticket. Failures are told to the operator.
void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& destino, bool cocina,
                        bool barra);

}  // namespace kv
