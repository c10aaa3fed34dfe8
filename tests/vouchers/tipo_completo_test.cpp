// The print request takes the type code as the buffer fill hands it back:
// "FC" filled becomes "FC  ", and still prints through the form of "FC-A".
#include "pedido_pdf.h"

#include "vouchers/buffer.h"

#include <gtest/gtest.h>

namespace kvtest {

TEST_F(PedidoPdf, ATypeCodeFilledToFourCharactersFindsItsForm) {
    struct Caso {
        const char* tc;
        const char* id;
        const char* numero;
    } casos[] = {{"FC", "000100000101A", "Nº 0001-00000101"}, {"fc", "000100000102B", "Nº 0001-00000102"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        QString tc = QString::fromUtf8(c.tc);
        const QString id = QString::fromUtf8(c.id);
        ASSERT_EQ(kv::vouchers::GeneraAuxiliarComprobante(tc, id).comprobantes, 1);
        ASSERT_EQ(tc.size(), 4);  // as the fill gives it back
        const QString texto = pdf(tc, id);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.numero))) << texto.toStdString();
        EXPECT_EQ(archivos().value(0), QStringLiteral("Factura.rpt"));
        EXPECT_TRUE(cuadros().empty());
        llamadas.clear();
    }
}

}  // namespace kvtest
