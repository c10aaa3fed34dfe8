// Publishing on the document web server (a real FTP server on loopback):
// a publish never takes the place of a file on the server, and the upload
// account's values reach the transfer whole.
#include "entorno.h"

#include "sending/rt_imgthumbs.h"
#include "startup/consultas_comunes.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace kv;

namespace {

using ConPublicacion = ConServidorDocumentos<ConVentana>;

QString Avisos() {
    QStringList t;
    for (const auto& b : ui::testing::Shown()) t << b.prompt;
    return t.join(QStringLiteral(" | "));
}

// Two reports published at 13:05:15 and 13:51:05 of one day get the same
// stamp (no leading zeros): the second goes up as "_2", and the first
// customer's document stays as it was.
TEST_F(ConPublicacion, APublishNeverTakesAnotherDocumentsPlace) {
    FrmEnviar& f = frmEnviar();
    f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"), "%PDF-1.4 segundo cliente\n");
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    // The first customer's documents under the names of this second and the next ones.
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QDateTime ahora = FechaServidor();
    ASSERT_TRUE(QDir().mkpath(CarpetaMes()));
    QStringList ajenos;
    for (int s = 0; s < 120; ++s) {
        const QString n = hoy + u'_' + SelloImagen(ahora.addSecs(s)) + QStringLiteral(".PDF");
        if (ajenos.contains(n)) continue;
        ajenos << n;
        kvtest::EscribirArchivo(CarpetaMes() + u'/' + n, "primer cliente");
    }

    Control<QRadioButton>(f, "optMetodoEnvio_1")->click();
    const QString link = f.LinkDocumento();
    ASSERT_FALSE(link.isEmpty()) << Avisos().toStdString();
    const QString nombre = link.section(u'/', -1);
    EXPECT_EQ(link, QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + u'/' + nombre);
    EXPECT_TRUE(nombre.endsWith(QStringLiteral("_2.PDF"))) << nombre.toStdString();
    EXPECT_TRUE(ajenos.contains(nombre.chopped(6) + QStringLiteral(".PDF"))) << nombre.toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + nombre), QByteArray("%PDF-1.4 segundo cliente\n"));
    for (const QString& n : ajenos) EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + n), "primer cliente");
    EXPECT_EQ(QDir(CarpetaMes()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              ajenos.size() + 1);
    EXPECT_EQ(Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->toPlainText(),
              QStringLiteral("Listado\nLink del documento : ") + link);
    EXPECT_TRUE(ui::testing::Shown().empty()) << Avisos().toStdString();
}

// Two publishes under one kept name (a mail's linked document, a message
// image): two files and two links, the first unchanged. Also on an upload
// account that may not list (pyftpdlib without "l"), whose server refuses
// SIZE with "550 Not enough privileges." and CWD on a file with "550 Not a
// directory.": neither says that the name is free.
TEST_F(ConPublicacion, TwoPublishesOfOneNameGiveTwoFilesAndTwoLinks) {
    for (const char* permisos : {"elradfmwMT", "eradfmw"}) {
        SCOPED_TRACE(permisos);
        ConVentana::Reiniciar();
        ui::testing::Shown().clear();
        ftp = std::make_unique<kvtest::ServidorFTP>(QStringList{QStringLiteral("--perm"), QLatin1String(permisos)});
        ASSERT_GT(ftp->Puerto(), 0);
        Ajustar(QStringLiteral("DocumentosPuerto"), ftp->PuertoTexto());
        FrmEnviar& f = frmEnviar();
        const QString imagen = pf.tempDir() + QStringLiteral("foto.bmp");
        QStringList links;
        for (const QByteArray& datos : {QByteArray("BM primera"), QByteArray("BM segunda")}) {
            Archivo(imagen, datos);
            QString nombre = QStringLiteral("DOCUMENTO_IMAGEN"), ext = QStringLiteral("bmp");
            f.uploadAdjuntoWeb(imagen, nombre, ext, true);
            links << f.LinkDocumento();
        }
        const QString base = QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + u'/';
        EXPECT_EQ(links, (QStringList{base + QStringLiteral("DOCUMENTO_IMAGEN.bmp"),
                                      base + QStringLiteral("DOCUMENTO_IMAGEN_2.bmp")}));
        EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + QStringLiteral("/DOCUMENTO_IMAGEN.bmp")),
                  QByteArray("BM primera"));
        EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + QStringLiteral("/DOCUMENTO_IMAGEN_2.bmp")),
                  QByteArray("BM segunda"));
        EXPECT_EQ(QDir(CarpetaMes()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("DOCUMENTO_IMAGEN.bmp"), QStringLiteral("DOCUMENTO_IMAGEN_2.bmp")}));
        EXPECT_TRUE(ui::testing::Shown().empty()) << Avisos().toStdString();
    }
}

