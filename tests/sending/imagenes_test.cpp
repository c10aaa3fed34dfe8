// Images of the WhatsApp message: the size and path rules, the reduced copy,
// the road through the window (clipboard, file dialog, upload to a real FTP
// server, link line) and the image viewer.
#include "entorno.h"

#include "limite_archivos.h"
#include "outside/utilidades.h"
#include "outside/vb/twips.h"
#include "sending/cuadro_imagen.h"
#include "sending/frmimgnew.h"
#include "sending/rt_imgthumbs.h"
#include "startup/archivos.h"
#include "startup/consultas_comunes.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QImageReader>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/mount.h>

using namespace kv;

namespace {

// A picture file of one colour.
QString Imagen(const QString& ruta, int w, int h, const char* formato = "PNG", QColor color = Qt::red) {
    // QImage::save does not create folders, so the parent folder is made first. The single fill
    // colour gives every pixel a known value for later checks.
    QDir().mkpath(QFileInfo(ruta).path());
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(color);
    // EXPECT rather than ASSERT: a failed save is reported, but the path is still returned, so the
    // caller's own checks run and report the missing file too.
    EXPECT_TRUE(i.save(ruta, formato)) << ruta.toStdString();
    return ruta;
}

QByteArray Formato(const QString& ruta) {
    QImageReader r(ruta);
    // The format is read from the file's bytes, not its extension, so a reduced copy written as
    // BMP under any name still reports "bmp".
    r.setDecideFormatFromContent(true);
    return r.format();
}

// Reads only the header's width and height. A file that can't be read gives an invalid QSize,
// which fails any comparison with a real size.
QSize Tamano(const QString& ruta) { return QImageReader(ruta).size(); }

// Counts the times a widget is shown.
struct Apariciones : QObject {
    // Number of QEvent::Show events seen since the filter was installed in the constructor. It
    // counts each time the widget appears, not whether it is visible now.
    int veces = 0;
    explicit Apariciones(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++veces;
        // Returning false passes the event on to the widget, so counting never changes how the
        // widget behaves.
        return false;
    }
};

QStringList Archivos(const QString& carpeta) {
    QStringList r;
    QDir d(carpeta);
    // QDir::Files lists plain files only, and not hidden ones. A thumbs5 folder is never listed
    // itself, but a plain file named thumbs5 is.
    for (const QString& f : d.entryList(QDir::Files)) r << f;
    // Reduced copies are listed with their "thumbs5/" prefix, so one list shows both the full
    // copies and the reduced ones.
    for (const QString& f : QDir(carpeta + QStringLiteral("/thumbs5")).entryList(QDir::Files))
        r << QStringLiteral("thumbs5/") + f;
    return r;
}

// ------------------------------------------------------------ size rules

struct CasoAjuste {
    // Source size and bounding box in pixels. The expected sizes are compared with
    // EXPECT_FLOAT_EQ, which allows a few units in the last place.
    float w, h, maxW, maxH;
    float nuevoW, nuevoH;  // exact single-precision results
};
// Lets gtest name a failing case by its sizes instead of dumping the struct's bytes.
void PrintTo(const CasoAjuste& c, std::ostream* os) { *os << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH; }

class Ajuste : public ::testing::TestWithParam<CasoAjuste> {};

TEST_P(Ajuste, FitsProportionallyWithoutEnlarging) {
    const CasoAjuste& c = GetParam();
    // Starting at -1, an output the function never writes can't pass for a real result such as 0.
    float w = -1, h = -1;
    AjustarTamanoProporcional(c.w, c.h, c.maxW, c.maxH, w, h);
    EXPECT_FLOAT_EQ(w, c.nuevoW);
    EXPECT_FLOAT_EQ(h, c.nuevoH);
}

// Traces. 2000x1500 is bound by width: 1100/2000 = 0.55, so 825 high. 1000x2000 is bound by
// height: 950/2000 gives 475. For 2200x2000, width first gives 1100x1000; that is still over 950,
// so 1100·950/1000 = 1045. 0x0 stays 0x0, with no division error.
INSTANTIATE_TEST_SUITE_P(
    Pixeles, Ajuste,
    ::testing::Values(CasoAjuste{2000, 1500, 1100, 950, 1100, 825}, CasoAjuste{1000, 2000, 1100, 950, 475, 950},
                      // taller than wide, too large on both sides: by its height first
                      CasoAjuste{1200, 1300, 1100, 950, 950.0f * (1200.0f * 100.0f / 1300.0f) / 100.0f, 950},
                      CasoAjuste{800, 600, 1100, 950, 800, 600}, CasoAjuste{1100, 950, 1100, 950, 1100, 950},
                      // wider first, then still too tall
                      CasoAjuste{2200, 2000, 1100, 950, 1045, 950}, CasoAjuste{0, 0, 1100, 950, 0, 0}));

TEST(Ajuste, RoundsToTheSizesOfTheUploadedCopy) {
    struct {
        int w, h, nw, nh;
    } casos[] = {{2000, 1500, 1100, 825}, {1000, 2000, 475, 950}, {1200, 1300, 877, 950}, {800, 600, 800, 600}};
    for (const auto& c : casos) {
        float w = 0, h = 0;
        AjustarTamanoProporcional(float(c.w), float(c.h), 1100, 950, w, h);
        // std::lround rounds halves away from zero, so these are the pixel sizes the copy's files
        // show.
        EXPECT_EQ(std::lround(w), c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(std::lround(h), c.nh) << c.w << "x" << c.h;
    }
    float a = 1300, b = 1200;
    // As this shows, the first value drops by 350, from 1300 to 950. The second is scaled by the
    // same ratio: 1200·950/1300 = 876.923.
    ReducirProporcional(a, b, 350);
    EXPECT_FLOAT_EQ(a, 950);
    EXPECT_NEAR(b, 876.923f, 0.001f);
}

struct CasoEncaje {
    float w, h;
    QRectF esperado;  // twips in a box of 7575 x 7215
};
void PrintTo(const CasoEncaje& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class Encaje : public ::testing::TestWithParam<CasoEncaje> {};

TEST_P(Encaje, CentresThePictureInTheBox) {
    const CasoEncaje& c = GetParam();
    // Traces in the 7575x7215 box. 20000x10000 is bound by width: the scale is 0.37875, giving a
    // height of 3787.5 and a top of (7215−3787.5)/2 = 1713.75. 3000x2000 already fits and is only
    // centred: (7575−3000)/2 = 2287.5 and (7215−2000)/2 = 2607.5. 10000x20000 is bound by height,
    // giving a width of 3607.5 and a left of 1983.75.
    EXPECT_EQ(EncajeImagen(c.w, c.h, 7575, 7215), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Twips, Encaje,
                         ::testing::Values(CasoEncaje{20000, 10000, QRectF(0, 1713.75, 7575, 3787.5)},
                                           CasoEncaje{3000, 2000, QRectF(2287.5, 2607.5, 3000, 2000)},
                                           CasoEncaje{10000, 20000, QRectF(1983.75, 0, 3607.5, 7215)},
                                           CasoEncaje{7575, 7215, QRectF(0, 0, 7575, 7215)}));

// ------------------------------------------------------------ path rules

struct CasoRuta {
    // Path as the configuration would hold it, with backslashes, drive letters or server names as
    // they come.
    const char* ruta;
    const char* esperada;  // "<P>" stands for the program folder
};
void PrintTo(const CasoRuta& c, std::ostream* os) { *os << '"' << c.ruta << '"'; }

class Ruta : public ::testing::TestWithParam<CasoRuta> {
protected:
    // Each test gets its own program folder, so the "<P>" prefix and the logo.jpg written below
    // never leak between cases.
    kvtest::ProgramFolder pf;
};

TEST_P(Ruta, CompletesImagePaths) {
    // A real logo.jpg must exist for the lookup without regard to case to find it. "falta.jpg" is
    // left missing, to show that a missing file still gets the folder prefix.
    kvtest::WriteFile(pf.path() + QStringLiteral("logo.jpg"), "x");
    QString esperada = QString::fromUtf8(GetParam().esperada);
    // The placeholder is filled at run time because the program folder differs on every run.
    esperada.replace(QStringLiteral("<P>"), pf.path());
    EXPECT_EQ(RutaCompletaImagen(QString::fromUtf8(GetParam().ruta)), esperada);
}

// Backslashes become slashes. A path starting with a drive letter, a double backslash or a slash
// is kept as given; anything else is put under the program folder. Names without an extension,
// such as "IMAGENES", get a trailing slash like a folder. A dot inside a folder name does not stop
// the trailing slash. The two-character "ab" and the empty path both give an empty result.
INSTANTIATE_TEST_SUITE_P(
    Tabla, Ruta,
    ::testing::Values(CasoRuta{"logo.jpg", "<P>logo.jpg"},
                      CasoRuta{"LOGO.JPG", "<P>logo.jpg"},  // found without regard to case
                      CasoRuta{"falta.jpg", "<P>falta.jpg"}, CasoRuta{"IMAGENES\\logo.jpg", "<P>IMAGENES/logo.jpg"},
                      CasoRuta{"\\IMAGENES\\logo.jpg", "<P>IMAGENES/logo.jpg"},  // one backslash: relative
                      CasoRuta{"C:\\Imagenes\\logo.jpg", "C:/Imagenes/logo.jpg"},
                      CasoRuta{"\\\\servidor\\fotos\\a.jpg", "//servidor/fotos/a.jpg"},
                      CasoRuta{"/srv/fotos/a.jpg", "/srv/fotos/a.jpg"}, CasoRuta{"IMAGENES", "<P>IMAGENES/"},
                      CasoRuta{"IMAGENES\\thumbs5", "<P>IMAGENES/thumbs5/"}, CasoRuta{"/srv/fotos", "/srv/fotos/"},
                      CasoRuta{"/home/ana/.local/share/IMAGENES", "/home/ana/.local/share/IMAGENES/"},
                      CasoRuta{"C:\\Datos.2024\\Imagenes\\", "C:/Datos.2024/Imagenes/"}, CasoRuta{"ab", ""},
                      CasoRuta{"", ""}));

// ------------------------------------------------------------ names and the reduced copy

TEST(Sello, RunsThePartsTogetherWithoutLeadingZeros) {
    // Year, month, day, hour, minute and second are joined with no padding: 2026, 3, 5, 9, 4 and 7
    // give "202635947".
    EXPECT_EQ(SelloImagen(QDateTime(QDate(2026, 3, 5), QTime(9, 4, 7))), QStringLiteral("202635947"));
    // Different moments share a stamp.
    EXPECT_EQ(SelloImagen(QDateTime(QDate(2026, 1, 11), QTime(1, 2, 3))),
              SelloImagen(QDateTime(QDate(2026, 11, 1), QTime(1, 2, 3))));
}

// The name an image is published under: moments that share a stamp, and
// one moment on two workstations or twice on one, never share it.
TEST(Sello, UploadNamesAreUniqueOnTheServer) {
    // Month 3 with day 1 at 12:05:07, and month 3 with day 11 at 02:05:07, join to the same
    // unpadded digits. That makes a and b a real collision for the stamp.
    const QDateTime a(QDate(2026, 3, 1), QTime(12, 5, 7)), b(QDate(2026, 3, 11), QTime(2, 5, 7));
    ASSERT_EQ(SelloImagen(a), SelloImagen(b));
    // Two names for the same moment and workstation are included on purpose. They can only differ
    // through the random tail.
    const QStringList nombres{
        NombreSubidaImagen(a, QStringLiteral("CAJA1")), NombreSubidaImagen(b, QStringLiteral("CAJA1")),
        NombreSubidaImagen(a, QStringLiteral("CAJA1")), NombreSubidaImagen(a, QStringLiteral("caja 2/b"))};
    // A set drops duplicates, so equal sizes mean all four names are distinct.
    EXPECT_EQ(QSet<QString>(nombres.begin(), nombres.end()).size(), nombres.size()) << nombres.join(u' ').toStdString();
    // The uploaded name pads every part: 14 digits for the moment, which is why a and b differ
    // here even though their stamps do not.
    EXPECT_TRUE(nombres[0].startsWith(QStringLiteral("DOCUMENTO_IMAGEN_20260301120507_CAJA1_")))
        << nombres[0].toStdString();
    EXPECT_TRUE(nombres[1].startsWith(QStringLiteral("DOCUMENTO_IMAGEN_20260311020507_CAJA1_")))
        << nombres[1].toStdString();
    // Nothing of a workstation's name that could leave the server's folder.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DOCUMENTO_IMAGEN_20260301120507_caja-2-b_[0-9a-f]{8}$"))
                    .match(nombres[3])
                    .hasMatch())
        << nombres[3].toStdString();
}

TEST(Sello, ANewImageNeverTakesTheNameOfAnother) {
    // The folder and its thumbs5 subfolder exist but are empty, so the base name itself is free at
    // first.
    QTemporaryDir d;
    const QString c = d.path() + QStringLiteral("/IMAGENES/");
    QDir().mkpath(c + QStringLiteral("thumbs5"));
    EXPECT_EQ(NombreImagenLibre(c, QStringLiteral("2026111123")), QStringLiteral("2026111123"));
    kvtest::WriteFile(c + QStringLiteral("2026111123.jpg"), "x");
    // A full copy with ".jpg" takes the base name, so "_2" is tried next.
    EXPECT_EQ(NombreImagenLibre(c, QStringLiteral("2026111123")), QStringLiteral("2026111123_2"));
    kvtest::WriteFile(c + QStringLiteral("thumbs5/2026111123_2.bmp"), "x");
    // A reduced copy "_2.bmp" in thumbs5 also counts as taken, so "_3" follows.
    EXPECT_EQ(NombreImagenLibre(c, QStringLiteral("2026111123")), QStringLiteral("2026111123_3"));
    kvtest::WriteFile(c + QStringLiteral("TMP_2026111123_3.JPG"), "x");
    // A working copy "TMP_…" in upper-case ".JPG" also takes its name. The check covers that
    // prefix and ignores the extension's case.
    EXPECT_EQ(NombreImagenLibre(c, QStringLiteral("2026111123")), QStringLiteral("2026111123_4"));
}

struct Miniatura : ::testing::Test {
    // Declared before datos: members are built in order, so the program folder exists before
    // CarpetaDatosUsuario() reads it.
    kvtest::ProgramFolder pf;
    QString datos = CarpetaDatosUsuario();
};

TEST_F(Miniatura, DataFolderIsTheUsersAndImageFoldersAreMadeWhenMissing) {
    // The user data folder sits under "datos/" in the program folder, with one subfolder named
    // after the application.
    EXPECT_EQ(datos, pf.path() + QStringLiteral("datos/") + QCoreApplication::applicationName() + u'/');
    // Computing the data folder makes no image folder. Only CarpetaImagenes() on the next line
    // creates IMAGENES and its thumbs5.
    EXPECT_FALSE(QFileInfo::exists(datos + QStringLiteral("IMAGENES")));
    EXPECT_EQ(CarpetaImagenes(), datos + QStringLiteral("IMAGENES/"));
    EXPECT_TRUE(QFileInfo(datos + QStringLiteral("IMAGENES/thumbs5")).isDir());
}

TEST_F(Miniatura, CopiesTheImageAndWritesTheReducedBitmap) {
    // The source lives in the temporary folder, so the copy into the data folder is a real copy
    // between folders.
    const QString origen = Imagen(pf.tempDir() + QStringLiteral("grande.png"), 2000, 1500);
    QString copia;
    ASSERT_TRUE(
        GenerarMiniatura(QStringLiteral("IMAGENES\\"), origen, QStringLiteral(" foto 1 "), 0, copia, 1100, 950));
    // The copy's name is trimmed; the reduced file keeps the name as passed.
    EXPECT_EQ(copia, QStringLiteral("IMAGENES/foto 1.png"));
    // The full copy is byte for byte the source, not re-encoded.
    EXPECT_EQ(kvtest::ReadFile(datos + copia), kvtest::ReadFile(origen));
    // The spaces passed in " foto 1 " stay in the reduced file's name even though the copy's name
    // is trimmed.
    const QString reducida = datos + QStringLiteral("IMAGENES/thumbs5/ foto 1 .bmp");
    EXPECT_EQ(Formato(reducida), QByteArray("bmp"));
    // 2000x1500 fitted into 1100x950 is bound by width: 1100x825.
    EXPECT_EQ(Tamano(reducida), QSize(1100, 825));
    // The centre pixel keeps the source's red, so reducing kept the picture, not just the size.
    EXPECT_EQ(QImage(reducida).pixelColor(550, 400), QColor(Qt::red));

    // A suffix goes into the copy's name only.
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES\\"),
                                 Imagen(pf.tempDir() + QStringLiteral("alta.jpg"), 1200, 1300, "JPG"),
                                 QStringLiteral("alta"), 3, copia, 1100, 950));
    // Suffix 3 turns the copy into "alta_3.jpg"; the reduced file stays "alta.bmp".
    EXPECT_EQ(copia, QStringLiteral("IMAGENES/alta_3.jpg"));
    EXPECT_EQ(Tamano(datos + QStringLiteral("IMAGENES/thumbs5/alta.bmp")), QSize(877, 950));

    // The source already at the copy's place: no copy, still reduced.
    const QString enSuLugar = Imagen(datos + QStringLiteral("IMAGENES/propia.bmp"), 1000, 2000, "BMP");
    ASSERT_TRUE(
        GenerarMiniatura(QStringLiteral("IMAGENES\\"), enSuLugar, QStringLiteral("propia"), 0, copia, 1100, 950));
    // 1000x2000 is bound by height: 950/2000 gives 475x950.
    EXPECT_EQ(Tamano(datos + QStringLiteral("IMAGENES/thumbs5/propia.bmp")), QSize(475, 950));
    // A small picture keeps its own size: never enlarged.
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES\\"),
                                 Imagen(pf.tempDir() + QStringLiteral("chica.png"), 50, 40), QStringLiteral("chica"), 0,
                                 copia, 1100, 950));
    // 50x40 is under both limits, so the scale is never above 1.
    EXPECT_EQ(Tamano(datos + QStringLiteral("IMAGENES/thumbs5/chica.bmp")), QSize(50, 40));
    // None of these successful calls showed a message box.
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Miniatura, BadSourcesLeaveNoReducedFile) {
    QString copia;
    // A source that can't be read: the copy fails, the operator is told.
    EXPECT_FALSE(GenerarMiniatura(QStringLiteral("IMAGENES\\"), pf.tempDir() + QStringLiteral("no.png"),
                                  QStringLiteral("n"), 0, copia, 1100, 950));
    // One box, whose text names both the missing source and the copy's relative destination, with
    // backslashes already turned into slashes.
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].prompt, QStringLiteral("No se pudo cargar la imagen ") + pf.tempDir() +
                                                  QStringLiteral("no.png\r\nen IMAGENES/n.png"));
    // A damaged picture: copied, but no reduced file, nothing half-written.
    kvtest::WriteFile(pf.tempDir() + QStringLiteral("roto.jpg"), QByteArray("\xff\xd8\xff\xe0 cortado", 12));
    // Returns true: the copy succeeds, and a picture that can't be decoded only skips the reduced
    // file.
    EXPECT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES\\"), pf.tempDir() + QStringLiteral("roto.jpg"),
                                 QStringLiteral("roto"), 0, copia, 1100, 950));
    // Only the copy is present. thumbs5 holds nothing, not even a partly written bitmap.
    EXPECT_EQ(Archivos(datos + QStringLiteral("IMAGENES")), QStringList{QStringLiteral("roto.jpg")});
}

