// Report definitions: the ".rpt" text files of the program folder, read
// into memory. The format is described in reports/README-formato.md and in
// the header comment of every definition.
#pragma once

#include "formula.h"

#include <QColor>
#include <QMap>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <map>
#include <memory>
#include <vector>

namespace kv::rep {

// SinDatos: printed in place of the report footer when a run has no rows.
enum class TipoSeccion {
    EncabezadoReporte,
    EncabezadoPagina,
    EncabezadoGrupo,
    Detalle,
    PieGrupo,
    PieReporte,
    PiePagina,
    SinDatos
};

enum class TipoElemento {
    Texto,
    Campo,
    Especial,
    Suma,
    Cuenta,
    Promedio,
    Minimo,
    Maximo,
    Linea,
    Caja,
    Imagen,
    Subreporte
};

struct Estilo {
    QString fuente = QStringLiteral("DejaVu Sans");
    double tam = 8;
    bool negrita = false, cursiva = false, subrayado = false, multilinea = false, borde = false;
    bool crece = false;       // the box (and its band) grows to hold the whole text
    int alineacion = 0x0001;  // Qt::AlignLeft
    QString formato;          // number or date mask
    QColor color = Qt::black;
    QColor fondo;         // invalid: none
    double grosor = 0.2;  // lines and boxes, mm
};

struct Elemento {
    TipoElemento tipo = TipoElemento::Texto;
    QRectF r;        // mm, relative to the section
    QString texto;   // Texto: the text; Especial: the kind; Imagen: file; Subreporte: name
    NodoPtr expr;    // Campo, summaries, Imagen from a field
    int grupo = -1;  // summaries: 0 report, n group n, -1 the section's own
    NodoPtr suprimir;
    std::vector<std::pair<NodoPtr, NodoPtr>> enlaces;  // Subreporte: its field = the main report's value
    Estilo estilo;
    int linea = 0;
};

struct Seccion {
    TipoSeccion tipo = TipoSeccion::Detalle;
    int grupo = 0;  // group headers and footers: 1..n
    double alto = 5;
    NodoPtr suprimir;
    bool nuevaPaginaDespues = false;
    bool repetir = false;              // group headers: again at the top of every page that continues the group
    bool mantenerConAnterior = false;  // on the page of the band printed before it
    std::vector<Elemento> elementos;
    int linea = 0;
};

struct Union {
    QString vista;
    bool izquierda = false;
    NodoPtr condicion;
    int linea = 0;
};

struct Orden {
    NodoPtr campo;
    bool descendente = false;
};

// Roll paper (tickets): the code is kPapelRollo plus the roll's width in mm;
// each page is as long as its content.
constexpr int kPapelRollo = 100000;

struct FormulaDef {
    QString nombre;  // as written
    QString texto;
    NodoPtr expr;
    int linea = 0;
};

struct Definicion {
    QString archivo;  // the file it was read from (empty for texts)
    QString carpeta;  // its folder, for pictures
    QString nombre;   // subreports: their name
    QString titulo;
    int papel = QPageSize::A4;  // a QPageSize::PageSizeId, or roll paper (kPapelRollo + width)
    bool horizontal = false;
    QMarginsF margenes{10, 10, 10, 10};  // mm
    Estilo estiloBase;
    // Data source.
    QString origen;
    QString consulta;
    std::vector<Union> uniones;
    NodoPtr seleccion;
    std::vector<Orden> orden;
    std::vector<Orden> grupos;                                   // group 1 first
    QMap<QString, FormulaDef> formulas;                          // key: upper-case name
    std::vector<Seccion> secciones;                              // in printing order
    std::map<QString, std::shared_ptr<Definicion>> subreportes;  // key: upper-case name
};
using DefinicionPtr = std::shared_ptr<const Definicion>;

// Reads a definition file; errors name the file and the line.
DefinicionPtr LeerDefinicion(const QString& archivo);
DefinicionPtr AnalizarDefinicion(const QString& texto, const QString& archivo);

// True when the text of a file starts as a definition (not a saved report).
bool PareceDefinicion(const QByteArray& inicio);

QString NombreSeccion(TipoSeccion t, int grupo);

}  // namespace kv::rep
