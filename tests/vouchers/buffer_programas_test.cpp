// Two programs of one workstation and user on one database print vouchers
// side by side: each prints only the rows it filled, never another
// program's voucher or an empty document; when its rows were taken it
// fails with the reason. Real processes on a real SQLite file, the PDFs
// read back as text.
#include "outside/db/conexion.h"
#include "support/fixtures.h"
#include "support/reportes_prueba.h"
#include "support/servidor_prueba.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace kvtest {

namespace {

// A voucher of the demo and what its printed page shows.
struct Documento {
    const char* tc;
    const char* id;
    const char* numero;  // as the form prints it
    const char* total;
};
const Documento kFactura101{"FC", "000100000101A", "0001-00000101", "1.633,50"};
const Documento kFactura102{"FC", "000100000102B", "0001-00000102", "968,00"};
const Documento kRecibo{"CB", "000200000001X", "0002-00000001", "3.515,00"};

}  // namespace

class DosProgramas : public ::testing::Test {
protected:
    void SetUp() override { CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports"))); }

    // Starts the second program on the demo database: `rondas` rounds of
    // one voucher, the PDFs named after `nombre`.
    std::unique_ptr<QProcess> iniciar(const Documento& d, int rondas, const QString& nombre,
                                      const QStringList& opciones = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(KV_RONDAS), QStringList{pf.path(), demo, QLatin1String(d.tc), QLatin1String(d.id),
                                                        QString::number(rondas), pf.tempDir() + nombre} +
                                                opciones);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    // The next line the program writes.
    static QString linea(QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(120000)) return QString();
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    // Its remaining lines once it ended.
    static QStringList terminar(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // A round's line: a PDF of the program's own voucher, whole, or a
    // failure with its reason. Counts the PDFs.
    int revisar(const QStringList& lineas, const Documento& propio, const Documento& otro) {
        int impresos = 0;
        for (const QString& l : lineas) {
            SCOPED_TRACE(l.toStdString());
            const QStringList partes = l.split(u' ');
            if (partes.size() >= 3 && partes[1] == QLatin1String("FALLA")) {
                EXPECT_GT(l.size(), partes[0].size() + 8);  // a reason
                continue;
            }
            if (partes.size() != 3 || partes[1] != QLatin1String("OK")) {
                ADD_FAILURE() << "not a round's line";
                continue;
            }
            const QString texto = PdfText(partes[2]);
            EXPECT_TRUE(texto.contains(QLatin1String(propio.numero))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QLatin1String(propio.total))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QLatin1String(otro.numero))) << texto.toStdString();
            ++impresos;
        }
        return impresos;
    }

    const QString demo = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    ProgramFolder pf{true};
};

// An operator's pause between the fill and the print: meanwhile the same
// user prints another voucher in another program. The first print then
// fails with the reason and writes no document.
TEST_F(DosProgramas, APrintWhoseRowsAnotherProgramReplacedFailsWithTheReason) {
    struct Caso {
        const char* nombre;
        Documento primero, segundo;
    } casos[] = {
        {"an invoice, then another invoice", kFactura101, kFactura102},
        {"a receipt, then an invoice", kRecibo, kFactura102},
        {"an invoice, then a receipt", kFactura101, kRecibo},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString nombre = QStringLiteral("pausa%1-").arg(++n);
        auto primero = iniciar(c.primero, 1, nombre, {QStringLiteral("--pausa")});
        ASSERT_EQ(linea(*primero), QStringLiteral("1 LLENO"));
        // The other program fills and prints whole meanwhile.
        auto segundo = iniciar(c.segundo, 1, QStringLiteral("otro%1-").arg(n));
        EXPECT_EQ(revisar(terminar(*segundo), c.segundo, c.primero), 1);
        // The first program goes on: nothing of its own is left to print.
        primero->write("\n");
        primero->closeWriteChannel();
        const QStringList lineas = terminar(*primero);
        ASSERT_EQ(lineas.size(), 1);
        EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("1 FALLA"))) << lineas[0].toStdString();
        EXPECT_TRUE(lineas[0].contains(QStringLiteral("Otro programa del mismo usuario"))) << lineas[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(pf.tempDir() + nombre + QStringLiteral("1.pdf")));
    }
    // Without the other program in between, the pause prints the voucher.
    auto solo = iniciar(kFactura101, 1, QStringLiteral("solo-"), {QStringLiteral("--pausa")});
    ASSERT_EQ(linea(*solo), QStringLiteral("1 LLENO"));
    solo->write("\n");
    solo->closeWriteChannel();
    EXPECT_EQ(revisar(terminar(*solo), kFactura101, kFactura102), 1);
}