// A disk that fills up while the reduced bitmap is written (a limit on the
// size of the files written, under the bitmap's length): no reduced file
// rather than a truncated one.
TEST_F(Miniatura, AFullDiskLeavesNoTruncatedReducedBitmap) {
    // A first run without a limit measures the reduced bitmap's real length, which the limits
    // below are derived from.
    const QString origen = Imagen(pf.tempDir() + QStringLiteral("grande.png"), 2000, 1500);
    const QString reducida = datos + QStringLiteral("IMAGENES/thumbs5/foto.bmp");
    QString copia;
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES\\"), origen, QStringLiteral("foto"), 0, copia, 1100, 950));
    const qint64 largo = QFileInfo(reducida).size();
    // One byte short, 20000 bytes short, and half: a write failing at the very end, near the end,
    // and midway.
    for (qint64 limite : {largo - 1, largo - 20000, largo / 2}) {
        SCOPED_TRACE(limite);
        // Removed before each run, so the empty-folder check below only sees what the limited run
        // left.
        QFile::remove(reducida);
        {
            // The limit holds only inside this block. It is lifted before the folder is listed.
            kvtest::LimiteArchivos limitado(limite);
            // Still true: the copy fits under every limit tried, and only the reduced file fails.
            EXPECT_TRUE(
                GenerarMiniatura(QStringLiteral("IMAGENES\\"), origen, QStringLiteral("foto"), 0, copia, 1100, 950));
        }
        // QDir::Hidden is included, so a hidden temporary file left by the write would also fail
        // the check.
        EXPECT_TRUE(QDir(datos + QStringLiteral("IMAGENES/thumbs5")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// ------------------------------------------------------------ the window

struct ConImagenes : ConServidorDocumentos<ConVentana> {
    // Bound at construction, before SetUp, so helpers and tests all use the same window object.
    FrmEnviar& f = frmEnviar();
    QString imagenes;
    void SetUp() override {
        ConServidorDocumentos<ConVentana>::SetUp();
        // Read after the base SetUp, once the program and data folders exist for this test.
        imagenes = CarpetaDatosUsuario() + QStringLiteral("IMAGENES/");
        // Calls txtfields() on the window before it is shown.
        f.txtfields();
        f.show();
        // A real click on the second sending option switches the window to WhatsApp. processEvents
        // lets the switch finish before the mode is asserted.
        QTest::mouseClick(Control<QRadioButton>(f, "optMetodoEnvio_1"), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(f.ModoWhatsapp());
        // Boxes shown while setting up are dropped, so each test counts only its own.
        ui::testing::Shown().clear();
    }
    void TearDown() override {
        // Clears the clipboard so a picture pasted here can't be pasted by the next test.
        QGuiApplication::clipboard()->clear();
        ConServidorDocumentos<ConVentana>::TearDown();
    }
    // A real mouse click, so the button's enabled state and signal connections are exercised as an
    // operator would.
    void Pulsar(const char* boton) { QTest::mouseClick(Control<QPushButton>(f, boton), Qt::LeftButton); }
    QString RutaImagen() { return Control<QLineEdit>(f, "txtfields_RutaImagen")->text(); }
    QString Mensaje() { return Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->toPlainText(); }
    // Checks the files and the upload of one image; returns its name.
    QString Subida(QSize tamano) {
        // The line edit holds the reduced copy's full path in thumbs5. The image's id is its base
        // name.
        const QString reducida = RutaImagen();
        EXPECT_TRUE(reducida.startsWith(imagenes + QStringLiteral("thumbs5/"))) << reducida.toStdString();
        const QString id = QFileInfo(reducida).completeBaseName();
        EXPECT_EQ(Formato(reducida), QByteArray("bmp"));
        EXPECT_EQ(Tamano(reducida), tamano);
        // The full copy beside thumbs5 is always JPEG here, whatever the source was, pasted or
        // chosen.
        EXPECT_EQ(Formato(imagenes + id + QStringLiteral(".jpg")), QByteArray("jpeg"));
        // The "TMP_" working copy must be gone once the upload is done.
        EXPECT_FALSE(QFileInfo::exists(imagenes + QStringLiteral("TMP_") + id + QStringLiteral(".jpg")));
        // Published under a name of its own: the moment with its leading
        // zeros, the workstation and a random part.
        const QString link = f.LinkDocumento();
        // The uploaded file's name is the last segment of the link.
        const QString subido = link.section(u'/', -1);
        // The link is the document server's address, the client folder, this month, and the
        // uploaded name.
        EXPECT_EQ(link, QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + u'/' + subido);
        // The workstation name is inserted raw into the pattern. The uploaded file is the reduced
        // BMP, not the JPEG.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^DOCUMENTO_IMAGEN_20\\d{12}_") + objEquipo().NombreEquipo() +
                                       QStringLiteral("_[0-9a-f]{8}\\.bmp$"))
                        .match(subido)
                        .hasMatch())
            << subido.toStdString();
        // What reached the server's month folder has the reduced copy's exact bytes.
        EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + subido), kvtest::ReadFile(reducida));
        return id;
    }
};

TEST_F(ConImagenes, PastedImagesAreReducedUploadedAndLinkedOnceEach) {
    // Starting text, so the test can check that the link is added after it and not in its place.
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    // The image names of this second and the next ones are taken already.
    const QDateTime ahora = FechaServidor();
    QDir().mkpath(imagenes);
    // Covers the next 30 seconds, so the stamp of the paste's moment is surely taken and the
    // free-name search must step on. That gives "_2", as checked below.
    for (int s = 0; s < 30; ++s)
        kvtest::WriteFile(imagenes + SelloImagen(ahora.addSecs(s)) + QStringLiteral(".jpg"), "ajena");

    // ARGB32 has an alpha channel. The copies are still checked as JPEG and BMP, so the channel is
    // dropped on saving.
    QImage copiada(2000, 1500, QImage::Format_ARGB32);
    copiada.fill(QColor(0, 0, 255));
    QGuiApplication::clipboard()->setImage(copiada);
    // Installed before the click, so each time the wait panel is shown during the paste is
    // counted.
    Apariciones espera(Control<QFrame>(f, "frmEspera"));
    Pulsar("cmdPegar");
    EXPECT_GE(espera.veces, 1);  // the wait panel stood while the image was uploaded
    // 2000x1500 is bound by width: 1100x825.
    const QString id1 = Subida(QSize(1100, 825));
    EXPECT_TRUE(id1.endsWith(QStringLiteral("_2"))) << id1.toStdString();
    const QString link1 = f.LinkDocumento();

    copiada.fill(QColor(0, 160, 0));
    // scaled() with no aspect mode ignores the ratio, so the clipboard holds exactly 1200x1300.
    // That fits as 877x950.
    QGuiApplication::clipboard()->setImage(copiada.scaled(1200, 1300));
    Pulsar("cmdPegar");
    const QString id2 = Subida(QSize(877, 950));
    EXPECT_NE(id1, id2);

    // gtest evaluates the streamed message only on failure, so index 0 is read only when a box
    // exists.
    EXPECT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
    // The second picture's link takes the place of the first's.
    EXPECT_NE(f.LinkDocumento(), link1);
    // Exactly one link line, holding the second link. The first was replaced, not kept beside it.
    EXPECT_EQ(Mensaje(), QStringLiteral("Hola\nLink del documento : ") + f.LinkDocumento());
    // Both uploads stay on the server: two files, even though the message links only one.
    EXPECT_EQ(QDir(CarpetaMes()).entryList(QDir::Files).size(), 2);
    // Nothing of the others was touched; the window shows the last image.
    for (int s = 0; s < 30; ++s)
        EXPECT_EQ(kvtest::ReadFile(imagenes + SelloImagen(ahora.addSecs(s)) + QStringLiteral(".jpg")),
                  QByteArray("ajena"));
    auto* pic = Control<CuadroImagen>(f, "PicLogo");
    EXPECT_FALSE(Control<QFrame>(f, "frmEspera")->isVisible());
    EXPECT_TRUE(Control<QWidget>(f, "frameWhatsapp")->isVisible());
    const QImage vista = pic->grab().toImage();
    // Green 160 at the centre shows the window displays the second picture, not the first one's
    // blue.
    EXPECT_EQ(vista.pixelColor(vista.width() / 2, vista.height() / 2).green(), 160);
    // Whatever size the window takes, the picture stays fitted and centred in its box.
    for (const QSize& tamano : {f.minimumSize(), f.size() + QSize(200, 150)}) {
        f.resize(tamano);
        QApplication::processEvents();
        // The box in twips, the same unit Rectangulo() returns.
        const QRectF caja(0, 0, Twips(pic->width()), Twips(pic->height()));
        const QRectF r = pic->Rectangulo();
        EXPECT_TRUE(caja.contains(r)) << tamano.width() << "x" << tamano.height();
        // The picture fills the box along one side, the one that limits it.
        EXPECT_TRUE(qFuzzyCompare(r.width(), caja.width()) || qFuzzyCompare(r.height(), caja.height()));
        EXPECT_NEAR(r.center().x(), caja.center().x(), 0.5);
        EXPECT_NEAR(r.center().y(), caja.center().y(), 0.5);
        // The shape stays that of the 877x950 reduced copy, within 1%.
        EXPECT_NEAR(r.width() / r.height(), 877.0 / 950.0, 0.01);
    }
}

// Back to WhatsApp after the mail: the message is made again, and it still
// links the picture the window shows.
TEST_F(ConImagenes, BackFromTheMailTheMessageStillLinksTheImageShown) {
    // 400x300 fits under both limits, so the upload is not reduced.
    QImage copiada(400, 300, QImage::Format_RGB32);
    copiada.fill(QColor(0, 160, 0));
    QGuiApplication::clipboard()->setImage(copiada);
    Pulsar("cmdPegar");
    const QString link = f.LinkDocumento();
    ASSERT_FALSE(link.isEmpty());
    // Mail first, then WhatsApp again, so the message is rebuilt by the switch back.
    QTest::mouseClick(Control<QRadioButton>(f, "optMetodoEnvio_0"), Qt::LeftButton);
    QTest::mouseClick(Control<QRadioButton>(f, "optMetodoEnvio_1"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(f.ModoWhatsapp());
    EXPECT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
    // The rebuilt message still ends with the first picture's link line.
    EXPECT_TRUE(Mensaje().endsWith(QStringLiteral("\nLink del documento : ") + link)) << Mensaje().toStdString();
    const QImage vista = Control<CuadroImagen>(f, "PicLogo")->grab().toImage();
    EXPECT_EQ(vista.pixelColor(vista.width() / 2, vista.height() / 2).green(), 160);
    // A new picture still takes the place of that link.
    copiada.fill(QColor(0, 0, 255));
    QGuiApplication::clipboard()->setImage(copiada);
    Pulsar("cmdPegar");
    EXPECT_NE(f.LinkDocumento(), link);
    // The old link is gone from the text entirely, not only moved.
    EXPECT_FALSE(Mensaje().contains(link)) << Mensaje().toStdString();
    EXPECT_TRUE(Mensaje().endsWith(QStringLiteral("\nLink del documento : ") + f.LinkDocumento()));
}

// A disk that fills up while a pasted picture is saved (a limit on the size
// of the files written, under the picture's length): the box says why, no
// picture is kept and nothing is linked.
TEST_F(ConImagenes, AFullDiskKeepsNoTruncatedPicture) {
    QImage copiada(2000, 1500, QImage::Format_RGB32);
    copiada.fill(QColor(0, 0, 255));
    // The picture is encoded as JPG at quality 90 into memory, only to learn that length.
    QByteArray jpeg;
    QBuffer b(&jpeg);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly) && copiada.save(&b, "JPG", 90));
    QGuiApplication::clipboard()->setImage(copiada);
    // 100 bytes under that length, and half of it: the write fails near the end and midway.
    for (qint64 limite : {qint64(jpeg.size()) - 100, qint64(jpeg.size()) / 2}) {
        SCOPED_TRACE(limite);
        // Cleared on each pass, so the box count covers only this paste.
        ui::testing::Shown().clear();
        {
            // The limit holds only around the click. It is lifted before the files are listed.
            kvtest::LimiteArchivos limitado(limite);
            Pulsar("cmdPegar");
        }
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        // The box gives both the failed save and the reason, that the size limit was passed.
        EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("No se pudo guardar la imagen en ")));
        EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("supera el tamaño")))
            << ui::testing::Shown()[0].prompt.toStdString();
        // Hidden entries are listed too, so a leftover temporary file would also fail the check.
        EXPECT_TRUE(QDir(imagenes).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(f.LinkDocumento().isEmpty());
    }
}

