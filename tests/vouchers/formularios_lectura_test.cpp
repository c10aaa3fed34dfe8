// The voucher forms say what the voucher holds, read back from the PDF that
// the print request writes under a comma-decimal locale: lines that add up
// to the totals stated, the voucher's own footer, currency and title, the
// agency's pictures only with an authorisation, and every value of a line
// printed whole and visible.
#include "palabras_pdf.h"
#include "pedido_pdf.h"

#include "receipts/recibos.h"
#include "vouchers/buffer.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace kvtest {

namespace {

// Every word of every page is read whole where it stands: inside the printed
// area of the page (A4, 10 mm margins), over no other word, and inked to its
// last letters (a value cut by its box leaves the end of the word blank).
void ExpectLegible(const QString& pdf) {
    constexpr double kMm = 72 / 25.4, kEscala = 2;  // the page drawn at 144 dpi
    const QRectF area(10 * kMm - 1, 10 * kMm - 1, 190 * kMm + 2, 277 * kMm + 2);
    for (int p = 1; p <= PdfPages(pdf); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const QString png = pdf + QStringLiteral("-%1").arg(p);
        QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "144", "-png", "-singlefile", "-f", QString::number(p),
                                                       "-l", QString::number(p), pdf, png});
        const QImage pagina(png + QStringLiteral(".png"));
        ASSERT_FALSE(pagina.isNull());
        const auto palabras = Palabras(pdf, p);
        for (size_t i = 0; i < palabras.size(); ++i) {
            const Palabra& w = palabras[i];
            EXPECT_TRUE(area.contains(w.caja)) << w.texto.toStdString() << " is off the page";
            for (size_t j = i + 1; j < palabras.size(); ++j) {
                const QRectF comun = w.caja.intersected(palabras[j].caja);
                EXPECT_FALSE(comun.width() > 0.5 && comun.height() > 0.5)
                    << w.texto.toStdString() << " over " << palabras[j].texto.toStdString();
            }
            // The last quarter of the word has ink.
            const QRect fin = QRectF(QPointF(w.caja.right() - w.caja.width() / 4, w.caja.top()), w.caja.bottomRight())
                                  .toAlignedRect();
            bool tinta = false;
            for (int y = int(fin.top() * kEscala); y <= int(fin.bottom() * kEscala) && !tinta; ++y)
                for (int x = int(fin.left() * kEscala); x <= int(fin.right() * kEscala) && !tinta; ++x)
                    tinta = pagina.valid(x, y) && qGray(pagina.pixel(x, y)) < 200;
            EXPECT_TRUE(tinta) << w.texto.toStdString() << " is cut";
        }
    }
}

// The text of a PDF in the order it was drawn, without blanks or line breaks.
QString TextoCorrido(const QString& pdf) {
    QString t = ProgramOutput(QStringLiteral("pdftotext"), {"-raw", pdf, "-"});
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

}  // namespace

class Formularios : public PedidoPdf {
protected:
    // A voucher's print buffer filled and printed; the PDF's path.
    QString imprimirCpte(const char* tc, const char* id) {
        QString tipo = QString::fromLatin1(tc) == QLatin1String("PEC") ? QStringLiteral("PE") : QString::fromLatin1(tc);
        kv::vouchers::GeneraAuxiliarComprobante(tipo, QString::fromLatin1(id));
        pdf(QString::fromLatin1(tc), QString::fromLatin1(id));
        return pf.tempDir() + tc + id + QStringLiteral(".pdf");
    }
    // A receipt or payment order's buffer filled and printed; the PDF's path.
    QString imprimirRecibo(const char* tc, const char* id) {
        const QString t = QString::fromLatin1(tc), i = QString::fromLatin1(id);
        QStringList prm;
        kv::GeneraAuxiliarRecibo_PagoCobranza(t, i.left(4), i.mid(4, 8), i.right(1), QString(), prm, 2, -1);
        pdf(t, i, prm.mid(1));
        return pf.tempDir() + t + i + QStringLiteral(".pdf");
    }
};

