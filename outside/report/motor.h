// The report engine: runs a definition over the data of the family's
// database and hands the resulting bands (one printed section each) to an
// output. Rows are streamed: only the current and the previous row are held.
#pragma once

#include "definicion.h"

#include <QDateTime>
#include <QRgb>
#include <QStringList>
#include <vector>

namespace kv {
class ClsConexion;
}

namespace kv::rep {

// One thing printed, in mm relative to its band.
struct Item {
    enum Clase : quint8 { Texto, Linea, Caja, Imagen };
    enum Marca : quint8 {
        Negrita = 1,
        Cursiva = 2,
        Subrayado = 4,
        Multilinea = 8,
        Borde = 16,
        EsNumero = 32,
        NumeroPagina = 64,
        EsFecha = 128
    };
    Clase clase = Texto;
    quint8 marcas = 0;
    qint32 alineacion = 1;
    QRectF r;
    QString texto;
    QString fuente;
    float tam = 8;
    float grosor = 0.2f;
    QRgb color = 0xff000000;
    QRgb fondo = 0;     // alpha 0: none
    double numero = 0;  // the value of numbers (dates: the Julian day), for spreadsheets
    QString formato;    // the mask of numbers and dates (empty: the short date)
    QByteArray imagen;  // encoded picture
    bool tiene(Marca m) const { return marcas & m; }
};

struct Banda {
    TipoSeccion tipo = TipoSeccion::Detalle;
    qint32 grupo = 0;
    double alto = 0;
    bool nuevaPaginaDespues = false;
    bool conAnterior = false;  // goes to a new page together with the band before it
    bool repetida = false;     // on a page: a group header repeated there (grupo: its level)
    std::vector<Item> items;
};

struct InfoReporte {
    QString titulo;
    int papel = QPageSize::A4;
    bool horizontal = false;
    QMarginsF margenes{10, 10, 10, 10};
    Banda encabezadoPagina, piePagina;  // alto 0: none
    std::vector<double> columnas;       // distinct x of the printed elements (spreadsheets, rich text)
    QDateTime fechaImpresion;
    QSizeF tamanoPagina() const;  // mm, oriented; roll paper: its width and the longest page
    bool rollo() const { return papel >= kPapelRollo; }
};

class SalidaBandas {
public:
    virtual ~SalidaBandas() = default;
    virtual void inicio(const InfoReporte& info) = 0;
    virtual void banda(const Banda& b) = 0;
    virtual void fin() = 0;
    // Groups (level 1 the outermost): a group opens after its header bands,
    // with the band that heads every page continuing it (alto 0: none), and
    // closes after its footer bands, with the groups inside it. Outputs
    // without pages leave them aside.
    virtual void abrirGrupo(int /*nivel*/, const Banda& /*repetida*/) {}
    virtual void cerrarGrupo(int /*nivel*/) {}
};

// One run of a report.
struct Pedido {
    QStringList formulas;     // "name = value" assignments, override the definition's
    QString seleccion;        // selection formula of the caller (ANDed to the definition's)
    QStringList orden;        // "+{VIEW.FIELD}" / "-{VIEW.FIELD}"
    QStringList subreportes;  // subreports that also receive the formulas and the selection's parts on their data
    ClsConexion* conexion = nullptr;
    std::vector<NodoPtr> condiciones;  // further conditions, ANDed (a subreport's share of the selection)
};

// How the last run read its data (for tests and the benchmark).
struct Diagnostico {
    QString sql;
    bool agrupadoEnSql = false;
    long filas = 0;
};

// Runs a report. A subreport named in the request that the report doesn't
// hold is an error.
void GenerarReporte(const Definicion& def, const Pedido& pedido, SalidaBandas& salida, Diagnostico* diag = nullptr);

}  // namespace kv::rep
