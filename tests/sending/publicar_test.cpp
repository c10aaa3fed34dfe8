// Publishing on the document web server (a real FTP server on loopback):
// the upload account's values reach the transfer whole.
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

// An upload password holding ";", or the letters of a key of the transfer's
// parameter text, publishes to the month's folder like any other.
TEST_F(ConPublicacion, AccountValuesReachTheTransferWhole) {
    for (const char* clave : {"s;x", "archivo", "proxy", "dirweb=9", "x;DIRWEB=9;", "a;;b;"}) {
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

}  // namespace
