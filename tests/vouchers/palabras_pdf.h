// A printed page read back word by word: the words of a PDF page where
// pdftotext places them, and the amounts as a comma-decimal locale writes
// them.
#pragma once

#include "support/fixtures.h"

#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace kvtest {

struct Palabra {
    QString texto;
    QRectF caja;  // points
};

// The words of a page as pdftotext places them, in reading order.
inline std::vector<Palabra> Palabras(const QString& pdf, int pagina = 1) {
    const QString n = QString::number(pagina);
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Palabra> v;
    for (auto it = re.globalMatch(ProgramOutput(QStringLiteral("pdftotext"), {"-bbox", "-f", n, "-l", n, pdf, "-"}));
         it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        v.push_back({m.captured(5), QRectF(a, b)});
    }
    return v;
}

// An amount as the comma-decimal locale prints it ("1.350,00").
inline double Importe(QString texto) {
    texto.remove(QLatin1Char('.'));
    return texto.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

}  // namespace kvtest
