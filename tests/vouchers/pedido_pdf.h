// The voucher print request printing for real: the program's forms in the
// program folder, a voucher printed to a PDF file and its text read back.
#pragma once

#include "pedido.h"

namespace kvtest {

class PedidoPdf : public PedidoTest {
protected:
    void SetUp() override {
        PedidoTest::SetUp();
        imprimir = true;
        formulariosDelPrograma();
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

}  // namespace kvtest