// An upload password holding ";", or the letters of a key of the transfer's
// parameter text, publishes to the month's folder like any other.
TEST_F(ConPublicacion, AccountValuesReachTheTransferWhole) {
    for (const char* clave :
         {"s;x", "archivo", "proxy", "dirweb=9", "x;DIRWEB=9;", "a;;b;", "a,b;c", "p\\q#r;s", " u;v, w "}) {
        SCOPED_TRACE(clave);
        ConVentana::Reiniciar();
        ui::testing::Shown().clear();
        ftp = std::make_unique<kvtest::ServidorFTP>(QStringList{}, QString::fromUtf8(clave));
        ASSERT_GT(ftp->Puerto(), 0);
        Ajustar(QStringLiteral("DocumentosPuerto"), ftp->PuertoTexto());
        Ajustar(QStringLiteral("DocumentosClave"), QString::fromUtf8(clave));
        FrmEnviar& f = frmEnviar();
        f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"), "%PDF-1.4 clave\n");
        f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
        Control<QRadioButton>(f, "optMetodoEnvio_1")->click();
        EXPECT_TRUE(ui::testing::Shown().empty()) << Avisos().toStdString();
        const QStringList subidos = QDir(CarpetaMes()).entryList(QDir::Files);
        ASSERT_EQ(subidos.size(), 1);
        EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + subidos[0]), QByteArray("%PDF-1.4 clave\n"));
        EXPECT_EQ(f.LinkDocumento(), QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + u'/' + subidos[0]);
        EXPECT_EQ(QDir(ftp->Ruta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("DOC_ONLINE")});
        Control<QRadioButton>(f, "optMetodoEnvio_0")->click();
    }
}

// The computers listed in DocumentosEquiposLocales (names separated by ",")
// upload to the local server's name; the link names the public one. The
// names are read in the settings file's code page: windows-1252 as a shop's
// Windows computers save it, or UTF-8.
TEST_F(ConPublicacion, AListedComputerUploadsToTheLocalServer) {
    Ajustar(QStringLiteral("DocumentosServidor"), QStringLiteral("docs.kestrova.invalid"));
    Ajustar(QStringLiteral("DocumentosServidorLocal"), QStringLiteral("127.0.0.1"));
    const QString ajustes = pf.path() + QStringLiteral("kestrova.conf");
    const QByteArray sinLista = kvtest::ReadFile(ajustes);
    ASSERT_TRUE(sinLista.contains("\nDocumentosEquiposLocales=\n"));
    const std::pair<const char*, QByteArray> equipos[] = {
        {"PUESTO1", "CAJA1, puesto1,DEPOSITO"},
        {"Facturación", "CAJA1, Facturaci\xF3n ,DEP\xD3SITO"},
        {"Depósito", "CAJA1, Facturaci\xC3\xB3n ,DEP\xC3\x93SITO"},
    };
    for (const auto& [equipo, lista] : equipos) {
        SCOPED_TRACE(equipo);
        ConVentana::Reiniciar();
        ui::testing::Shown().clear();
        QDir(CarpetaMes()).removeRecursively();
        qputenv("KV_EQUIPO", equipo);
        QByteArray conLista = sinLista;
        kvtest::WriteFile(
            ajustes, conLista.replace("\nDocumentosEquiposLocales=\n", "\nDocumentosEquiposLocales=" + lista + "\n"));
        FrmEnviar& f = frmEnviar();
        f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"), "%PDF-1.4 local\n");
        f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
        Control<QRadioButton>(f, "optMetodoEnvio_1")->click();
        EXPECT_TRUE(ui::testing::Shown().empty()) << Avisos().toStdString();
        const QStringList subidos = QDir(CarpetaMes()).entryList(QDir::Files);
        ASSERT_EQ(subidos.size(), 1);
        EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + subidos[0]), QByteArray("%PDF-1.4 local\n"));
        EXPECT_EQ(f.LinkDocumento(),
                  QStringLiteral("http://docs.kestrova.invalid/Clientes/C0042/") + Mes() + u'/' + subidos[0]);
        Control<QRadioButton>(f, "optMetodoEnvio_0")->click();
    }
}

}  // namespace