TEST_F(ConImagenes, NoPictureOnTheClipboardIsNotAValidImage) {
    // The starting text must survive every rejected paste unchanged.
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    // Two clipboards with no picture: text only, and empty.
    for (bool texto : {true, false}) {
        if (texto) QGuiApplication::clipboard()->setText(QStringLiteral("no soy una imagen"));
        else QGuiApplication::clipboard()->clear();
        ui::testing::Shown().clear();
        Pulsar("cmdPegar");
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_EQ(ui::testing::Shown()[0].prompt, QStringLiteral("Imagen no válida"));
        EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso"));
        // Only the masked part of the style is compared with vbCritical, so other flags in the
        // style don't affect the check.
        EXPECT_EQ(ui::testing::Shown()[0].style & 0x70, int(ui::vbCritical));
    }
    // Damaged image data on the clipboard is no picture either.
    auto* datos = new QMimeData;
    datos->setData(QStringLiteral("image/png"), "\x89PNG cortado");
    QGuiApplication::clipboard()->setMimeData(datos);
    Pulsar("cmdPegar");
    // back() is checked, because the boxes from the loop were not cleared.
    EXPECT_EQ(ui::testing::Shown().back().prompt, QStringLiteral("Imagen no válida"));
    // The wait panel is not left showing after a rejected paste.
    EXPECT_FALSE(Control<QFrame>(f, "frmEspera")->isVisible());
    EXPECT_EQ(Mensaje(), QStringLiteral("Hola"));
    EXPECT_TRUE(RutaImagen().isEmpty());
    // A rejected paste leaves no image file, full or reduced, and uploads nothing.
    EXPECT_TRUE(Archivos(imagenes).isEmpty());
    EXPECT_TRUE(QDir(CarpetaMes()).entryList(QDir::Files).isEmpty());
}

