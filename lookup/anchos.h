// The arithmetic of the grid lookup's layout, in twips (15 per pixel), and
// the column-width file "CONSULTASLEN.KVS".
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "outside/vb/twips.h"

namespace kv::anchos {

inline int APixeles(double twips) { return int(twips / kTwipsPorPixel + 0.5); }
inline double ATwips(int pixeles) { return double(pixeles) * kTwipsPorPixel; }

// The width, in characters, of a column for a field: its defined size
// (12 for money and numeric fields), capped at 60, plus 10 with "@10".
int AnchoCaracteres(int tamanoDefinido, bool numerico, bool ampliar);

// Sizes that follow the column widths (CalcularAncho).
struct Medidas {
    QVector<double> izquierdaCaja, anchoCaja;  // search boxes, per column
    double anchoLista = 0, anchoPanel = 0, anchoBarra = 0;
    int maximoBarra = 0;
    double anchoVentana = 0;
};
Medidas CalcularAncho(const QVector<double>& anchosColumnas, double anchoPantalla);

// Positions that follow the window's size (Form_Resize).
struct Disposicion {
    double altoPanel, altoLista, anchoPanel, anchoLista, arribaMarco, arribaBarra, anchoBarra;
    double izquierdaMarco, anchoMarco, izqAceptar, izqCancelar, izqNueva, anchoTitulo;
};
Disposicion Disponer(double anchoVentana, double altoVentana, double altoMarco, double altoBarra, double anchoBoton,
                     double anchoBotonNuevo);

// One line of the file: the table and its widths.
struct Linea {
    QString tabla;
    QVector<double> anchos;
};
// Reads one line ("table","w1|w2|"). False for a damaged line.
bool LeerLinea(const QString& texto, Linea& linea);
QString EscribirLinea(const QString& tabla, const QVector<double>& anchos);

// The file's lines; danada tells that some line could not be read (those
// lines are left out).
QVector<Linea> LeerArchivo(const QString& ruta, bool* danada = nullptr);
// Writes the table's line: every line of other tables is kept byte for byte
// in its order (damaged ones too), the table's own lines give way to its new
// line, last; written to "CONSULTASLEN.AUX" and renamed over the file, so the
// file is only ever replaced by a complete one. Raises VbError when it cannot
// be written.
void GrabarArchivo(const QString& ruta, const QString& tabla, const QVector<double>& anchos);
// The file's path in the program folder.
QString RutaArchivo();

}  // namespace kv::anchos
