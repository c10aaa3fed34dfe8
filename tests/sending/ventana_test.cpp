// The sending window driven offscreen: the report window's hand-off, keys,
// lookups and attachments.
#include "entorno.h"

#include "limite_archivos.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/mascaras.h"
#include "outside/reporte.h"
#include "outside/vb/twips.h"
#include "outside/vb/vb.h"
#include "receipts/envio_comprobantes.h"
#include "reportes_prueba.h"
#include "startup/skin.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace kv;

namespace {

TEST_F(ConReporte, MensajeOpensTheWindowWithThePdfAndTheCaption) {
    int vistas = 0;
    QString adjunto, asunto, caption;
    QByteArray cabecera;
    bool mostrarAntes = false;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* f = qobject_cast<FrmEnviar*>(&d);
        if (!f) return int(QDialog::Rejected);
        ++vistas;
        f->show();
        QApplication::processEvents();
        adjunto = f->txtAttach->text();
        QFile pdf(adjunto);  // there while the window is shown
        if (pdf.open(QIODevice::ReadOnly)) cabecera = pdf.read(5);
        asunto = f->Texto(QStringLiteral("Asunto"));
        caption = f->windowTitle();
        mostrarAntes = f->MostrarAntes;
        QTest::keyClick(f->txtfields()[1], Qt::Key_Escape);
        return f->result();
    });
    w->TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));
    ASSERT_EQ(vistas, 1);
    EXPECT_TRUE(adjunto.endsWith(QStringLiteral(".PDF"))) << adjunto.toStdString();
    EXPECT_TRUE(adjunto.startsWith(pf.tempDir())) << adjunto.toStdString();
    EXPECT_TRUE(cabecera == "%PDF-");
    EXPECT_FALSE(QFile::exists(adjunto));  // removed once the window closed
    EXPECT_EQ(asunto, w->windowTitle());
    EXPECT_EQ(asunto, QStringLiteral("Control de Quevandil por Proveedor"));
    EXPECT_EQ(caption, QStringLiteral("Formulario Envio de eMail"));
    EXPECT_TRUE(mostrarAntes);
    FrmEnviar& f = frmEnviar();
    EXPECT_TRUE(f.pSalir);
    EXPECT_FALSE(f.Cargado());
    EXPECT_EQ(f.archAdjunto, adjunto);
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(ConVentana, ReportThatDoesNotExportLeavesNoAttachment) {
    FrmEnviar& f = frmEnviar();
    f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("roto.rpt"), "no es un reporte");
    f.txtfields();
    EXPECT_TRUE(f.txtAttach->text().isEmpty());
    EXPECT_TRUE(f.archAdjunto.isEmpty());
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("roto.rpt")));
    EXPECT_TRUE(Control<QPushButton>(f, "cmdSend")->isEnabled());
    // A path that is not a report file is left as it is.
    Reiniciar();
    f.archAdjunto = QStringLiteral("/datos/listado.pdf");
    f.txtfields();
    EXPECT_EQ(f.archAdjunto, QStringLiteral("/datos/listado.pdf"));
    EXPECT_TRUE(f.txtAttach->text().isEmpty());
}

