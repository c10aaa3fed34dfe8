// One row of the print buffer (Aux_MV_Cpte), as every fill writes it: the
// columns are collected, then the row is inserted with its values bound
// (never written as literals: texts keep their apostrophes).
#pragma once

#include "outside/db/conexion.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kv::vouchers {

// Columns of a print row and their values.
using Columnas = QVector<QPair<QString, QVariant>>;

// Texts are never Null in a print row: a null text is the empty text.
QVariant ValorDeFila(const QVariant& valor);

class FilaImpresion {
public:
    FilaImpresion() = default;
    explicit FilaImpresion(const Columnas& columnas);

    // Sets a column. A column set again (its name without regard to case)
    // keeps its place and takes the new value (as ValorDeFila writes it).
    void Columna(const QString& nombre, const QVariant& valor);
    const Columnas& columnas() const { return columnas_; }

    // Inserts the row on the connection; a refused statement raises the
    // connection's error (the caller's error rule decides what follows).
    void Insertar(ClsConexion& cn) const;

private:
    Columnas columnas_;
};

}  // namespace kv::vouchers