TEST_F(ConImagenes, BuscarFindsImagesInEitherCaseAndAbrirShowsTheUploadedCopy) {
    const QString carpeta = pf.tempDir() + QStringLiteral("fotos/");
    // The chosen file has an upper-case name and extension. The other files give every case of
    // extension the dialog's filter must match.
    const QString elegida = Imagen(carpeta + QStringLiteral("FOTO.JPG"), 1000, 2000, "JPG");
    Imagen(carpeta + QStringLiteral("otra.jpg"), 10, 10, "JPG");
    Imagen(carpeta + QStringLiteral("vieja.Bmp"), 10, 10, "BMP");
    Imagen(carpeta + QStringLiteral("plano.png"), 10, 10, "PNG");
    Imagen(carpeta + QStringLiteral("Retrato.JPEG"), 10, 10, "JPG");
    // A text file that the image filter must leave out of the list.
    kvtest::WriteFile(carpeta + QStringLiteral("nota.txt"), "texto");

    QString titulo;
    QStringList listadas;
    // The handler runs in place of the dialog's modal loop. Returning Accepted acts as if the
    // operator had pressed Open.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* dlg = qobject_cast<QFileDialog*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        titulo = dlg->windowTitle();
        dlg->setDirectory(carpeta);
        auto* lista = dlg->findChild<QListView*>(QStringLiteral("listView"));
        // QFileDialog fills its list asynchronously, so it waits up to 100 × 20 ms = 2 s for the
        // five images to appear.
        for (int i = 0; i < 100 && lista->model()->rowCount(lista->rootIndex()) < 5; ++i) QTest::qWait(20);
        for (int i = 0; i < lista->model()->rowCount(lista->rootIndex()); ++i)
            listadas << lista->model()->index(i, 0, lista->rootIndex()).data().toString();
        // The file is chosen by its full path. The window then reads it as the dialog's result.
        dlg->selectFile(elegida);
        return int(QDialog::Accepted);
    });
    Pulsar("CmdBuscar");
    EXPECT_EQ(titulo, QStringLiteral("Buscar Archivos"));
    // Sorted so the comparison does not depend on the order the dialog lists in.
    listadas.sort();
    EXPECT_EQ(listadas,
              (QStringList{QStringLiteral("FOTO.JPG"), QStringLiteral("Retrato.JPEG"), QStringLiteral("otra.jpg"),
                           QStringLiteral("plano.png"), QStringLiteral("vieja.Bmp")}));

    // 1000x2000 is bound by height: 475x950.
    Subida(QSize(475, 950));
    const QString link = f.LinkDocumento();
    // With no starting text, the message is just the newline and the link line.
    EXPECT_EQ(Mensaje(), QStringLiteral("\nLink del documento : ") + link);
    // The window shows the chosen file; its path is the tooltip.
    EXPECT_EQ(Control<CuadroImagen>(f, "PicLogo")->toolTip(), elegida);
    // The window's box holds the original 1000x2000 picture, while the viewer below gets the
    // reduced copy.
    EXPECT_EQ(Control<CuadroImagen>(f, "PicLogo")->Imagen().size(), QSize(1000, 2000));

    // "Abrir" shows the reduced copy in the viewer; so does a double click.
    QStringList vistas;
    // The viewer is shown so it loads, recorded by its title, and closed. Rejected is returned
    // like a closed dialog.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* v = qobject_cast<FrmImgNew*>(&d);
        if (!v) return int(QDialog::Rejected);
        v->show();
        QApplication::processEvents();
        vistas << v->windowTitle();
        EXPECT_EQ(Control<CuadroImagen>(*v, "Picture1")->Imagen().size(), QSize(475, 950));
        v->close();
        return int(QDialog::Rejected);
    });
    Pulsar("cmdAbrirImg");
    QTest::mouseDClick(Control<CuadroImagen>(f, "PicLogo"), Qt::LeftButton);
    // The button and the double click open the viewer once each, both titled with the reduced
    // copy's path.
    EXPECT_EQ(vistas, (QStringList{RutaImagen(), RutaImagen()}));

    // Cancelling the dialog changes nothing.
    ui::testing::SetDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    const QString antes = RutaImagen();
    // Rejected stands for Cancel: the path and the message must stay as they were.
    Pulsar("CmdBuscar");
    EXPECT_EQ(RutaImagen(), antes);
    EXPECT_EQ(Mensaje(), QStringLiteral("\nLink del documento : ") + link);
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(ConImagenes, BadFilesKeepTheImageAndWriteNothing) {
    const QString roto = pf.tempDir() + QStringLiteral("roto.jpg");
    // Twelve bytes given by explicit length, as in the reduced-copy test above.
    kvtest::WriteFile(roto, QByteArray("\xff\xd8\xff\xe0 cortado", 12));
    const QString falta = pf.tempDir() + QStringLiteral("falta.jpg");
    for (const QString& ruta : {roto, falta}) {
        ui::testing::Shown().clear();
        // The lambda captures ruta by reference. It is only called inside this pass, while that
        // reference is alive.
        ui::testing::SetDialogHandler([&](QDialog& d) {
            auto* dlg = qobject_cast<QFileDialog*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->selectFile(ruta);
            return int(QDialog::Accepted);
        });
        Pulsar("CmdBuscar");
        ASSERT_EQ(ui::testing::Shown().size(), 1u) << ruta.toStdString();
        const ui::ShownBox& b = ui::testing::Shown()[0];
        if (ruta == roto) {
            // The damaged file's box has its own title and names the file.
            EXPECT_EQ(b.title, QStringLiteral("Aviso al operador!!!"));
            EXPECT_TRUE(b.prompt.contains(roto)) << b.prompt.toStdString();
        } else {
            EXPECT_EQ(b.prompt, QStringLiteral("No existe el archivo ") + falta);
            // For a missing file, the picture's tooltip is set to the notice text.
            EXPECT_EQ(Control<CuadroImagen>(f, "PicLogo")->toolTip(), QStringLiteral("No existe el archivo..."));
        }
        EXPECT_TRUE(RutaImagen().isEmpty());
        // The message stays empty: nothing linked from a file that failed.
        EXPECT_TRUE(Mensaje().isEmpty());
        EXPECT_TRUE(Archivos(imagenes).isEmpty());
    }
    // "Abrir" without an image does nothing.
    int dialogos = 0;
    // The comma expression counts each call and still returns Rejected.
    ui::testing::SetDialogHandler([&](QDialog&) { return ++dialogos, int(QDialog::Rejected); });
    Pulsar("cmdAbrirImg");
    // Zero: with no image, no viewer was opened.
    EXPECT_EQ(dialogos, 0);
}

