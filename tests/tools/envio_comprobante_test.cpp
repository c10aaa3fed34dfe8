// The README's voucher command lines and its integrator's example, run as
// written on a copy of the demo program folder (build/app), against a
// loopback mail relay set up as the README's mail recipe says.
#include "outside/utilidades.h"
#include "servidor_prueba.h"
#include "support/fixtures.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace kvtest {

namespace {

// Copies a folder's files and subfolders (not the build's own files nor the
// program itself).
void CopiarCarpeta(const QString& origen, const QString& destino) {
    QDir().mkpath(destino);
    QDirIterator it(origen, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString relativa = QDir(origen).relativeFilePath(f);
        if (relativa.startsWith(QLatin1String("CMakeFiles/")) || relativa == QLatin1String("rp_quevandil")) continue;
        QDir().mkpath(QFileInfo(destino + QLatin1Char('/') + relativa).path());
        ASSERT_TRUE(QFile::copy(f, destino + QLatin1Char('/') + relativa)) << relativa.toStdString();
    }
}

// The README's line that holds all the words given.
QString LineaDelReadme(const QStringList& palabras) {
    const QStringList lineas = ReadText(SourcePath(QStringLiteral("README.md"))).split(QLatin1Char('\n'));
    for (const QString& l : lineas) {
        bool todas = true;
        for (const QString& p : palabras) todas = todas && l.contains(p);
        if (todas) return l.trimmed();
    }
    return QString();
}

// The words of a shell command line (double quotes group).
QStringList Palabras(const QString& linea) {
    QStringList r;
    static const QRegularExpression palabra(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (auto it = palabra.globalMatch(linea); it.hasNext();) {
        const auto m = it.next();
        r << (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return r;
}

}  // namespace

// A fresh clone's layout: build/app (the demo program folder), build/tools
// (the command), the relay of the README's recipe on a loopback port.
class ComoElReadme : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        CopiarCarpeta(QStringLiteral(KV_APP_DIR), app());
        QDir().mkpath(ruta(QStringLiteral("build/tools")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
                                ruta(QStringLiteral("build/tools/kv_comprobante"))));
        QDir().mkpath(ruta(QStringLiteral("tmp")));
        smtp = std::make_unique<ServidorSmtpPrueba>();
        ASSERT_GT(smtp->puerto(), 0);
        // Step 2 of the README's mail recipe, with the relay's port.
        const QString paso = LineaDelReadme({QStringLiteral("kestrova.conf"), QStringLiteral("CorreoServidor=")});
        ASSERT_FALSE(paso.isEmpty());
        static const QRegularExpression ajuste(QStringLiteral("`(\\w+)=([^`]*)`"));
        const QString conf = app() + QStringLiteral("/kestrova.conf");
        int ajustes = 0;
        for (auto it = ajuste.globalMatch(paso); it.hasNext(); ++ajustes) {
            const auto m = it.next();
            const bool puerto = m.captured(1) == QLatin1String("PuertoSmtpOtro");
            ASSERT_TRUE(kv::objIni().EscribirValor(conf, QStringLiteral("Ajustes"), m.captured(1),
                                                   puerto ? QString::number(smtp->puerto()) : m.captured(2)));
        }
        EXPECT_EQ(ajustes, 4) << paso.toStdString();
        EXPECT_EQ(kv::objIni().LeerValor(conf, QStringLiteral("Ajustes"), QStringLiteral("CorreoServidor"), QString()),
                  QStringLiteral("127.0.0.1"));
    }
    QString ruta(const QString& relativa) const { return raiz.path() + QLatin1Char('/') + relativa; }
    QString app() const { return ruta(QStringLiteral("build/app")); }

    // Runs a program in the clone's root; its exit code, and what it wrote.
    int correr(const QString& programa, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        env.insert(QStringLiteral("TEMP"), ruta(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), ruta(QStringLiteral("datos")));
        env.insert(QStringLiteral("KV_KEY_FILE"), ruta(QStringLiteral("clave.key")));
        env.remove(QStringLiteral("KV_DATA_DIR"));
        env.remove(QStringLiteral("TMP"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(raiz.path());
        p.start(programa, args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << programa.toStdString() << " did not end";
        }
        salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Runs a README line that starts with build/tools/kv_comprobante.
    int correrLinea(const QStringList& palabras) {
        EXPECT_EQ(palabras.value(0), QStringLiteral("build/tools/kv_comprobante"));
        return correr(ruta(palabras.value(0)), palabras.mid(1));
    }

    QTemporaryDir raiz;
    std::unique_ptr<ServidorSmtpPrueba> smtp;
    QString salida, error;
};

// The README's --mail line as written mails the invoice to its account's
// contacts; a payment order goes to its supplier's; the account named with
// blanks around it is the voucher's.
TEST_F(ComoElReadme, TheMailLineDeliversToTheAccountsContacts) {
    const QStringList linea =
        Palabras(LineaDelReadme({QStringLiteral("build/tools/kv_comprobante"), QStringLiteral("--mail")}));
    ASSERT_EQ(linea.size(), 5) << linea.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(correrLinea(linea), 0) << salida.toStdString() << error.toStdString();
    const auto recibidos = smtp->mensajes();
    EXPECT_EQ(Destinatarios(recibidos),
              (QStringList{QStringLiteral("administracion@delta.example"), QStringLiteral("jquiroga@delta.example")}));
    for (const QJsonObject& r : recibidos) {
        const QJsonObject m = r[QStringLiteral("message")].toObject();
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Su comprobante (FC 000100000101A)"));
        EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("envios@kestrova.com.ar"));
    }

    QStringList pago = linea;
    pago[2] = QStringLiteral("PG");
    pago[3] = QStringLiteral("0002-00000001X");
    ASSERT_EQ(correrLinea(pago), 0) << salida.toStdString() << error.toStdString();
    EXPECT_EQ(Destinatarios(smtp->mensajes().mid(recibidos.size())),
              QStringList{QStringLiteral("marta@acerosdelplata.example")});

    // The account named with blanks before it is the same account.
    const qsizetype antes = smtp->mensajes().size();
    ASSERT_EQ(correrLinea(linea + QStringList{QStringLiteral("--cuenta"), QStringLiteral("   C001")}), 0)
        << salida.toStdString() << error.toStdString();
    EXPECT_EQ(Destinatarios(smtp->mensajes().mid(antes)),
              (QStringList{QStringLiteral("administracion@delta.example"), QStringLiteral("jquiroga@delta.example")}));
}

// Another account than the voucher's is refused with the reason: nothing is
// sent, the exit code says so.
TEST_F(ComoElReadme, AnotherAccountIsRefused) {
    const QStringList linea =
        Palabras(LineaDelReadme({QStringLiteral("build/tools/kv_comprobante"), QStringLiteral("--mail")}));
    for (const char* cuenta : {"C002", "ZZZ9"}) {
        SCOPED_TRACE(cuenta);
        EXPECT_EQ(correrLinea(linea + QStringList{QStringLiteral("--cuenta"), QString::fromUtf8(cuenta)}), 1);
        EXPECT_TRUE((salida + error)
                        .contains(QStringLiteral("La cuenta %1 no es la del comprobante FC 000100000101A")
                                      .arg(QString::fromUtf8(cuenta))))
            << salida.toStdString() << error.toStdString();
    }
    EXPECT_TRUE(smtp->mensajes().isEmpty());
}

// A relative program folder is the working folder's, as an absolute one.
TEST_F(ComoElReadme, ARelativeFolderWorksAsAnAbsoluteOne) {
    const QStringList linea =
        Palabras(LineaDelReadme({QStringLiteral("build/tools/kv_comprobante"), QStringLiteral("--pdf")}));
    ASSERT_EQ(linea.size(), 6) << linea.join(QLatin1Char('|')).toStdString();
    // The tool of the build, pointed at the clone's folder by a relative path.
    const QStringList args = QStringList{QStringLiteral("--carpeta"), QStringLiteral("build/app")} + linea.mid(1);
    ASSERT_EQ(correr(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"), args), 0) << error.toStdString();
    const QString texto = PdfText(ruta(linea.last()));
    EXPECT_TRUE(texto.contains(QStringLiteral("0001-00000101"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.633,50"))) << texto.toStdString();
}

// The README's integrator example is tools/ejemplo_integrador.cpp word for
// word; built and run in the program folder it prints the invoice to a PDF
// and mails it to the account's contacts.
TEST_F(ComoElReadme, TheIntegratorsExampleRunsAsWritten) {
    const QString fuente = ReadText(SourcePath(QStringLiteral("tools/ejemplo_integrador.cpp")));
    const QString readme = ReadText(SourcePath(QStringLiteral("README.md")));
    const qsizetype inicio = readme.indexOf(QStringLiteral("```cpp\n"));
    ASSERT_GE(inicio, 0);
    const qsizetype fin = readme.indexOf(QStringLiteral("```\n"), inicio + 7);
    ASSERT_GT(fin, inicio);
    EXPECT_EQ(readme.mid(inicio + 7, fin - inicio - 7), fuente);

    const QString ejemplo = app() + QStringLiteral("/ejemplo_integrador");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TOOLS_DIR "/ejemplo_integrador"), ejemplo));
    ASSERT_EQ(correr(ejemplo, {}), 0) << salida.toStdString() << error.toStdString();
    const QString pdf = ruta(QStringLiteral("factura.pdf"));
    EXPECT_EQ(salida.trimmed(), pdf);
    const QString texto = PdfText(pdf);
    for (const char* t : {"FACTURA", "Nº 0001-00000101", "Construcciones Delta", "1.633,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_EQ(Destinatarios(smtp->mensajes()),
              (QStringList{QStringLiteral("administracion@delta.example"), QStringLiteral("jquiroga@delta.example")}));
}

}  // namespace kvtest
