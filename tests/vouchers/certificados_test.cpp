// A retention certificate of a tax the payment order did not retain would
// be a blank page: nothing is printed, and whoever asked is told why, once
// (an operator by a notice, an unattended run by the reason it keeps).
#include "pedido_pdf.h"

#include "startup/errores.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kvtest {
namespace {

struct SinRetencion {
    const char* tc;
    const char* id;
    const char* formulario;  // the form asked for (nullptr: the type)
    const char* aviso;       // what the notice says
};

// The demo's payment orders: 0002-00000001X retained VAT, income tax and
// gross income; 0002-00000002X social security only.
const SinRetencion kCasos[] = {
    {"SUSS", "000200000001X", nullptr, "La orden de pago PG 0002-00000001X no retuvo SUSS"},
    {"PG", "000200000001X", "RETSUSS", "La orden de pago PG 0002-00000001X no retuvo SUSS"},
    {"IVA", "000200000002X", nullptr, "La orden de pago PG 0002-00000002X no retuvo IVA"},
    {"GAN", "000200000002X", nullptr, "La orden de pago PG 0002-00000002X no retuvo Ganancias"},
    {"IBR", "000200000002X", nullptr, "La orden de pago PG 0002-00000002X no retuvo Ingresos Brutos"},
    {"pg", "000200000002X", "RetIbr", "La orden de pago PG 0002-00000002X no retuvo Ingresos Brutos"},
};

class Certificados : public PedidoPdf {
protected:
    // Asks for the certificate to a PDF file; true when the file was written.
    bool pedir(const SinRetencion& c, const QString& archivo) {
        kv::ClsReporte& r = kv::objReporte();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        r.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        Pedido p{QString::fromLatin1(c.tc), QString::fromLatin1(c.id)};
        if (c.formulario) p.formulario = QString::fromLatin1(c.formulario);
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.unaCopia = true;
        imprimirCpte(p);
        return QFileInfo::exists(archivo);
    }
};

}  // namespace

TEST_F(Certificados, ATaxNotRetainedPrintsNothingAndTellsTheOperator) {
    Coma coma;
    int n = 0;
    for (const SinRetencion& c : kCasos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        llamadas.clear();
        const QString archivo = pf.tempDir() + QStringLiteral("operador%1.pdf").arg(++n);
        EXPECT_FALSE(pedir(c, archivo));
        EXPECT_TRUE(impresiones().empty());
        ASSERT_EQ(cuadros().size(), 1u);
        EXPECT_TRUE(cuadros()[0].prompt.startsWith(QString::fromUtf8(c.aviso))) << cuadros()[0].prompt.toStdString();
        cuadros().clear();
    }
    // Each notice is in the error log too, once.
    QFile log(kv::CarpetaTemporal() + QStringLiteral("KVERR.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lineas = QString::fromUtf8(log.readAll());
    for (const SinRetencion& c : kCasos) EXPECT_EQ(lineas.count(QString::fromUtf8(c.aviso)), 1) << lineas.toStdString();
}

TEST_F(Certificados, ATaxNotRetainedPrintsNothingAndAnUnattendedRunKeepsWhy) {
    Coma coma;
    int n = 0;
    for (const SinRetencion& c : kCasos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        llamadas.clear();
        kv::SinOperador sinOperador;
        const QString archivo = pf.tempDir() + QStringLiteral("desatendido%1.pdf").arg(++n);
        EXPECT_FALSE(pedir(c, archivo));
        EXPECT_TRUE(impresiones().empty());
        EXPECT_TRUE(cuadros().empty());
        ASSERT_EQ(sinOperador.errores().size(), 1u);
        EXPECT_TRUE(sinOperador.errores()[0].description().startsWith(QString::fromUtf8(c.aviso)))
            << sinOperador.errores()[0].description().toStdString();
    }
}

// The taxes the payment orders retained print their certificates, with the
// amount retained.
TEST_F(Certificados, ARetainedTaxPrintsItsCertificate) {
    Coma coma;
    // The last text: the amount retained as printed.
    const SinRetencion retenidos[] = {{"SUSS", "000200000002X", nullptr, "48,40"},
                                      {"IBR", "000200000001X", nullptr, "100,00"},
                                      {"PG", "000200000001X", "RETIVA", "300,00"},
                                      {"GAN", "000200000001X", nullptr, "250,00"}};
    int n = 0;
    for (const SinRetencion& c : retenidos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString archivo = pf.tempDir() + QStringLiteral("retenido%1.pdf").arg(++n);
        EXPECT_TRUE(pedir(c, archivo));
        for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
        cuadros().clear();
        const QString texto = PdfText(archivo);
        EXPECT_TRUE(texto.contains(QStringLiteral("Importe retenido $"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.aviso))) << texto.toStdString();
    }
}

}  // namespace kvtest