// The amounts of an invoice's lines add up to what its foot states: the net
// subtotal where the VAT is stated apart (letter A, pro-forma), else the
// total; the net subtotal and the VAT make the total. The page tells the
// voucher's kind and currency, and its headings stay inside their boxes.
TEST_F(Formularios, InvoiceLinesAddUpToTheirFoot) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        const char* titulo;
        const char* total;  // the label of the total
        bool neto;          // the VAT stated apart
    };
    const Caso casos[] = {
        {"FC", "000100000101A", "FACTURA", "TOTAL $", true},
        {"FC", "000100000102B", "FACTURA", "TOTAL $", false},
        {"FP", "000100000007X", "FACTURA PROFORMA", "TOTAL $", true},
        {"FC", "000100000103A", "FACTURA", "TOTAL Dólares", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString archivo = imprimirCpte(c.tc, c.id);
        const QString texto = PdfText(archivo);
        const QStringList lineas = texto.split(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo))) << texto.toStdString();
        const double total = ImporteTras(texto, QString::fromUtf8(c.total));
        EXPECT_EQ(total, escalar("SELECT Importe FROM V_MV_CPTE WHERE TC = '" + QString::fromLatin1(c.tc) +
                                 "' AND IDCOMPROBANTE = '" + c.id + "'")
                             .toDouble())
            << texto.toStdString();
        // The lines: from the headings to the amount in words, each one's last amount.
        static const QRegularExpression importe(QStringLiteral("(\\d[\\d.]*,\\d\\d)\\s*$"));
        double suma = 0;
        int desde = int(lineas.indexOf(QRegularExpression(QStringLiteral("Código.*")))), hasta = 0;
        ASSERT_GE(desde, 0);
        for (hasta = desde + 1; hasta < lineas.size() && !lineas[hasta].startsWith(QStringLiteral("Son:")); ++hasta) {
            const auto m = importe.match(lineas[hasta]);
            if (m.hasMatch()) suma += Importe(m.captured(1));
        }
        if (c.neto) {
            const double neto = ImporteTras(texto, QStringLiteral("Subtotal neto")), iva = ImporteTras(texto, "IVA  ");
            EXPECT_NEAR(suma, neto, 0.005) << texto.toStdString();
            EXPECT_NEAR(neto + iva, total, 0.005);
        } else {
            EXPECT_NEAR(suma, total, 0.005) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Subtotal neto")));
        }
        if (QString::fromUtf8(c.total) != QLatin1String("TOTAL $")) {
            EXPECT_FALSE(texto.contains(QStringLiteral("$")));
        }
        // The amounts' heading ends before the box around the headings (190 mm from the margin).
        for (const Palabra& w : Palabras(archivo, 1))
            if (w.texto == QLatin1String("Importe")) {
                EXPECT_LT(w.caja.right(), 200 * 72 / 25.4 - 1.5);
                break;
            }
        ExpectLegible(archivo);
    }
}

// The footer prints the voucher's footer text only: the supplier's article
// code of a line is no customer's business.
TEST_F(Formularios, TheFooterIsTheVouchersOwn) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        const char* pie;  // the voucher's footer text, if any
    };
    const Caso casos[] = {
        {"FP", "000100000007X", nullptr},
        {"FC", "000100000103A", nullptr},
        {"FC", "000100000101A", "Pago a 30 días. Transferencia a la cuenta 0110-1234/5"},
        {"NP", "000100000020X", nullptr},
        {"OT", "000100000005X", nullptr},
        {"RM", "000100000033R", "Recibí conforme: ____________"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString texto = PdfText(imprimirCpte(c.tc, c.id));
        EXPECT_FALSE(texto.contains(QStringLiteral("PRV-"))) << texto.toStdString();
        if (c.pie) { EXPECT_TRUE(texto.contains(QString::fromUtf8(c.pie))); }
    }
}