TEST_F(ConImagenes, AFailedUploadAddsNoLink) {
    // A wrong server key makes the upload fail, while the rest of the paste runs as usual.
    Ajustar(QStringLiteral("DocumentosClave"), QStringLiteral("equivocada"));
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    QImage copiada(50, 40, QImage::Format_RGB32);
    copiada.fill(Qt::yellow);
    QGuiApplication::clipboard()->setImage(copiada);
    // The notice of the upload is shown over the fields, without the wait panel.
    bool esperaConAviso = true, camposConAviso = false;
    // The observer runs when each box appears, so it records what is visible at that moment, not
    // afterwards.
    ui::testing::SetBoxObserver([&](const ui::ShownBox&) {
        esperaConAviso = Control<QFrame>(f, "frmEspera")->isVisible();
        camposConAviso = Control<QWidget>(f, "frameWhatsapp")->isVisible();
    });
    Pulsar("cmdPegar");
    // Removed at once: the lambda captures locals by reference that end with this test.
    ui::testing::SetBoxObserver(nullptr);
    EXPECT_FALSE(esperaConAviso);
    EXPECT_TRUE(camposConAviso);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(QStringLiteral("No se pudo subir el documento")));
    EXPECT_TRUE(f.LinkDocumento().isEmpty());
    EXPECT_EQ(Mensaje(), QStringLiteral("Hola"));
    // The window shows what the message carries: no image, and nothing of it is kept.
    EXPECT_TRUE(RutaImagen().isEmpty());
    // The window's box is empty too. The picture that failed to upload is not shown.
    EXPECT_TRUE(Control<CuadroImagen>(f, "PicLogo")->Imagen().isNull());
    // The full and reduced copies of the failed picture were removed.
    EXPECT_TRUE(Archivos(imagenes).isEmpty()) << Archivos(imagenes).join(u' ').toStdString();
}

