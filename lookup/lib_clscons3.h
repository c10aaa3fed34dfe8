// The lookup dispatcher: builds the query of a lookup from the
// query-definition file or from the table's own columns and shows the grid
// or the tree lookup window.
#pragma once

#include "coleccion.h"

#include <QString>
#include <QVariant>

namespace kv {

class Lib_ClsCons3 {
public:
    Coleccion CmpsDevueltos;
    Coleccion Valores = NuevaColeccion();
    Coleccion Cantidades = NuevaColeccion();
    bool Checks = false;
    QVariant ValorDevuelto;
    QString gConnString;
    QString gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;

    void ConsultaSearch(QString sql, Coleccion& CmpsDevueltos, QString& Clave, QString& CampoBusqueda, QString& Where,
                        QString& SentenciaOpcional, bool& TreeView);

    // The query a lookup shows (steps before a window is shown). False when
    // the lookup must not go on (a definition with one column and no search
    // column: the operator has been told).
    bool ArmarConsulta(QString& sql, QString& CampoBusqueda, const QString& Where, const QString& SentenciaOpcional);
};

// The program's instance, created on first use.
Lib_ClsCons3& objConsulta();

// Starts the dispatcher on a connection: its connection string, and the
// query-definition file "consultas.kvs" of the program folder (written with
// the default definitions when missing).
void IniciarConsultas(const QString& cadenaConexion);

// The row limit of the lookups: the key "TopConsArt", 1000 when 0 or missing.
int LimiteConsultas();

}  // namespace kv
