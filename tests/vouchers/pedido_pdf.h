// The voucher print request printing for real: the program's forms in the
// program folder, a voucher printed to a PDF file and its text read back.
#pragma once

#include "pedido.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace kvtest {

class PedidoPdf : public PedidoTest {
protected:
    void SetUp() override {
        PedidoTest::SetUp();
        imprimir = true;
        // The program's forms in the program folder.
        QDirIterator it(SourcePath(QStringLiteral("reports")), {QStringLiteral("*.rpt")}, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile::copy(f, pf.path() + QFileInfo(f).fileName());
        }
    }
    // Prints a voucher of the demo to a PDF file through the print request
    // and returns the file's text.
    QString pdf(const QString& tc, const QString& id, QStringList formulas = {}) {
        const QString archivo = pf.tempDir() + tc + id + QStringLiteral(".pdf");
        kv::ClsReporte& r = kv::objReporte();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        r.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        Pedido p{tc, id};
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.formulas = formulas;
        p.unaCopia = true;
        imprimirCpte(p);
        for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
        return PdfText(archivo);
    }
    // What a voucher's lines add up to with their tax, summed apart from its
    // header: its tasks, its materials and its other concepts.
    double sumaDeLineas(const QString& tc, const QString& id) {
        const QString de = " WHERE TC = '" + tc + "' AND IDCOMPROBANTE = '" + id + "'";
        return escalar("SELECT (SELECT COALESCE(SUM(Total), 0) FROM V_MV_CPTETAREAS" + de +
                       ") + (SELECT COALESCE(SUM(Total), 0) FROM V_MV_CPTEINSUMOS" + de +
                       ") + (SELECT COALESCE(SUM(Importe), 0) FROM V_MV_CPTE_Observ" + de + " AND Tipo_Obs = 'OC')")
            .toDouble();
    }
};

// The first amount printed after a label, its last separator the decimal
// one ("1.512,50", "3515,00" and "3815.00" give 1512.50, 3515 and 3815).
inline double ImporteTras(const QString& texto, const QString& etiqueta) {
    const qsizetype i = texto.indexOf(etiqueta);
    if (i < 0) return -1;
    static const QRegularExpression re(QStringLiteral("(\\d[\\d.,]*)[.,](\\d\\d)\\b"));
    const auto m = re.match(texto, i + etiqueta.size());
    if (!m.hasMatch()) return -1;
    QString entero = m.captured(1);
    entero.remove(QLatin1Char('.'));
    entero.remove(QLatin1Char(','));
    return (entero + QLatin1Char('.') + m.captured(2)).toDouble();
}

}  // namespace kvtest
