// The preview's "Exportar" as the operator uses it: a click on the button,
// the type chosen in the file dialog's box with the keys, the name typed and
// Enter; the file read back. The chosen type decides the format and its
// extension, a typed extension of another known format wins, an unknown
// one is refused; the question before replacing names the file written.
#include "fixtures.h"
#include "outside/report/salida.h"
#include "outside/report/vista_previa.h"
#include "outside/vb/seams.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kv;

namespace {

// What the operator does in one file dialog: the type, the name, Enter
// (nombre empty: Cancel).
struct EnElDialogo {
    QString tipo;
    QString nombre;
};

class ExportarVista : public ::testing::Test {
protected:
    void SetUp() override {
        vista_.inicio(info());
        rep::Paginador paginador(vista_);
        paginador.inicio(info());
        for (int i = 1; i <= 40; ++i) {
            rep::Banda b;
            b.alto = 6;
            rep::Item it;
            it.texto = QStringLiteral("Movimiento %1 de Quevandil").arg(i);
            it.r = QRectF(0, 0, 120, 5);
            b.items.push_back(it);
            paginador.banda(b);
        }
        paginador.fin();
        vista_.show();
        QApplication::setActiveWindow(&vista_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&vista_));
        ui::testing::SetDialogHandler([this](QDialog& d) { return operar(d); });
    }
    static rep::InfoReporte info() {
        rep::InfoReporte i;
        i.titulo = QStringLiteral("Control de Quevandil");
        i.columnas = {0.0};
        return i;
    }
    QString ruta(const QString& nombre) const { return carpeta_.tempDir() + nombre; }
    QStringList archivos() const {
        // The error log of the program's notices lives in the same temporary folder.
        QStringList l =
            QDir(carpeta_.tempDir()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        l.removeAll(QStringLiteral("KVERR.LOG"));
        return l;
    }

    // The operator's hand in the file dialog.
    int operar(QDialog& d) {
        auto* dlg = dynamic_cast<QFileDialog*>(&d);
        if (!dlg || pasos_.empty()) {
            ADD_FAILURE() << "an unexpected dialog";
            return QDialog::Rejected;
        }
        ++dialogos_;
        const EnElDialogo paso = pasos_.front();
        pasos_.pop_front();
        if (paso.nombre.isEmpty()) return QDialog::Rejected;
        dlg->setDirectory(carpeta_.tempDir());  // the folder it opens in
        dlg->show();
        QApplication::setActiveWindow(dlg);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        auto* tipo = kvtest::Control<QComboBox>(*dlg, "fileTypeCombo");
        auto* nombre = kvtest::Control<QLineEdit>(*dlg, "fileNameEdit");
        // The type, with the keys, from the top of the box.
        tipo->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < tipo->count(); ++i) QTest::keyClick(tipo, Qt::Key_Up);
        for (int i = 0; i < tipo->count() && tipo->currentText() != paso.tipo; ++i) QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), paso.tipo);
        // The name over whatever the box held, then Enter.
        nombre->setFocus(Qt::TabFocusReason);
        QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nombre, paso.nombre);
        QTest::keyClick(nombre, Qt::Key_Return);
        if (dlg->isVisible()) QTest::keyClick(nombre, Qt::Key_Return);  // the first one closed the completion list
        EXPECT_FALSE(dlg->isVisible());
        return dlg->result();
    }
    // A click on the toolbar's "Exportar", the dialogs answered by the steps.
    void exportar(std::initializer_list<EnElDialogo> pasos) {
        pasos_.assign(pasos.begin(), pasos.end());
        dialogos_ = 0;
        ui::testing::Shown().clear();
        QToolButton* boton = nullptr;
        for (QToolButton* b : vista_.findChildren<QToolButton*>())
            if (b->text() == QLatin1String("Exportar")) boton = b;
        ASSERT_NE(boton, nullptr);
        QTest::mouseClick(boton, Qt::LeftButton);
        EXPECT_EQ(dialogos_, int(pasos.size()));
        EXPECT_TRUE(pasos_.empty());
    }
    static QString celdas(const QString& xlsx) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static ino_t nodo(const QString& archivo) {
        struct stat s {};
        return ::stat(QFile::encodeName(archivo).constData(), &s) == 0 ? s.st_ino : 0;
    }

    kvtest::ProgramFolder carpeta_;
    rep::VistaPrevia vista_;
    std::deque<EnElDialogo> pasos_;
    int dialogos_ = 0;
};

const QString kPdf = QStringLiteral("PDF (*.pdf)");
const QString kHtml = QStringLiteral("HTML (*.htm *.html)");
const QString kPlanilla = QStringLiteral("Planilla (*.xlsx)");

}  // namespace