// A disk that fills up while the report file becomes the PDF to attach (a
// limit on the size of the files written, under the PDF's length): no
// attachment rather than a truncated one, the box says why, the message
// stays to be sent, and no PDF is left behind.
TEST_F(ConVentana, AFullDiskAttachesNoTruncatedPdf) {
    const QString rpt = pf.tempDir() + QStringLiteral("informe.RPT");
    rep::ExportarBandas(kvtest::ReporteDePrueba(QStringLiteral("Informe"), 600), rpt, rep::kFormatoReporte);
    const QString medida = pf.tempDir() + QStringLiteral("medida.pdf");
    ExportarArchivoReporte(rpt, medida, rep::kFormatoPdf);
    const qint64 largo = QFileInfo(medida).size();
    ASSERT_GT(largo, 0);
    QFile::remove(medida);
    for (qint64 limite : {largo - 1, largo - 6000, largo / 2}) {
        SCOPED_TRACE(limite);
        Reiniciar();
        ui::testing::Shown().clear();
        FrmEnviar& f = frmEnviar();
        f.archAdjunto = rpt;
        {
            kvtest::LimiteArchivos limitado(limite);
            f.txtfields();
        }
        EXPECT_TRUE(f.txtAttach->text().isEmpty());
        EXPECT_TRUE(f.archAdjunto.isEmpty());
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("supera el tamaño")))
            << ui::testing::Shown()[0].prompt.toStdString();
        EXPECT_TRUE(Control<QPushButton>(f, "cmdSend")->isEnabled());
        EXPECT_TRUE(QDir(pf.tempDir()).entryList({QStringLiteral("*.PDF")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

struct ConConsultas : ConVentana {
    void SetUp() override {
        ConVentana::SetUp();
        objConsulta().gUsarMascarasConsultas = true;
        objConsulta().gRutaMascaraConsultas = pf.path() + "consultas.kvs";
        GrabaMascaraConsultas();
    }
};

TEST_F(ConConsultas, RecipientLookupByKeyF5) {
    FrmEnviar& f = frmEnviar();
    f.txtfields();
    f.show();
    // Every row picked: "Seleccion Multiple" and the list of addresses.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* g = qobject_cast<Lib_FrmCons3*>(&d);
        if (!g) return int(QDialog::Rejected);
        g->show();
        QApplication::processEvents();
        g->CmdTodos_Click();
        g->CmdAceptar_Click();
        return g->result();
    });
    QTest::keyClick(f.txtfields()[1], Qt::Key_F5);
    EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("Seleccion Multiple"));
    ASSERT_EQ(gListaDestinatarios.size(), 19);  // 3 customers, 10 suppliers, 5 contacts, element 0
    EXPECT_TRUE(gListaDestinatarios[0].isEmpty());
    EXPECT_TRUE(gListaDestinatarios.contains(QStringLiteral("marta@acerosdelplata.example")));
    // Cancelled: "Para" empties and the window says so.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* g = qobject_cast<Lib_FrmCons3*>(&d);
        if (g) g->CmdCancelar_Click();
        return int(QDialog::Rejected);
    });
    Control<QPushButton>(f, "CmdConsultar")->click();
    EXPECT_TRUE(f.Texto(QStringLiteral("Para")).isEmpty());
    EXPECT_FALSE(Control<QLabel>(f, "lblProgress")->text().isEmpty());
}

TEST_F(ConConsultas, PhoneLookupOfTheAccountInWhatsappMode) {
    FrmEnviar& f = frmEnviar();
    f.Cuenta = QStringLiteral("1001");
    f.txtfields();
    Control<QRadioButton>(f, "optMetodoEnvio_1")->click();  // no document: nothing to publish
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de Whatsapp"));
    QStringList filas;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* g = qobject_cast<Lib_FrmCons3*>(&d);
        if (!g) return int(QDialog::Rejected);
        g->show();
        QApplication::processEvents();
        g->lista()->setFocus();
        QTest::keyClick(g->lista(), Qt::Key_Return);
        return g->result();
    });
    QTest::keyClick(f.txtParaWhatsapp, Qt::Key_F5);
    EXPECT_EQ(f.txtParaWhatsapp->text(), QStringLiteral("+54 11 4201-1001"));
    // An account with an apostrophe finds nothing and breaks nothing.
    f.Cuenta = QStringLiteral("x' OR '1'='1");
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* g = qobject_cast<Lib_FrmCons3*>(&d);
        if (g) g->CmdCancelar_Click();
        return int(QDialog::Rejected);
    });
    Control<QPushButton>(f, "cmdConsultarContacto")->click();
    EXPECT_TRUE(f.txtParaWhatsapp->text().isEmpty());
    Control<QRadioButton>(f, "optMetodoEnvio_0")->click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de eMail"));
}