TEST_F(ConImagenes, AnImageFolderThatCantBeMadeGoesToTheErrorDialog) {
    // "thumbs5" taken by a file: the folder of the reduced copies can't be made.
    QDir().mkpath(imagenes);
    // A plain file named thumbs5 prevents making the folder of that name.
    kvtest::WriteFile(imagenes + QStringLiteral("thumbs5"), "ocupado");
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    QImage copiada(50, 40, QImage::Format_RGB32);
    copiada.fill(Qt::yellow);
    QGuiApplication::clipboard()->setImage(copiada);
    // Answers the error dialog with Abort, so the paste stops there.
    ui::testing::QueueAnswer(ui::vbAbort);
    Pulsar("cmdPegar");
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    // The box names the folder that could not be made.
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(imagenes + QStringLiteral("thumbs5")))
        << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_FALSE(Control<QFrame>(f, "frmEspera")->isVisible());
    EXPECT_EQ(Mensaje(), QStringLiteral("Hola"));
    EXPECT_TRUE(RutaImagen().isEmpty());
    // Only the blocking file is listed. Nothing else was written into IMAGENES.
    EXPECT_EQ(Archivos(imagenes), QStringList{QStringLiteral("thumbs5")});
    // Nothing reached the server.
    EXPECT_TRUE(QDir(CarpetaMes()).entryList(QDir::Files).isEmpty());
}

// ------------------------------------------------------------ an image that could not be published

// Puts a picture file into the message: chosen with "Buscar", or its
// picture copied and pasted with "Pegar imagen".
struct ConImagenesPuestas : ConImagenes {
    // "Pegar imagen" path: the file is loaded into a QImage, so the window gets pixels with no
    // file name.
    void Poner(const QString& archivo, bool pegar) {
        if (pegar) {
            QGuiApplication::clipboard()->setImage(QImage(archivo));
            Pulsar("cmdPegar");
            return;
        }
        // archivo is captured by value, so the handler stays valid after Poner returns.
        ui::testing::SetDialogHandler([archivo](QDialog& d) {
            auto* dlg = qobject_cast<QFileDialog*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->selectFile(archivo);
            return int(QDialog::Accepted);
        });
        // "Buscar" path: the dialog handler selects the file and accepts.
        Pulsar("CmdBuscar");
    }
    // The colour in the middle of the picture the window shows (none: invalid).
    QColor Vista() {
        const QImage i = Control<CuadroImagen>(f, "PicLogo")->Imagen();
        // An invalid QColor when the box is empty, so tests can tell "no picture" from any colour.
        return i.isNull() ? QColor() : i.pixelColor(i.width() / 2, i.height() / 2);
    }
    // Tolerances allow small colour changes from saving and scaling.
    static bool Rojo(const QColor& c) { return c.isValid() && c.red() > 200 && c.green() < 50 && c.blue() < 50; }
    // The error log is read from the temporary folder. A missing log reads as empty.
    QString LogErrores() { return QString::fromUtf8(kvtest::ReadFile(pf.tempDir() + QStringLiteral("KVERR.LOG"))); }
    // Sends with F2, answering the next question so.
    void Enviar(int respuesta) {
        // Queued before the key press, because the question is asked during the sending itself.
        ui::testing::QueueAnswer(respuesta);
        // F2 on the recipient field starts the sending.
        QTest::keyClick(f.txtParaWhatsapp, Qt::Key_F2);
    }
};