// Two programs fill and print round after round at once: every PDF is the
// program's own voucher, whole; a round that lost its rows says why.
TEST_F(DosProgramas, SideBySideEveryDocumentIsTheProgramsOwnAndWhole) {
    struct Caso {
        const char* nombre;
        Documento uno, otro;
        int rondas;
    } casos[] = {
        {"two invoices", kFactura101, kFactura102, 120},
        {"a receipt and an invoice", kRecibo, kFactura101, 60},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        auto a = iniciar(c.uno, c.rondas, QStringLiteral("a%1-").arg(n));
        auto b = iniciar(c.otro, c.rondas, QStringLiteral("b%1-").arg(n));
        const QStringList la = terminar(*a), lb = terminar(*b);
        EXPECT_EQ(la.size(), c.rondas);
        EXPECT_EQ(lb.size(), c.rondas);
        // Both print, each only its own.
        const int ia = revisar(la, c.uno, c.otro), ib = revisar(lb, c.otro, c.uno);
        EXPECT_GT(ia, 0);
        EXPECT_GT(ib, 0);
        RecordProperty(QStringLiteral("impresos%1").arg(n).toStdString(),
                       QStringLiteral("%1+%2").arg(ia).arg(ib).toStdString());
    }
}

// The mailing (one fill, two prints) of one invoice while the same user
// prints another one with a second program, round after round: every
// message carries a PDF of the mailed invoice, whole; a round that lost its
// rows sends nothing and says why.
TEST_F(DosProgramas, AMailingBesideAPrintSendsOnlyItsOwnVoucher) {
    // The built-in sending account on a loopback relay, and a rule that mails
    // invoices without asking.
    ServidorSmtpPrueba smtp;
    ASSERT_GT(smtp.puerto(), 0);
    {
        QSettings ajustes(pf.path() + QStringLiteral("kestrova.conf"), QSettings::IniFormat);
        ajustes.setValue(QStringLiteral("Ajustes/CorreoServidor"), QStringLiteral("127.0.0.1"));
        ajustes.setValue(QStringLiteral("Ajustes/CorreoUsuario"), QStringLiteral("envios@kestrova.example"));
        ajustes.setValue(QStringLiteral("Ajustes/CorreoClave"), QString());
        ajustes.setValue(QStringLiteral("Ajustes/PuertoSmtpOtro"), QString::number(smtp.puerto()));
    }
    pf.connect();
    kv::objConexion().Ejecutar(
        QStringLiteral("INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, Mensaje) "
                       "VALUES ('FC', 0, 1, 'ventas@kestrova.example', 'administracion@delta.example', "
                       "'Su comprobante ', 'Adjuntamos su comprobante.')"));
    kv::objConexion().Cerrar();

    const int rondas = 40;
    auto envio = iniciar(kFactura101, rondas, QStringLiteral("mail-"), {QStringLiteral("--mail")});
    auto impresion = iniciar(kFactura102, rondas, QStringLiteral("pdf-"));
    const QStringList enviados = terminar(*envio), impresos = terminar(*impresion);
    ASSERT_EQ(enviados.size(), rondas);
    EXPECT_GT(revisar(impresos, kFactura102, kFactura101), 0);

    // Every attachment the mailing made: the mailed invoice, whole.
    QSet<QString> propios;
    QDirIterator it(pf.tempDir() + QStringLiteral("E-MAILS/ENVIOS"), {QStringLiteral("*.PDF")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pdf = it.next();
        SCOPED_TRACE(pdf.toStdString());
        const QString texto = PdfText(pdf);
        EXPECT_TRUE(texto.contains(QLatin1String(kFactura101.numero))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QLatin1String(kFactura101.total))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String(kFactura102.numero))) << texto.toStdString();
        propios << QString::fromLatin1(QCryptographicHash::hash(ReadFile(pdf), QCryptographicHash::Sha256).toHex());
    }
    // Each round sent it, or said why it did not; every message carries one
    // of those attachments.
    int rondasEnviadas = 0;
    QSet<QString> motivos;
    for (const QString& l : enviados) {
        SCOPED_TRACE(l.toStdString());
        motivos << l.section(u' ', 2, 12);
        if (l.endsWith(QLatin1String(" ENVIADO"))) ++rondasEnviadas;
        else EXPECT_TRUE(l.contains(QLatin1String(" FALLA ")) && l.size() > 12) << l.toStdString();
    }
    EXPECT_GT(rondasEnviadas, 0);
    const QList<QJsonObject> mensajes = smtp.mensajes();
    RecordProperty("enviados", QStringLiteral("%1 rounds, %2 messages, %3 PDFs")
                                   .arg(rondasEnviadas)
                                   .arg(mensajes.size())
                                   .arg(propios.size())
                                   .toStdString());
    RecordProperty("motivos", QStringList(motivos.begin(), motivos.end()).join(" || ").toStdString());
    EXPECT_GE(mensajes.size(), rondasEnviadas);
    for (const QJsonObject& m : mensajes) {
        int adjuntos = 0;
        for (const QJsonValue& parte : m[QStringLiteral("message")].toObject()[QStringLiteral("parts")].toArray()) {
            const QJsonObject o = parte.toObject();
            if (o[QStringLiteral("disposition")].toString() != QLatin1String("attachment")) continue;
            ++adjuntos;
            EXPECT_TRUE(propios.contains(o[QStringLiteral("sha256")].toString()));
        }
        EXPECT_EQ(adjuntos, 1);
    }
}

}  // namespace kvtest