// A name without an extension takes the chosen type's; a typed extension of
// another known format is the format written.
TEST_F(ExportarVista, TheChosenTypeDecidesTheFormatAndItsExtension) {
    exportar({{kPlanilla, QStringLiteral("informe")}});
    EXPECT_EQ(archivos(), QStringList{QStringLiteral("informe.xlsx")});
    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_TRUE(kvtest::ReadFile(ruta(QStringLiteral("informe.xlsx"))).startsWith("PK\x03\x04"));
    EXPECT_TRUE(celdas(ruta(QStringLiteral("informe.xlsx"))).contains(QStringLiteral("Movimiento 40 de Quevandil")));

    exportar({{kHtml, QStringLiteral("pagina")}});
    EXPECT_TRUE(kvtest::ReadText(ruta(QStringLiteral("pagina.htm"))).startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(kvtest::ReadText(ruta(QStringLiteral("pagina.htm"))).contains(QStringLiteral("Movimiento 17")));

    exportar({{kPlanilla, QStringLiteral("otro.pdf")}});
    EXPECT_TRUE(
        kvtest::PdfText(ruta(QStringLiteral("otro.pdf"))).contains(QStringLiteral("Movimiento 1 de Quevandil")));

    exportar({{kPdf, QStringLiteral("final")}});
    EXPECT_TRUE(kvtest::PdfText(ruta(QStringLiteral("final.pdf"))).contains(QStringLiteral("Movimiento 40")));
    EXPECT_EQ(archivos(), (QStringList{QStringLiteral("final.pdf"), QStringLiteral("informe.xlsx"),
                                       QStringLiteral("otro.pdf"), QStringLiteral("pagina.htm")}));
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// An extension of no export format is refused with the reason, and the
// dialog comes back for another name; nothing is written.
TEST_F(ExportarVista, AnUnknownExtensionIsRefused) {
    exportar({{kPdf, QStringLiteral("informe.docx")}, {}});
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const ui::ShownBox& aviso = ui::testing::Shown()[0];
    EXPECT_TRUE(aviso.prompt.contains(QStringLiteral("\".docx\""))) << aviso.prompt.toStdString();
    EXPECT_TRUE(aviso.prompt.contains(QStringLiteral(".xlsx"))) << aviso.prompt.toStdString();
    EXPECT_EQ(aviso.style & 0xF0, ui::vbExclamation);
    EXPECT_TRUE(archivos().isEmpty()) << archivos().join(QLatin1Char(' ')).toStdString();

    // Then a name that can be used, in the dialog that came back.
    exportar({{kPlanilla, QStringLiteral("informe.docx")}, {kPlanilla, QStringLiteral("informe")}});
    EXPECT_EQ(archivos(), QStringList{QStringLiteral("informe.xlsx")});
}

// The question before replacing names the file that is written, and the
// answer is kept: No leaves the file and brings the dialog back, Yes
// replaces it. A file that is not a document of the program's is never
// offered for replacing.
TEST_F(ExportarVista, TheOverwriteQuestionNamesTheFileWritten) {
    exportar({{kPlanilla, QStringLiteral("informe")}});
    const ino_t primero = nodo(ruta(QStringLiteral("informe.xlsx")));
    ASSERT_NE(primero, 0u);
    kvtest::WriteFile(ruta(QStringLiteral("informe.pdf")), "%PDF-1.4 de otro programa");

    ui::testing::QueueAnswer(ui::vbNo);
    exportar({{kPlanilla, QStringLiteral("informe")}, {}});
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].prompt, QStringLiteral("El archivo %1 ya existe.\r\n¿Desea reemplazarlo?")
                                                  .arg(QDir::toNativeSeparators(ruta(QStringLiteral("informe.xlsx")))));
    EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(nodo(ruta(QStringLiteral("informe.xlsx"))), primero);

    ui::testing::QueueAnswer(ui::vbYes);
    exportar({{kPlanilla, QStringLiteral("informe")}});
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_NE(nodo(ruta(QStringLiteral("informe.xlsx"))), primero);
    EXPECT_TRUE(celdas(ruta(QStringLiteral("informe.xlsx"))).contains(QStringLiteral("Movimiento 40 de Quevandil")));

    // Another program's PDF: told, not asked about, and left as it was.
    exportar({{kPdf, QStringLiteral("informe")}, {}});
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(
        QStringLiteral("No se reemplaza el archivo ") + QDir::toNativeSeparators(ruta(QStringLiteral("informe.pdf")))))
        << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_EQ(kvtest::ReadFile(ruta(QStringLiteral("informe.pdf"))), "%PDF-1.4 de otro programa");
    EXPECT_EQ(archivos(), (QStringList{QStringLiteral("informe.pdf"), QStringLiteral("informe.xlsx")}));
}

// The file and format a name and a type give.
TEST(ArchivoDeExportacion, NameTypeAndFormat) {
    const struct {
        const char* elegido;
        const char* filtro;
        const char* archivo;  // empty: refused
        int formato;
    } casos[] = {
        {"/d/informe", "Planilla (*.xlsx)", "/d/informe.xlsx", rep::kFormatoXls},
        {"/d/informe", "HTML (*.htm *.html)", "/d/informe.htm", rep::kFormatoHtml},
        {"/d/informe", "Texto enriquecido (*.rtf)", "/d/informe.rtf", rep::kFormatoRtf},
        {"/d/informe", "Reporte con datos (*.rpt)", "/d/informe.rpt", rep::kFormatoReporte},
        {"/d/informe.", "PDF (*.pdf)", "/d/informe.pdf", rep::kFormatoPdf},
        {"/d/informe.PDF", "Planilla (*.xlsx)", "/d/informe.PDF", rep::kFormatoPdf},
        {"/d/informe.html", "PDF (*.pdf)", "/d/informe.html", rep::kFormatoHtml},
        {"/d/informe.xls", "PDF (*.pdf)", "/d/informe.xls", rep::kFormatoXls},
        {"/d.x/informe", "Planilla (*.xlsx)", "/d.x/informe.xlsx", rep::kFormatoXls},
        {"/d/informe.docx", "Planilla (*.xlsx)", "", 0},
        {"/d/informe.2024", "PDF (*.pdf)", "", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.elegido);
        QString archivo, motivo;
        int formato = -1;
        const bool ok =
            rep::ArchivoDeExportacion(QLatin1String(c.elegido), QLatin1String(c.filtro), archivo, formato, motivo);
        EXPECT_EQ(ok, *c.archivo != '\0');
        EXPECT_EQ(archivo, QLatin1String(c.archivo));
        EXPECT_EQ(formato, c.formato);
        EXPECT_EQ(motivo.isEmpty(), ok);
    }
}