struct CasoSinPublicar {
    const char* nombre;
    // Fields marked by their own comments pick how the second image is put, and whether a first
    // one was uploaded.
    bool pegar;     // "Pegar imagen", else "Buscar"
    bool anterior;  // an image went up before the server stopped
};
// Names each instance by its case name in gtest's output.
void PrintTo(const CasoSinPublicar& c, std::ostream* os) { *os << c.nombre; }

class ImagenSinPublicar : public ConImagenesPuestas, public ::testing::WithParamInterface<CasoSinPublicar> {};

// The document server stops between two picks: the window goes back to the
// image whose link the message holds (or to none), nothing of the new one
// stays, and the message goes without it only when the operator says so,
// its log row saying why.
TEST_P(ImagenSinPublicar, TheWindowShowsWhatTheMessageCarriesAndTheSendingAsks) {
    const CasoSinPublicar& c = GetParam();
    // Red and blue are the same size, so only the colour tells which one the window shows.
    const QString rojo = Imagen(pf.tempDir() + QStringLiteral("fotos/rojo.png"), 300, 200);
    const QString azul = Imagen(pf.tempDir() + QStringLiteral("fotos/azul.png"), 300, 200, "PNG", Qt::blue);
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    // A recipient, so the sending below gets as far as asking about the image.
    f.txtParaWhatsapp->setText(QStringLiteral("11 4444 5555"));
    // Without a first image, the expected link and path stay empty and the message stays "Hola".
    QString mensaje = QStringLiteral("Hola"), ruta, link;
    if (c.anterior) {
        Poner(rojo, c.pegar);
        ASSERT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
        link = f.LinkDocumento();
        ruta = RutaImagen();
        mensaje = Mensaje();
        ASSERT_EQ(mensaje, QStringLiteral("Hola\nLink del documento : ") + link);
        ASSERT_TRUE(Rojo(Vista()));
    }
    // The file list taken before the server stops, for checking that the failed pick leaves no
    // files behind.
    const QStringList archivos = Archivos(imagenes);
    // The FTP server stops here, so the upload of the next pick fails.
    ftp->Detener();

    Poner(azul, c.pegar);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const QString aviso = ui::testing::Shown()[0].prompt;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("No se pudo subir el documento al servidor web")))
        << aviso.toStdString();
    EXPECT_TRUE(LogErrores().contains(QStringLiteral("No se pudo subir el documento al servidor web")));
    EXPECT_EQ(Mensaje(), mensaje);
    // The link, path and text stay those of the first image, or empty without one.
    EXPECT_EQ(f.LinkDocumento(), link);
    EXPECT_EQ(RutaImagen(), ruta);
    if (c.anterior) EXPECT_TRUE(Rojo(Vista()));
    else EXPECT_FALSE(Vista().isValid());
    // No file of the blue picture stays, full or reduced.
    EXPECT_EQ(Archivos(imagenes), archivos);
    EXPECT_FALSE(Control<QFrame>(f, "frmEspera")->isVisible());

    // Not without the operator's word.
    ui::testing::Opened().clear();
    // Answered No: the message is not sent, nothing is opened, and nothing is logged.
    Enviar(ui::vbNo);
    ASSERT_EQ(ui::testing::Shown().size(), 2u);
    const ui::ShownBox& pregunta = ui::testing::Shown()[1];
    // Only the low bits of the style are compared with vbYesNo.
    EXPECT_EQ(pregunta.style & 0xF, int(ui::vbYesNo));
    EXPECT_TRUE(pregunta.prompt.startsWith(QStringLiteral("La imagen ") +
                                           (c.pegar ? QStringLiteral("pegada") : QStringLiteral("azul.png")) +
                                           QStringLiteral(" no está adjunta al mensaje")))
        << pregunta.prompt.toStdString();
    EXPECT_TRUE(pregunta.prompt.contains(QStringLiteral("sin la imagen"))) << pregunta.prompt.toStdString();
    EXPECT_TRUE(ui::testing::Opened().empty());
    EXPECT_EQ(Log()->RecordCount(), 0);

    // The reason text carries the stopped server's port, as the log row must give it.
    const QString motivo = QStringLiteral("No se pudo conectar con el servidor FTP 127.0.0.1:%1.").arg(ftp->Puerto());
    Enviar(ui::vbYes);
    ASSERT_EQ(ui::testing::Opened().size(), 1u);
    // The opened address is parsed, and its "text" item decoded to the message that was sent.
    const QUrlQuery q(QUrl(ui::testing::Opened()[0]).query(QUrl::FullyEncoded));
    // The message went without the blue picture: exactly the text the window held.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), mensaje);
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    const QString estado = rs->Text(QStringLiteral("Status"));
    EXPECT_TRUE(estado.startsWith(QStringLiteral("Enviado sin la imagen (no se pudo publicar): ") +
                                  (c.pegar ? QStringLiteral("imagen pegada") : azul) + QStringLiteral(". ") + motivo))
        << estado.toStdString();

    // An image that goes up again is what the message carries: nothing is asked.
    kvtest::ServidorFTP otro;
    ASSERT_GT(otro.Puerto(), 0);
    Ajustar(QStringLiteral("DocumentosPuerto"), otro.PuertoTexto());
    Poner(azul, c.pegar);
    // Still three boxes: the new upload showed none.
    ASSERT_EQ(ui::testing::Shown().size(), 3u);
    EXPECT_FALSE(f.LinkDocumento().isEmpty());
    EXPECT_GT(Vista().blue(), 200);
    // The queued No would stop the sending if asked. Opened reaching two shows no question came.
    Enviar(ui::vbNo);
    EXPECT_EQ(ui::testing::Shown().size(), 3u);
    EXPECT_EQ(ui::testing::Opened().size(), 2u);
    rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    // The second row is this sending, logged "OK".
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
}

