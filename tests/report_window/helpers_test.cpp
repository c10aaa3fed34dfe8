// Temporary names, the HTML helpers of mail bodies and the file helpers.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "report_window/exportar.h"
#include "startup/archivos.h"
#include "startup/errores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;

// With a prefix the name is tempDir + prefix + extension, and the extension argument comes back
// with its leading dot ("pdf" becomes ".pdf"). A file already at that name is deleted. Without a
// prefix the name is six digits plus the extension.
TEST(ReportHelpers, TemporaryNames) {
    kvtest::ProgramFolder carpeta;
    QString ext = QStringLiteral("pdf");
    kvtest::WriteFile(carpeta.tempDir() + QStringLiteral("Cpte.pdf"), "viejo");
    EXPECT_EQ(ObtenerArchivoTemporal(QStringLiteral("Cpte"), ext), carpeta.tempDir() + QStringLiteral("Cpte.pdf"));
    EXPECT_EQ(ext, QStringLiteral(".pdf"));
    EXPECT_FALSE(QFile::exists(carpeta.tempDir() + QStringLiteral("Cpte.pdf")));
    QString sinPrefijo = ObtenerArchivoTemporal(QString(), QStringLiteral("RPT"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^%1\\d{6}\\.RPT$").arg(QRegularExpression::escape(carpeta.tempDir())))
            .match(sinPrefijo)
            .hasMatch())
        << sinPrefijo.toStdString();
}

// Without TEMP and TMP the files go to a folder of the user's own that no
// other local user can read, never to the shared temporary folder.
TEST(ReportHelpers, TemporaryFolderIsPrivate) {
    kvtest::ProgramFolder carpeta;
    // Keeps TEMP and TMPDIR for restoring at the end. TMPDIR is then pointed at a fresh folder
    // standing in for the shared temporary folder.
    const QByteArray temp = qgetenv("TEMP"), tmpdir = qgetenv("TMPDIR");
    qunsetenv("TEMP");
    qunsetenv("TMP");
    QTemporaryDir compartida;
    qputenv("TMPDIR", compartida.path().toLocal8Bit());
    // The expected private folder: TMPDIR/kestrova-<uid>/.
    const QString propia = compartida.path() + QStringLiteral("/kestrova-") + QString::number(::getuid()) + u'/';
    // lstat, so a symlink never counts as the folder. The folder must be owned by this user and
    // have permission bits of exactly 0700.
    auto privada = [](const QString& dir) {
        struct stat st {};
        return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
    };
    const QString nombre = ObtenerArchivoTemporal(QString(), QStringLiteral("RPT"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\d{6}\\.RPT$").arg(QRegularExpression::escape(propia)))
                    .match(nombre)
                    .hasMatch())
        << nombre.toStdString();
    EXPECT_TRUE(privada(propia));
    // A folder left open to others is closed again.
    ::chmod(QFile::encodeName(propia).constData(), 0777);
    // After the folder was opened to 0777, asking for it again returns the same path and sets its
    // mode back to 0700.
    EXPECT_EQ(CarpetaTemporal(), propia);
    EXPECT_TRUE(privada(propia));
    // A folder of that name that belongs to someone else is not used.
    if (::getuid() == 0 && ::chown(QFile::encodeName(propia).constData(), 65534, 65534) == 0) {
        // Runs only as root, once the folder has been given to another uid. A different private
        // folder is then chosen under the shared one.
        const QString otra = CarpetaTemporal();
        EXPECT_NE(otra, propia);
        EXPECT_TRUE(otra.startsWith(compartida.path() + u'/')) << otra.toStdString();
        EXPECT_TRUE(privada(otra)) << otra.toStdString();
    }
    // A TMPDIR that was unset before is unset again rather than set to empty.
    qputenv("TEMP", temp);
    if (tmpdir.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmpdir);
}

TEST(ReportHelpers, TextAndColoursAsHtml) {
    QString t = QStringLiteral("Hola\r\nChau");
    // The argument is changed in place: each CR LF becomes "<BR>\n". The result wraps that text in
    // HTML and BODY tags, and an empty text gives just the tags.
    EXPECT_EQ(TextoAHtml(t), QStringLiteral("<HTML><BODY>Hola<BR>\nChau</BODY></HTML>"));
    EXPECT_EQ(t, QStringLiteral("Hola<BR>\nChau"));
    QString vacio;
    EXPECT_EQ(TextoAHtml(vacio), QStringLiteral("<HTML><BODY></BODY></HTML>"));
    // The number is read with red in its low byte and blue in its third byte. 1193046 is 0x123456
    // and gives #563412. 4278190335 is 0xFF0000FF, and its top byte is ignored, giving #FF0000.
    struct Caso {
        const char* color;
        const char* html;
    } casos[] = {{"255", "#FF0000"},      {"65280", "#00FF00"},      {"16711680", "#0000FF"}, {"0", "#000000"},
                 {"16777215", "#FFFFFF"}, {"4278190335", "#FF0000"}, {"1193046", "#563412"}};
    for (const Caso& c : casos)
        EXPECT_EQ(ColorAHtml(QString::fromLatin1(c.color)), QString::fromLatin1(c.html)) << c.color;
    EXPECT_THROW(ColorAHtml(QStringLiteral("rojo")), VbError);
}

TEST(ReportHelpers, ExistenceChecksAndCopies) {
    kvtest::ProgramFolder carpeta;
    QString a = carpeta.tempDir() + QStringLiteral("con blanco.txt");
    kvtest::WriteFile(a, "x");
    // ExisteArchivo takes the path literally: a quoted name and a folder are both false.
    // VerificaArchivo accepts the quoted name.
    EXPECT_TRUE(ExisteArchivo(a));
    EXPECT_TRUE(VerificaArchivo(QLatin1Char('"') + a + QLatin1Char('"')));
    EXPECT_FALSE(ExisteArchivo(QLatin1Char('"') + a + QLatin1Char('"')));
    EXPECT_FALSE(ExisteArchivo(carpeta.tempDir()));

    // Sizes of 0, 40000 and three 32768-byte blocks plus 5. The i*7 pattern makes any misplaced
    // chunk show up as different bytes.
    for (int tam : {0, 40000, 32768 * 3 + 5}) {
        QByteArray datos(tam, '\0');
        for (int i = 0; i < tam; ++i) datos[i] = char(i * 7);
        QString o = carpeta.tempDir() + QStringLiteral("o.bin"), d = carpeta.tempDir() + QStringLiteral("d.bin");
        kvtest::WriteFile(o, datos);
        EXPECT_TRUE(CopiaArchivo(o, d));
        EXPECT_EQ(kvtest::ReadFile(d), datos) << tam;
    }
    kvtest::WriteFile(carpeta.tempDir() + QStringLiteral("d.bin"), "queda");
    // A missing source fails and leaves the existing destination untouched.
    EXPECT_FALSE(
        CopiaArchivo(carpeta.tempDir() + QStringLiteral("falta.bin"), carpeta.tempDir() + QStringLiteral("d.bin")));
    EXPECT_EQ(kvtest::ReadFile(carpeta.tempDir() + QStringLiteral("d.bin")), QByteArray("queda"));
}

TEST(ReportHelpers, TemporaryTextFile) {
    kvtest::ProgramFolder carpeta;
    // Code 1 opens the file at the path (normalising the extension), 2 writes the line, 3 closes
    // it and opens it with its associated program, and 4 deletes it.
    int16_t codigo = 1;
    QString linea = QStringLiteral("uno"), ext = QStringLiteral("htm"), ruta;
    ArchivoTemporal(codigo, linea, ext, ruta);
    EXPECT_EQ(ext, QStringLiteral(".htm"));
    EXPECT_TRUE(ruta.startsWith(carpeta.tempDir()) && ruta.endsWith(QStringLiteral(".htm"))) << ruta.toStdString();
    codigo = 2;
    linea = QStringLiteral("dos");
    ArchivoTemporal(codigo, linea, ext, ruta);
    codigo = 5;  // any other code: only the path
    QString otra;
    ArchivoTemporal(codigo, linea, ext, otra);
    EXPECT_EQ(otra, ruta);
    codigo = 4;
    ArchivoTemporal(codigo, linea, ext, ruta);
    EXPECT_FALSE(QFile::exists(ruta));

    struct Caso {
        const char* nombre;
        const char* linea;
        QByteArray contenido;
    } casos[] = {{"a.XLS", "x", "x\r\n"}, {"a.txt", "x", "x\r\r\n"}, {"b.txt", "   ", ""}};
    for (const Caso& c : casos) {
        QString dada = carpeta.tempDir() + QString::fromLatin1(c.nombre);
        ruta = dada;
        codigo = 1;
        linea = QString::fromLatin1(c.linea);
        ext = QStringLiteral(".txt");
        // A path given to code 1 is used as it stands. After closing, the file holds "x\r\n" for
        // the .XLS case, "x\r\r\n" for the .txt case, and nothing for a blank line. Code 3 opens
        // it exactly once.
        ArchivoTemporal(codigo, linea, ext, ruta);
        EXPECT_EQ(ruta, dada);
        codigo = 5;
        ArchivoTemporal(codigo, linea, ext, ruta);  // the file stays open until closed
        QString r2 = ruta;
        codigo = 3;
        ui::testing::Opened().clear();
        ArchivoTemporal(codigo, linea, ext, r2);
        EXPECT_EQ(kvtest::ReadFile(dada), c.contenido) << c.nombre;
        ASSERT_EQ(ui::testing::Opened().size(), 1u);
    }
    // Writing after the file was closed ends the call without a dialog.
    codigo = 2;
    QString despues;
    // With no file open, code 2 returns with an empty path.
    ArchivoTemporal(codigo, linea, ext, despues);
    EXPECT_TRUE(despues.isEmpty());
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST(ReportHelpers, AssociatedProgramAndMailFooter) {
    kvtest::ProgramFolder carpeta;
    // The footer reads NOMBRE from TA_CONFIGURACION. Deleting first leaves exactly one such row.
    carpeta.connect();
    ui::testing::Opened().clear();
    // A document in a folder with a blank: the desktop gets the path itself.
    const QString a = carpeta.tempDir() + QStringLiteral("Mis datos/a.htm");
    const QString b = carpeta.tempDir() + QStringLiteral("Mis datos/b c.htm");
    QDir().mkpath(carpeta.tempDir() + QStringLiteral("Mis datos"));
    kvtest::WriteFile(a, "<p>a</p>");
    kvtest::WriteFile(b, "<p>b</p>");
    // Surrounding quotes are stripped, and the path with a blank reaches the opener unquoted.
    AbreArchivoAsociado(a, true);
    AbreArchivoAsociado(QLatin1Char('"') + b + QLatin1Char('"'), true);
    ASSERT_EQ(ui::testing::Opened().size(), 2u);
    EXPECT_EQ(ui::testing::Opened()[0], a);
    EXPECT_EQ(ui::testing::Opened()[1], b);
    for (const QString& abierto : ui::testing::Opened())
        EXPECT_TRUE(QFileInfo(abierto).isFile()) << abierto.toStdString();

    objConexion().Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'NOMBRE'"));
    objConexion().Ejecutar(
        QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NOMBRE', 'Kestrova S.A.')"));
    // An earlier footer is overwritten, and its path comes back through the argument.
    kvtest::WriteFile(carpeta.tempDir() + QStringLiteral("PiePag.htm"), "viejo");
    QString ruta;
    GeneraPiePagina(ruta);
    EXPECT_EQ(ruta, carpeta.tempDir() + QStringLiteral("PiePag.htm"));
    QList<QByteArray> lineas = kvtest::ReadFile(ruta).split('\n');
    // Splitting ten CR LF lines on '\n' gives 11 parts, the last one empty. Part 5 carries the
    // bold company name.
    ASSERT_EQ(lineas.size(), 11);  // ten lines ended by CR LF
    EXPECT_EQ(lineas[5], QByteArray("<B>Kestrova S.A.</B><BR>\r"));
}

// A disk that fills up while the footer page or a copy is written (a limit
// on the size of the files written, under the file's length): the call
// fails (the footer's path comes back empty, and the error is told with its
// reason), the earlier file stays byte for byte and nothing is left beside it.
TEST(ReportHelpers, AFullDiskKeepsTheEarlierFooterAndCopy) {
    kvtest::ProgramFolder carpeta;
    carpeta.connect();
    objConexion().Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'NOMBRE'"));
    objConexion().Ejecutar(
        QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NOMBRE', 'Kestrova S.A.')"));
    const QString origen = carpeta.tempDir() + QStringLiteral("origen.bin");
    // 10000 bytes, so both limits below fall short of the copy's length.
    kvtest::WriteFile(origen, QByteArray(10000, 'x'));
    struct Caso {
        const char* que;
        QString archivo;
        std::function<bool()> escribir;
    } casos[] = {
        {"the footer page", carpeta.tempDir() + QStringLiteral("PiePag.htm"),
         [] {
             // The path starts non-empty, so only an emptied path reads as failure.
             QString ruta = QStringLiteral("anterior");
             GeneraPiePagina(ruta);
             return !ruta.isEmpty();
         }},
        {"a copy", carpeta.tempDir() + QStringLiteral("copia.bin"),
         [&] { return CopiaArchivo(origen, carpeta.tempDir() + QStringLiteral("copia.bin")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A first write without a limit must succeed, and it gives the full length measured next.
        ASSERT_TRUE(c.escribir());
        const qint64 largo = QFileInfo(c.archivo).size();
        kvtest::WriteFile(c.archivo, "anterior");
        const QString nombre = QFileInfo(c.archivo).fileName();
        // One byte short and half the length: the write stops partway in both cases.
        for (qint64 limite : {largo - 1, largo / 2}) {
            SCOPED_TRACE(limite);
            ui::testing::Shown().clear();
            bool escrito = true;
            {
                // The limit ends with this block, so the test's own reads and listings afterwards
                // are unaffected.
                kvtest::LimiteArchivos limitado(limite);
                escrito = c.escribir();
            }
            EXPECT_FALSE(escrito);
            EXPECT_EQ(kvtest::ReadFile(c.archivo), QByteArray("anterior"));
            // Hidden files are listed too, so any partial or temporary file left beside the target
            // would show up.
            EXPECT_EQ(QDir(carpeta.tempDir()).entryList({nombre + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
                      QStringList{nombre});
        }
        // For the footer, the last dialog shown names the size limit as its reason.
        if (c.archivo.endsWith(QLatin1String("PiePag.htm"))) {
            EXPECT_TRUE(!ui::testing::Shown().empty() &&
                        ui::testing::Shown().back().prompt.contains(QStringLiteral("supera el tamaño")));
        }
    }
}
