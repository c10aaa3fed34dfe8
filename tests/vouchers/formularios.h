// Vouchers of the demo printed through their forms to PDF under the test's
// locale and read back: a case names the voucher, the form and what its page
// must show; the fixture prints a case with the buffer its kind needs and
// checks its lines and totals.
#pragma once

#include "pedido.h"

#include "outside/utilidades.h"
#include "receipts/recibos.h"
#include "vouchers/buffer.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kvtest {

// How the print buffer of a voucher is filled before its print.
enum class Buffer { Ninguno, Comprobante, Recibo };

struct Caso {
    const char* tc;
    const char* id;
    const char* formulario;  // the form asked for (nullptr: the type)
    const char* titulo;
    const char* moneda;  // the currency's name printed (nullptr: none)
    // One row per printed line: its text and its amount (Null: none).
    const char* lineas;
    const char* subtotal = nullptr;  // the label of the sum of the lines (nullptr: none)
    const char* total = nullptr;     // the label of the total (nullptr: none)
    const char* importe = nullptr;   // the total when it is not the sum of the lines (SQL)
    Buffer buffer = Buffer::Ninguno;
    const char* tipoAsientos = "";
    const char* fecha = "";
};

inline QString Clave(const Caso& c) {
    return QString::fromLatin1(c.tc) + QLatin1Char(' ') + QString::fromLatin1(c.id) +
           (c.formulario ? QLatin1Char(' ') + QString::fromLatin1(c.formulario) : QString());
}

// An amount as the workstation prints it with two decimals.
inline QString Importe(double v) { return kv::FormatNumber(v, QStringLiteral("#,##0.00")); }

// Words of a PDF printed over one another (a value running into the next
// column), as "word/word" per pair.
inline QStringList Encimadas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    struct Palabra {
        QRectF r;
        QString texto;
    };
    QStringList encimadas;
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& pagina : html.split(QStringLiteral("<page "))) {
        std::vector<Palabra> palabras;
        for (auto it = re.globalMatch(pagina); it.hasNext();) {
            const auto m = it.next();
            palabras.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                m.captured(5)});
        }
        for (size_t i = 0; i < palabras.size(); ++i)
            for (size_t j = i + 1; j < palabras.size(); ++j) {
                const QRectF x = palabras[i].r.intersected(palabras[j].r);
                const double alto = std::min(palabras[i].r.height(), palabras[j].r.height());
                if (x.width() > 0.5 && x.height() > 0.4 * alto)
                    encimadas << palabras[i].texto + QLatin1Char('/') + palabras[j].texto;
            }
    }
    return encimadas;
}

class Formularios : public PedidoTest {
protected:
    void SetUp() override {
        PedidoTest::SetUp();
        imprimirConFormularios();
    }

    // Prints one case to a PDF and returns its text; every message shown
    // is a failure.
    QString imprimirCaso(const Caso& c, const QString& archivo) {
        const QString tc = QString::fromLatin1(c.tc);
        Pedido p{tc, QString::fromLatin1(c.id)};
        p.formulario = c.formulario ? QString::fromLatin1(c.formulario) : tc;
        p.tipoAsientos = QString::fromLatin1(c.tipoAsientos);
        p.fecha = QString::fromLatin1(c.fecha);
        imprimirPdf(p,
                    c.buffer == Buffer::Comprobante ? Relleno::Comprobante
                    : c.buffer == Buffer::Recibo    ? Relleno::Recibo
                                                    : Relleno::Ninguno,
                    archivo);
        return PdfText(archivo);
    }

    // Prints one case to a PDF and checks its page: no words printed over
    // one another, the title and currency, each line whole with its amount,
    // and the amounts adding up to the subtotal and the total printed.
    // Returns the page's text.
    QString revisarCaso(const Caso& c, const QString& archivo) {
        QString texto = imprimirCaso(c, archivo);
        EXPECT_EQ(Encimadas(archivo), QStringList());
        // Ligatures of the text read back ("ﬁ") as the letters they join.
        texto = texto.normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo).normalized(QString::NormalizationForm_KC)))
            << texto.toStdString();
        if (c.moneda) {
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.moneda).normalized(QString::NormalizationForm_KC)))
                << texto.toStdString();
        }
        // Each line whole, with its amount; the amounts add up.
        double suma = 0;
        kv::RecordsetPtr lineas;
        cn().AbrirRecordset(QString::fromUtf8(c.lineas), lineas);
        EXPECT_FALSE(lineas->Eof());
        for (; !lineas->Eof(); lineas->MoveNext()) {
            const QString descripcion =
                kv::ValorTexto(lineas->Field(0)).trimmed().normalized(QString::NormalizationForm_KC);
            EXPECT_TRUE(texto.contains(descripcion)) << descripcion.toStdString();
            if (lineas->Field(1).isNull()) continue;
            const double importe = lineas->Field(1).toDouble();
            suma += importe;
            // Written with or without thousands separators.
            QString sinMiles = Importe(importe);
            sinMiles.remove(QLatin1Char('.'));
            EXPECT_TRUE(texto.contains(Importe(importe)) || texto.contains(sinMiles)) << Importe(importe).toStdString();
        }
        if (c.subtotal) { EXPECT_DOUBLE_EQ(ImporteTras(texto, QString::fromUtf8(c.subtotal)), suma); }
        if (c.total) {
            const double total = c.importe ? escalar(QString::fromUtf8(c.importe)).toDouble() : suma;
            EXPECT_DOUBLE_EQ(ImporteTras(texto, QString::fromUtf8(c.total)), total) << texto.toStdString();
        }
        return texto;
    }
};

}  // namespace kvtest