// The lambda names each instance after its case, so the runs read as
// "FrmEnviar/ImagenSinPublicar/PegarFirst" and so on.
INSTANTIATE_TEST_SUITE_P(FrmEnviar, ImagenSinPublicar,
                         ::testing::Values(CasoSinPublicar{"BuscarAfterAnImage", false, true},
                                           CasoSinPublicar{"BuscarFirst", false, false},
                                           CasoSinPublicar{"PegarAfterAnImage", true, true},
                                           CasoSinPublicar{"PegarFirst", true, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A disk that fills up while a chosen image is prepared: the reduced copy in
// the data folder, or the upload's working copy in the temporary folder,
// does not fit. The reason is the full disk, nothing reaches the server,
// and no working file stays.
enum class Lleno { DatosPorLimite, DatosChico, TemporalChico };

struct CasoLleno {
    const char* nombre;
    // Which folder is made too small, and how.
    Lleno lleno;
    // The reason text the box and the error log must contain.
    const char* motivo;
};
void PrintTo(const CasoLleno& c, std::ostream* os) { *os << c.nombre; }

class ImagenSinEspacio : public ConImagenesPuestas, public ::testing::WithParamInterface<CasoLleno> {
protected:
    // Path of the mounted file system, kept so TearDown can unmount it. Empty when nothing was
    // mounted.
    QByteArray montado;
    void TearDown() override {
        // The base TearDown runs first, so the window is done with the folders before they are
        // unmounted.
        ConImagenesPuestas::TearDown();
        // MNT_DETACH detaches at once, even if something still holds files open there.
        if (!montado.isEmpty()) ::umount2(montado.constData(), MNT_DETACH);
    }
    // A file system of 2 MB, where the test may mount one: a reduced copy
    // of 2.7 MB does not fit, the saved picture does.
    bool Montar(const QString& carpeta) {
        QDir().mkpath(carpeta);
        // Mounting needs privileges. On failure errno is left for the skip message. A reduced copy
        // of 1100x825 at three bytes a pixel is 2,722,500 bytes, over the 2m size.
        if (::mount("tmpfs", QFile::encodeName(carpeta).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m") != 0)
            return false;
        montado = QFile::encodeName(carpeta);
        return true;
    }
};

TEST_P(ImagenSinEspacio, TheReasonIsTheFullDiskAndNoWorkingFileStays) {
    const CasoLleno& c = GetParam();
    // The picture sits outside both mount points, so mounting over "datos" or the temporary folder
    // doesn't hide it.
    const QString foto = Imagen(pf.path() + QStringLiteral("fotos/grande.png"), 2000, 1500);
    if (c.lleno == Lleno::DatosChico && !Montar(pf.path() + QStringLiteral("datos")))
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    if (c.lleno == Lleno::TemporalChico && !Montar(pf.tempDir()))
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola"));
    f.txtParaWhatsapp->setText(QStringLiteral("11 4444 5555"));
    {
        // Empty except in the file-size case. Emplacing inside the block ends the 1 MB limit when
        // the block closes.
        std::optional<kvtest::LimiteArchivos> limitado;
        if (c.lleno == Lleno::DatosPorLimite) limitado.emplace(1024 * 1024);
        Poner(foto, false);
    }
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const QString aviso = ui::testing::Shown()[0].prompt;
    const QString motivo = QString::fromUtf8(c.motivo);
    EXPECT_TRUE(aviso.contains(motivo)) << aviso.toStdString();
    // The file that fails: the working copy in the temporary folder, or the reduced copy in
    // thumbs5.
    const QString archivo = c.lleno == Lleno::TemporalChico ? pf.tempDir() + QStringLiteral("DOCUMENTO_IMAGEN_")
                                                            : imagenes + QStringLiteral("thumbs5/");
    EXPECT_TRUE(aviso.contains(QStringLiteral("No se pudo escribir el archivo ") + archivo)) << aviso.toStdString();
    // The reason is the write, not a missing file.
    EXPECT_FALSE(aviso.contains(QStringLiteral("No se encuentra"))) << aviso.toStdString();
    EXPECT_TRUE(LogErrores().contains(motivo));
    EXPECT_TRUE(QDir(CarpetaMes()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Archivos(imagenes).isEmpty()) << Archivos(imagenes).join(u' ').toStdString();
    // Only the error log stays in the temporary folder. The working copy was removed.
    EXPECT_EQ(QDir(pf.tempDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KVERR.LOG")});
    EXPECT_TRUE(RutaImagen().isEmpty());
    EXPECT_EQ(Mensaje(), QStringLiteral("Hola"));

    // The sending says why it goes without the image.
    Enviar(ui::vbYes);
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    const QString estado = rs->Text(QStringLiteral("Status"));
    // A chosen picture is logged by its full path, followed by the disk reason.
    EXPECT_TRUE(estado.startsWith(QStringLiteral("Enviado sin la imagen (no se pudo publicar): ") + foto))
        << estado.toStdString();
    EXPECT_TRUE(estado.contains(motivo)) << estado.toStdString();
}

// Two different reasons: the file-size limit, and a full file system for both folders.
INSTANTIATE_TEST_SUITE_P(
    FrmEnviar, ImagenSinEspacio,
    ::testing::Values(CasoLleno{"DataFolderUnderAFileSizeLimit", Lleno::DatosPorLimite,
                                "el archivo supera el tamaño máximo que el sistema permite escribir"},
                      CasoLleno{"SmallDataFolder", Lleno::DatosChico, "no queda espacio en el disco"},
                      CasoLleno{"SmallTemporaryFolder", Lleno::TemporalChico, "no queda espacio en el disco"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------ the viewer

struct Visor : ::testing::Test {
    kvtest::ProgramFolder pf;
    // The painted picture's rectangle, in the box's own units.
    QRectF Pintado(FrmImgNew& v) { return Control<CuadroImagen>(v, "Picture1")->Rectangulo(); }
};

TEST_F(Visor, FitsTheImageToTheWindowUpToItsOwnSize) {
    Imagen(pf.path() + QStringLiteral("IMAGENES/vista.png"), 600, 300, "PNG", Qt::blue);
    FrmImgNew v;
    // A relative path with a backslash, resolved against the program folder.
    v.pImagen = QStringLiteral("IMAGENES\\vista.png");  // relative to the program folder
    v.show();
    QApplication::processEvents();
    EXPECT_EQ(v.windowTitle(), v.pImagen);
    // The viewer opens at its own size, not the picture's.
    EXPECT_EQ(v.size(), QSize(506, 481));
    // 600x300 is bound by the box width 7590: height 3795, top (7215−3795)/2 = 1710.
    EXPECT_EQ(Pintado(v), QRectF(0, 1710, 7590, 3795));
    const QImage vista = Control<CuadroImagen>(v, "Picture1")->grab().toImage();
    EXPECT_EQ(vista.pixelColor(253, 240), QColor(Qt::blue));
    // Near the top, above the band the picture covers.
    EXPECT_NE(vista.pixelColor(253, 20), QColor(Qt::blue));
    // Enlarged (within the screen): the picture grows to its own size and no further.
    v.resize(640, 560);
    QApplication::processEvents();
    // 9000x4500 stays its own size, with centred margins of 300 and 1950.
    EXPECT_EQ(Pintado(v), QRectF(300, 1950, 9000, 4500));
    // An empty picture leaves the box as it is.
    CuadroImagen& caja = *Control<CuadroImagen>(v, "Picture1");
    // A null image is passed, so only the early return is exercised.
    v.Escalar_Imagen(QImage(), caja);
    EXPECT_EQ(caja.Rectangulo(), QRectF(300, 1950, 9000, 4500));
    // The previous picture stays in the box.
    EXPECT_FALSE(caja.Imagen().isNull());
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Visor, APictureThatCantBeLoadedGoesToTheErrorDialog) {
    // A damaged file: its name has an image extension, but its bytes can't be decoded.
    kvtest::WriteFile(pf.path() + QStringLiteral("roto.png"), "\x89PNG cortado");
    struct {
        const char* imagen;
        std::vector<int> respuestas;
        size_t cuadros;
    } casos[] = {{"roto.png", {ui::vbRetry, ui::vbIgnore}, 2}, {"falta.jpg", {ui::vbAbort}, 1}, {"", {}, 0}};
    for (const auto& c : casos) {
        ui::testing::Shown().clear();
        // The answers are queued before show(), because the viewer loads while being shown.
        for (int r : c.respuestas) ui::testing::QueueAnswer(r);
        // A new viewer on each pass, so no picture carries over.
        FrmImgNew v;
        v.pImagen = QString::fromLatin1(c.imagen);
        v.show();
        QApplication::processEvents();
        ASSERT_EQ(ui::testing::Shown().size(), c.cuadros) << c.imagen;
        // Every box offers Abort, Retry and Ignore.
        for (const ui::ShownBox& b : ui::testing::Shown()) EXPECT_EQ(b.style & 0x0f, int(ui::vbAbortRetryIgnore));
        EXPECT_EQ(v.windowTitle(), v.pImagen);
        EXPECT_TRUE(Control<CuadroImagen>(v, "Picture1")->Imagen().isNull());
        // Nothing painted: an empty rectangle.
        EXPECT_TRUE(Pintado(v).isEmpty());
    }
}

}  // namespace