TEST_F(ConVentana, AttachmentsAddedAndOpened) {
    FrmEnviar& f = frmEnviar();
    const QString a = Archivo(pf.tempDir() + QStringLiteral("uno.pdf"));
    const QString b = Archivo(pf.tempDir() + QStringLiteral("dos con blanco.pdf"));
    const QString c = Archivo(pf.tempDir() + QStringLiteral("tres.xls"));
    f.txtAttach->setText(a);
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* dlg = qobject_cast<QFileDialog*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        // In Spanish: our title and filters, and Qt's own texts.
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Seleccionar archivos adjuntos"));
        EXPECT_EQ(dlg->nameFilters().value(0), QStringLiteral("Todos los archivos (*.*)"));
        EXPECT_EQ(dlg->labelText(QFileDialog::LookIn), QStringLiteral("Ver en:"));
        EXPECT_EQ(dlg->labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));
        EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFiles);
        dlg->setDirectory(pf.tempDir());
        dlg->selectFile(QStringLiteral("\"dos con blanco.pdf\" \"tres.xls\""));
        return int(QDialog::Accepted);
    });
    Control<QPushButton>(f, "cmdBrowse")->click();
    EXPECT_EQ(f.txtAttach->text(), a + ";" + b + ";" + c);
    // Cancelled: nothing changes.
    ui::testing::SetDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    Control<QPushButton>(f, "cmdBrowse")->click();
    EXPECT_EQ(f.txtAttach->text(), a + ";" + b + ";" + c);

    ui::testing::Opened().clear();
    f.txtAttach->setText(a + ";" + pf.tempDir() + "falta.pdf;" + b);
    Control<QPushButton>(f, "CmdAbrir")->click();
    EXPECT_EQ(ui::testing::Opened(), (std::vector<QString>{a, b}));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("falta.pdf")));
}

// ------------------------------------------------------------ layout

// Every visible control lies inside its parent and overlaps no visible
// sibling: nothing is cut by a frame nor drawn over another control.
void SinSolapes(QWidget& padre, const QString& donde) {
    QList<QWidget*> hijos;
    for (QObject* o : padre.children())
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow() && static_cast<QWidget*>(o)->isVisibleTo(&padre))
            hijos << static_cast<QWidget*>(o);
    const QRect dentro = padre.rect();
    for (int i = 0; i < hijos.size(); ++i) {
        const QRect r = hijos[i]->geometry();
        const QString nombre =
            donde + u'/' + hijos[i]->objectName() + u'(' + QLatin1String(hijos[i]->metaObject()->className()) + u')';
        // A list or browser scrolls its viewport: its own children are its business.
        if (qobject_cast<QAbstractScrollArea*>(hijos[i]->parentWidget())) continue;
        EXPECT_TRUE(dentro.contains(r)) << nombre.toStdString() << " cut by its parent";
        // Not squeezed below the least it needs (a clipped caption); a list
        // or a text box scrolls what it holds.
        const QSize minimo = hijos[i]->minimumSizeHint();
        if (minimo.isValid() && !qobject_cast<QAbstractScrollArea*>(hijos[i])) {
            EXPECT_GE(r.height(), minimo.height()) << nombre.toStdString() << " squeezed";
        }
        for (int j = i + 1; j < hijos.size(); ++j)
            EXPECT_FALSE(r.intersects(hijos[j]->geometry()))
                << nombre.toStdString() << " over " << hijos[j]->objectName().toStdString() << " ("
                << hijos[j]->metaObject()->className() << ")";
        if (!qobject_cast<QAbstractScrollArea*>(hijos[i])) SinSolapes(*hijos[i], nombre);
    }
}

TEST_F(ConVentana, NothingOverlapsAtTheDesignSizeNorResized) {
    FrmEnviar& f = frmEnviar();
    f.txtfields();
    f.show();
    QApplication::processEvents();
    const QSize diseno(Pixeles(9000), Pixeles(kAltoVentanaEnvio));
    for (bool whatsapp : {false, true}) {
        Control<QRadioButton>(f, whatsapp ? "optMetodoEnvio_1" : "optMetodoEnvio_0")->click();
        QApplication::processEvents();
        // Each mode opens at the design height (the frames of the other mode
        // never ask for their height too).
        EXPECT_EQ(f.height(), diseno.height()) << (whatsapp ? "whatsapp" : "email");
        for (QSize tam :
             {diseno, diseno * 1.4, f.minimumSize(), QSize(diseno.width() + 200, f.minimumSize().height())}) {
            f.resize(tam);
            QApplication::processEvents();
            SinSolapes(f,
                       QStringLiteral("%1 %2x%3").arg(whatsapp ? "whatsapp" : "email").arg(f.width()).arg(f.height()));
        }
    }
    // The design size fits a screen of 1024 by 768.
    EXPECT_LE(f.minimumSize().height(), diseno.height());
    EXPECT_LE(f.minimumSize().width(), diseno.width());
}

