// The file an export or a PDF printer writes: a document of the program's
// own takes the place only of an earlier one of the same format (or of an
// empty file), whole and at once; a database, a form, a settings file or
// another program's document is never replaced, and a print that fails
// leaves what was there.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/report/salida.h"
#include "outside/vb/vb.h"
#include "reportes_prueba.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

rep::FuenteBandas Fuente(const QString& texto, bool falla = false) { return kvtest::ReporteDePrueba(texto, 3, falla); }

QString Programa(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text a document shows, read back as its reader would.
QString TextoDe(const QString& archivo, int formato) {
    switch (formato) {
    case rep::kFormatoPdf: return kvtest::PdfText(archivo);
    case rep::kFormatoXls:
        return Programa(QStringLiteral("unzip"),
                        {QStringLiteral("-p"), archivo, QStringLiteral("xl/sharedStrings.xml")});
    case rep::kFormatoReporte: {
        QString t;
        struct Textos : rep::SalidaBandas {
            QString* t;
            void inicio(const rep::InfoReporte&) override {}
            void banda(const rep::Banda& b) override {
                for (const auto& it : b.items) *t += it.texto + QLatin1Char('\n');
            }
            void fin() override {}
        } textos;
        textos.t = &t;
        rep::LeerReporteGuardado(archivo, textos);
        return t;
    }
    default: return QString::fromLatin1(kvtest::ReadFile(archivo));  // HTML, rich text: the text as written
    }
}

struct Formato {
    int codigo;
    const char* extension;
};
const Formato kFormatos[] = {{rep::kFormatoPdf, "pdf"},
                             {rep::kFormatoXls, "xlsx"},
                             {rep::kFormatoHtml, "htm"},
                             {rep::kFormatoRtf, "rtf"},
                             {rep::kFormatoReporte, "rpt"}};

class Destino : public ::testing::Test {
protected:
    QString ruta(const QString& nombre) const { return carpeta.tempDir() + nombre; }
    QStringList archivos() const {
        return QDir(carpeta.tempDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    kvtest::ProgramFolder carpeta{true};
};

}  // namespace

// The database, a form, a settings file, a document of another program and
// a folder in the export's place: refused with the reason, left as they were,
// nothing written beside them.
TEST_F(Destino, AFileThatIsNotItsOwnDocumentIsNeverReplaced) {
    // Another program's PDF and spreadsheet: the right magic, no mark.
    const QByteArray pdfAjeno = "%PDF-1.4\n1 0 obj << /Creator (otro) >> endobj\ntrailer << >>\n%%EOF\n";
    const QByteArray zipAjeno =
        QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x') + QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    struct Ajeno {
        const char* que;
        QString archivo;
        QByteArray contenido;  // empty: the file as it stands
    } ajenos[] = {
        {"the database", carpeta.dbFile(), {}},
        {"a form", carpeta.path() + QStringLiteral("Factura.rpt"),
         kvtest::ReadFile(kvtest::SourcePath(QStringLiteral("reports/Factura.rpt")))},
        {"a settings file", carpeta.path() + QStringLiteral("kestrova.conf"), {}},
        {"another program's PDF", ruta(QStringLiteral("ajeno.pdf")), pdfAjeno},
        {"another program's spreadsheet", ruta(QStringLiteral("ajeno.xlsx")), zipAjeno},
        {"an HTML page of its own", ruta(QStringLiteral("pagina.htm")), "<!DOCTYPE html>\n<html><body>mia</body>"},
    };
    for (Ajeno& a : ajenos)
        if (!a.contenido.isEmpty()) kvtest::WriteFile(a.archivo, a.contenido);
    for (const Ajeno& a : ajenos) {
        const QByteArray antes = kvtest::ReadFile(a.archivo);
        ASSERT_FALSE(antes.isEmpty()) << a.que;
        const QStringList enLaCarpeta = QDir(QFileInfo(a.archivo).path()).entryList(QDir::Files | QDir::Hidden);
        for (const Formato& f : kFormatos) {
            SCOPED_TRACE(std::string(a.que) + " as " + f.extension);
            try {
                rep::ExportarBandas(Fuente(QStringLiteral("Nuevo")), a.archivo, f.codigo);
                ADD_FAILURE() << "replaced";
            } catch (const VbError& e) {
                EXPECT_EQ(e.number(), rep::kErrExportacion);
                EXPECT_TRUE(e.description().startsWith(QStringLiteral("No se reemplaza el archivo ") + a.archivo))
                    << e.description().toStdString();
            }
            EXPECT_FALSE(rep::PuedeReemplazarse(a.archivo, f.codigo));
            EXPECT_EQ(kvtest::ReadFile(a.archivo), antes);
            EXPECT_EQ(QDir(QFileInfo(a.archivo).path()).entryList(QDir::Files | QDir::Hidden), enLaCarpeta);
        }
        // Nor does the PDF printer write over it.
        EXPECT_THROW(rep::ImprimirBandas(Fuente(QStringLiteral("Nuevo")), QStringLiteral("PDF:") + a.archivo), VbError)
            << a.que;
        EXPECT_EQ(kvtest::ReadFile(a.archivo), antes) << a.que;
    }
    // A folder is no file to replace.
    QDir(carpeta.tempDir()).mkdir(QStringLiteral("informe.pdf"));
    QString motivo;
    EXPECT_FALSE(rep::PuedeReemplazarse(ruta(QStringLiteral("informe.pdf")), rep::kFormatoPdf, &motivo));
    EXPECT_TRUE(motivo.contains(QStringLiteral("es una carpeta"))) << motivo.toStdString();
    EXPECT_THROW(
        rep::ExportarBandas(Fuente(QStringLiteral("x")), ruta(QStringLiteral("informe.pdf")), rep::kFormatoPdf),
        VbError);
    EXPECT_TRUE(QFileInfo(ruta(QStringLiteral("informe.pdf"))).isDir());
}

// Each format: a new file, then the program's own earlier document replaced
// by the new one whole; a report that fails midway leaves the earlier one
// byte for byte and nothing beside it. An empty file (a name kept for the
// export) is replaced too; a document of another format of the program's
// is not.
TEST_F(Destino, ItsOwnDocumentIsReplacedOnlyByAWholeNewOne) {
    for (const Formato& f : kFormatos) {
        SCOPED_TRACE(f.extension);
        const QString archivo = ruta(QStringLiteral("informe.") + QLatin1String(f.extension));
        kvtest::WriteFile(archivo, QByteArray());
        ASSERT_TRUE(rep::PuedeReemplazarse(archivo, f.codigo));
        rep::ExportarBandas(Fuente(QStringLiteral("Primero")), archivo, f.codigo);
        EXPECT_TRUE(TextoDe(archivo, f.codigo).contains(QStringLiteral("Primero renglon 3")));
        EXPECT_TRUE(rep::PuedeReemplazarse(archivo, f.codigo));

        rep::ExportarBandas(Fuente(QStringLiteral("Segundo")), archivo, f.codigo);
        QString texto = TextoDe(archivo, f.codigo);
        EXPECT_TRUE(texto.contains(QStringLiteral("Segundo renglon 3"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Primero")));

        const QByteArray antes = kvtest::ReadFile(archivo);
        const QStringList enLaCarpeta = archivos();
        EXPECT_THROW(rep::ExportarBandas(Fuente(QStringLiteral("Tercero"), true), archivo, f.codigo), VbError);
        EXPECT_EQ(kvtest::ReadFile(archivo), antes);
        EXPECT_EQ(archivos(), enLaCarpeta);

        // Under another of the program's formats it is no document of its own.
        for (const Formato& otro : kFormatos)
            EXPECT_EQ(rep::PuedeReemplazarse(archivo, otro.codigo), otro.codigo == f.codigo) << otro.extension;
    }
    // The PDF printer, copies and all, replaces its own earlier PDF; a print
    // that fails keeps it.
    const QString pdf = ruta(QStringLiteral("impresora.pdf"));
    rep::ImprimirBandas(Fuente(QStringLiteral("Uno")), QStringLiteral("PDF:") + pdf);
    rep::ImprimirBandas(Fuente(QStringLiteral("Dos")), QStringLiteral("PDF:") + pdf, 2);
    EXPECT_EQ(kvtest::PdfText(pdf).count(QStringLiteral("Dos renglon 1")), 2);
    const QByteArray impreso = kvtest::ReadFile(pdf);
    EXPECT_THROW(rep::ImprimirBandas(Fuente(QStringLiteral("Tres"), true), QStringLiteral("PDF:") + pdf), VbError);
    EXPECT_EQ(kvtest::ReadFile(pdf), impreso);
}

// The spreadsheet keeps its mark where readers don't look: it is still a
// sound zip that a reader opens.
TEST_F(Destino, TheMarkedSpreadsheetIsASoundZip) {
    const QString archivo = ruta(QStringLiteral("planilla.xlsx"));
    rep::ExportarBandas(Fuente(QStringLiteral("Celda")), archivo, rep::kFormatoXls);
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archivo});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    EXPECT_TRUE(TextoDe(archivo, rep::kFormatoXls).contains(QStringLiteral("Celda renglon 2")));
}

// A disk that fills up while the document is written, at any point of it
// (a limit on the size of the files written, stepped over the document's
// length: the write that fails may be one in the middle, taken only in
// part, or the last buffered one): the export and the PDF printer fail with
// the reason, the earlier document stays byte for byte and nothing is left
// beside it. A document saved under a limit is whole.
TEST_F(Destino, AFullDiskNeverPassesForAWrittenDocument) {
    const auto fuente = [](const QString& texto) { return kvtest::ReporteDePrueba(texto, 600); };
    struct Salida {
        const char* que;
        int formato;
        std::function<void(const rep::FuenteBandas&, const QString&)> escribir;
    };
    std::vector<Salida> salidas;
    for (const Formato& f : kFormatos)
        salidas.push_back({f.extension, f.codigo, [f](const rep::FuenteBandas& fuente, const QString& archivo) {
                               rep::ExportarBandas(fuente, archivo, f.codigo);
                           }});
    salidas.push_back({"pdf", rep::kFormatoPdf, [](const rep::FuenteBandas& fuente, const QString& archivo) {
                           rep::ImprimirBandas(fuente, QStringLiteral("PDF:") + archivo);
                       }});
    for (const Salida& s : salidas) {
        SCOPED_TRACE(s.que);
        const QString archivo = ruta(QStringLiteral("lleno.") + QLatin1String(s.que));
        s.escribir(fuente(QStringLiteral("Primero")), archivo);
        const QByteArray antes = kvtest::ReadFile(archivo);
        const QStringList enLaCarpeta = archivos();
        // The length of the new document, written where nothing limits it.
        const QString medida = ruta(QStringLiteral("medida.") + QLatin1String(s.que));
        s.escribir(fuente(QStringLiteral("Segundo")), medida);
        const qint64 largo = QFileInfo(medida).size();
        QFile::remove(medida);
        // Under the length; and twice over it (the spreadsheet's parts are
        // longer than the spreadsheet).
        for (qint64 limite : {largo - 1, largo - 700, largo - 5000, largo - 12000, largo - 20000, largo - 40000,
                              largo - 90000, largo / 2, 2 * largo}) {
            if (limite <= 0) continue;
            SCOPED_TRACE(limite);
            bool guardado = false;
            try {
                kvtest::LimiteArchivos limitado(limite);
                s.escribir(fuente(QStringLiteral("Segundo")), archivo);
                guardado = true;
            } catch (const VbError& e) {
                EXPECT_EQ(e.number(), rep::kErrExportacion);
                EXPECT_TRUE(e.description().startsWith(QStringLiteral("No se pudo escribir el archivo ") + archivo))
                    << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(QStringLiteral("supera el tamaño")))
                    << e.description().toStdString();
            }
            if (guardado) {
                EXPECT_GE(limite, largo);
                EXPECT_EQ(QFileInfo(archivo).size(), largo);
                EXPECT_TRUE(TextoDe(archivo, s.formato).contains(QStringLiteral("Segundo renglon 600")));
                kvtest::WriteFile(archivo, antes);  // the earlier document again, for the next limit
            } else {
                EXPECT_EQ(kvtest::ReadFile(archivo), antes);
            }
            EXPECT_EQ(archivos(), enLaCarpeta);
        }
    }
}
