// Small reports for the tests of the report outputs, made without a
// database, and the program's forms put in a program folder.
#pragma once

#include "outside/report/salida.h"
#include "outside/vb/vb.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

// The source of a report of `filas` rows, each "<texto> renglon <n>" in one
// column; falla: the source breaks after the first row, as a report whose
// data fails midway.
inline kv::rep::FuenteBandas ReporteDePrueba(const QString& texto, int filas = 3, bool falla = false) {
    return [texto, filas, falla](kv::rep::SalidaBandas& s) {
        kv::rep::InfoReporte info;
        info.titulo = QStringLiteral("Reporte de prueba");
        info.columnas = {0.0};
        s.inicio(info);
        for (int i = 1; i <= filas; ++i) {
            kv::rep::Banda b;
            b.alto = 6;
            kv::rep::Item it;
            it.texto = texto + QStringLiteral(" renglon %1").arg(i);
            it.r = QRectF(0, 0, 120, 5);
            b.items.push_back(it);
            s.banda(b);
            if (falla) throw kv::VbError(3021, QStringLiteral("los datos se cortaron"));
        }
        s.fin();
    };
}

// The program's forms (reports/*.rpt of the source tree) copied into a folder.
inline void CopiarFormularios(const QString& carpeta, const QString& fuentes) {
    QDirIterator it(fuentes, {QStringLiteral("*.rpt")}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile::copy(f, carpeta + QFileInfo(f).fileName());
    }
}

}  // namespace kvtest