// The message boxes are white to write on, as the text fields, in every skin.
TEST_F(ConVentana, MessageBoxesLookWritableInEverySkin) {
    FrmEnviar& f = frmEnviar();
    f.txtfields();
    f.show();
    struct Restaurar {
        ~Restaurar() { qApp->setStyleSheet(QString()); }
    } restaurar;
    for (int numero = 0; numero <= 4; ++numero) {
        const QString skin = SkinDeNumero(numero).archivo;
        qApp->setStyleSheet(
            QString::fromUtf8(kvtest::ReadFile(kvtest::SourcePath(QStringLiteral("resources/programa/") + skin))));
        for (bool whatsapp : {false, true}) {
            Control<QRadioButton>(f, whatsapp ? "optMetodoEnvio_1" : "optMetodoEnvio_0")->click();
            QApplication::processEvents();
            QWidget* caja = whatsapp ? Control<QWidget>(f, "txtMensajeWhatsapp") : f.txtfields()[3];
            ASSERT_TRUE(caja->isVisible());
            EXPECT_TRUE(caja->isEnabled());
            const QImage imagen = caja->grab().toImage();
            EXPECT_EQ(imagen.pixelColor(imagen.width() / 2, imagen.height() / 2), QColor(Qt::white))
                << skin.toStdString() << (whatsapp ? " whatsapp" : " email");
        }
    }
}

// A big body shows in the message in lines (the message keeps its text as
// read) and its page is not drawn in the preview, which says so; a body
// beyond the size a message takes is refused, saying its size and the limit.
TEST_F(ConVentana, BigBodiesLoadInLinesAndTooBigOnesAreRefused) {
    const QString grande = pf.tempDir() + QStringLiteral("grande.htm");
    QByteArray datos = "<html><body><table>\r\n";
    while (datos.size() < kMaxCuerpoMensaje - 200)
        datos += "<tr><td class=TableRow>Cliente 0001</td><td>1.234,56</td><td>Saldo</td></tr>\r\n";
    datos += "</table></body></html>\r\n";
    kvtest::WriteFile(grande, datos);
    EnviarMail_Especial(QStringLiteral("C001"), grande);
    FrmEnviar& f = frmEnviar();
    const QString leido = QString::fromLatin1(datos).remove(u'\r').split(u'\n').join(QString());
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), leido);
    const QTextDocument* mensaje = qobject_cast<QPlainTextEdit*>(f.txtfields()[3])->document();
    EXPECT_GT(mensaje->blockCount(), 1000);
    int largo = 0;
    for (QTextBlock b = mensaje->begin(); b.isValid(); b = b.next()) largo = std::max(largo, b.length());
    EXPECT_LE(largo, 2001);
    EXPECT_TRUE(f.WebBrowser1->toPlainText().contains(QStringLiteral("vista previa")))
        << f.WebBrowser1->toPlainText().left(200).toStdString();
    EXPECT_FALSE(f.WebBrowser1->toPlainText().contains(QStringLiteral("Cliente 0001")));
    // What the operator writes over it is what goes.
    f.SetTexto(QStringLiteral("Mensaje"), QStringLiteral("Otro texto"));
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("Otro texto"));

    Reiniciar();
    datos.append(kMaxCuerpoMensaje - datos.size() + 1, ' ');
    kvtest::WriteFile(grande, datos);
    try {
        EnviarMail_Especial(QStringLiteral("C001"), grande);
        ADD_FAILURE() << "a body beyond the limit was loaded";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(grande)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("2 MB"))) << e.description().toStdString();
    }
    EXPECT_FALSE(f.Texto(QStringLiteral("Mensaje")).contains(QStringLiteral("Cliente 0001")));
}

TEST_F(ConVentana, MessageAndPreviewShareTheMessageFrame) {
    FrmEnviar& f = frmEnviar();
    const QString vista = Archivo(pf.tempDir() + QStringLiteral("vista.htm"), "<html><body>Hola</body></html>");
    f.ArchivoWeb = vista;
    f.MostrarAntes = true;
    f.txtfields();
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.WebBrowser1->isVisible());
    SinSolapes(f, QStringLiteral("vista"));
    QWidget* mensaje = f.txtfields()[3];
    EXPECT_GT(f.WebBrowser1->height(), mensaje->height());
}

}  // namespace