// The agency's QR code and mark print only on a voucher with its CAE; the
// company logo prints where it is configured (invoices, not pro-formas).
TEST_F(Formularios, TheAgencysPicturesNeedTheAuthorisation) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        int imagenes;
    };
    const Caso casos[] = {
        {"FC", "000100000101A", 3},  // electronic: the logo, the QR code and the agency's mark
        {"FC", "000200000012A", 1},  // no CAE: the logo only
        {"FP", "000100000007X", 0},  // a pro-forma has neither
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString archivo = imprimirCpte(c.tc, c.id);
        int imagenes = 0;
        for (const QString& l : ProgramOutput(QStringLiteral("pdfimages"), {"-list", archivo}).split(QLatin1Char('\n')))
            if (l.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image")) ++imagenes;
        EXPECT_EQ(imagenes, c.imagenes);
        EXPECT_EQ(PdfText(archivo).contains(QStringLiteral("CAE")), c.imagenes == 3);
    }
}

// The demo's type table says what the program does with FP: a pro-forma
// invoice of the sales vouchers.
TEST_F(Formularios, TheDemosProFormaIsASalesVoucher) {
    EXPECT_EQ(escalar("SELECT Descripcion FROM V_TA_CPTE WHERE Codigo = 'FP'").toString(),
              QStringLiteral("Factura Proforma"));
    EXPECT_EQ(escalar("SELECT SISTEMA FROM V_TA_CPTE WHERE Codigo = 'FP'").toString(), QStringLiteral("Ventas"));
}

// Receipts and payment orders: every value of a line whole and visible, the
// amounts through the regional settings (thousands grouped), and every page
// of a copy under its header and above its page footer.
TEST_F(Formularios, ReceiptLinesAreReadWhole) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        const char* titulo;
        QStringList valores;
    };
    const Caso casos[] = {
        {"CB",
         "000200000001X",
         "RECIBO",
         {"Tarjeta Mastercard(Propio)", "B-77 Socio: 5412 0034 Nº Cuotas 1",
          "45871 (30712345678) 11-Banco de la Nación Argentina 20/04/2026",
          "DEB-20260320 11-Banco de la Nación Argentina"}},
        {"CBCT", "000200000002X", "RECIBO", {"0099882 (20287654321 D'Alessandro) 72-Banco Santander 15/04/2026"}},
        {"PG",
         "000200000001X",
         "ORDEN DE PAGO",
         {"Cheques propios Banco Nación(Propio)", "00012345 11-Banco de la Nación Argentina 30/04/2026",
          "Imputación del pago"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString archivo = imprimirRecibo(c.tc, c.id);
        const QString corrido = TextoCorrido(archivo);
        for (QString v : c.valores) EXPECT_TRUE(corrido.contains(v.remove(QLatin1Char(' ')))) << v.toStdString();
        ExpectLegible(archivo);
        const QString numero = QStringLiteral("Nº ") + QString::fromLatin1(c.id).left(4) + QLatin1Char('-') +
                               QString::fromLatin1(c.id).mid(4, 8);
        const int paginas = PdfPages(archivo);
        EXPECT_EQ(paginas, 2);  // one copy a page
        for (int p = 1; p <= paginas; ++p) {
            const QString pagina = PdfPageText(archivo, p);
            EXPECT_TRUE(pagina.contains(QString::fromUtf8(c.titulo)) && pagina.contains(numero)) << p;
            EXPECT_TRUE(pagina.contains(QStringLiteral("Distribuidora Kestrova S.A. - ") + numero)) << p;
            static const QRegularExpression aplicado(QStringLiteral("Total aplicado\\s+(\\S+)"));
            const QString total = aplicado.match(pagina).captured(1);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d\\d$")).match(total).hasMatch())
                << total.toStdString();
        }
    }
}

}  // namespace kvtest
