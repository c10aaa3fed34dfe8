// Two programs of one workstation and user on one database print vouchers
// side by side: each prints only the rows it filled, never another
// program's voucher or an empty document; when its rows were taken it
// fails with the reason. Real processes on a real SQLite file, the PDFs
// read back as text.
#include "outside/db/conexion.h"
#include "startup/inicio.h"
#include "support/fixtures.h"
#include "support/reportes_prueba.h"
#include "support/servidor_prueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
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
        // The reason names the buffer's key as the key it is.
        EXPECT_TRUE(
            lineas[0].contains(QStringLiteral("Otro programa volvió a llenar el buffer de impresión de la clave \"")))
            << lineas[0].toStdString();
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

// The mailing (one fill, two prints) of a voucher while the same user
// prints another one with a second program, round after round: a print
// refused because the other program filled the buffer in between is made
// again after a new fill, so all rounds but one at most send (99 of 100);
// every message carries a PDF of the mailed voucher, whole; a round that
// still lost its rows sends nothing and says why.
TEST_F(DosProgramas, AMailingBesideAPrintSendsOnlyItsOwnVoucher) {
    // The built-in sending account on a loopback relay, and a rule that mails
    // invoices and receipts without asking.
    ServidorSmtpPrueba smtp;
    ASSERT_GT(smtp.puerto(), 0);
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("CorreoServidor"), QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("CorreoUsuario"), QStringLiteral("envios@kestrova.example")));
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("CorreoClave"), QString()));
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("PuertoSmtpOtro"), QString::number(smtp.puerto())));
    pf.connect();
    kv::objConexion().Ejecutar(
        QStringLiteral("INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, Mensaje) "
                       "VALUES ('FC CB', 0, 1, 'ventas@kestrova.example', 'administracion@delta.example', "
                       "'Su comprobante ', 'Adjuntamos su comprobante.')"));
    kv::objConexion().Cerrar();

    struct Caso {
        const char* nombre;
        Documento enviado, impreso;
        int rondas;
    } casos[] = {
        {"an invoice mailed beside another invoice printed", kFactura101, kFactura102, 100},
        {"a receipt mailed beside an invoice printed", kRecibo, kFactura101, 50},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const int rondas = c.rondas;
        SCOPED_TRACE(c.nombre);
        ++n;
        const QString carpeta = pf.tempDir() + QStringLiteral("E-MAILS/ENVIOS");
        QDir(carpeta).removeRecursively();
        const qsizetype antes = smtp.mensajes().size();
        // The printing program goes on for as long as the mailing does.
        auto impresion = iniciar(c.impreso, 100000, QStringLiteral("pdf%1-").arg(n), {QStringLiteral("--hasta-fin")});
        auto envio = iniciar(c.enviado, rondas, QStringLiteral("mail%1-").arg(n), {QStringLiteral("--mail")});
        const QStringList enviados = terminar(*envio);
        impresion->closeWriteChannel();
        const QStringList impresos = terminar(*impresion);
        ASSERT_EQ(enviados.size(), rondas);
        EXPECT_GT(revisar(impresos, c.impreso, c.enviado), 0);

        // Every attachment the mailing made: the mailed voucher, whole.
        QSet<QString> propios;
        QDirIterator it(carpeta, {QStringLiteral("*.PDF")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pdf = it.next();
            SCOPED_TRACE(pdf.toStdString());
            const QString texto = PdfText(pdf);
            EXPECT_TRUE(texto.contains(QLatin1String(c.enviado.numero))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QLatin1String(c.enviado.total))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QLatin1String(c.impreso.numero))) << texto.toStdString();
            propios << QString::fromLatin1(QCryptographicHash::hash(ReadFile(pdf), QCryptographicHash::Sha256).toHex());
        }
        // Each round sent it, or said why it did not; every message carries
        // one of those attachments.
        int rondasEnviadas = 0;
        QSet<QString> motivos;
        for (const QString& l : enviados) {
            SCOPED_TRACE(l.toStdString());
            if (l.endsWith(QLatin1String(" ENVIADO"))) ++rondasEnviadas;
            else {
                motivos << l.section(u' ', 2, 14);
                EXPECT_TRUE(l.contains(QLatin1String(" FALLA ")) && l.size() > 12) << l.toStdString();
            }
        }
        EXPECT_GE(rondasEnviadas, rondas - 1) << QStringList(motivos.begin(), motivos.end()).join(" || ").toStdString();
        const QList<QJsonObject> mensajes = smtp.mensajes().mid(antes);
        RecordProperty(QStringLiteral("enviados%1").arg(n).toStdString(),
                       QStringLiteral("%1 rounds, %2 messages, %3 PDFs, %4 printed")
                           .arg(rondasEnviadas)
                           .arg(mensajes.size())
                           .arg(propios.size())
                           .arg(impresos.size())
                           .toStdString());
        RecordProperty(QStringLiteral("motivos%1").arg(n).toStdString(),
                       QStringList(motivos.begin(), motivos.end()).join(" || ").toStdString());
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
}

// The voucher command (kv_comprobante --pdf) run again and again while the
// same user prints another invoice with a second program: a print refused
// because the other program filled the buffer in between is made again
// after a new fill; every run writes its own invoice, whole.
TEST_F(DosProgramas, TheVoucherCommandBesideAPrintWritesItsOwnVoucher) {
    auto impresion = iniciar(kFactura102, 100000, QStringLiteral("pdf-"), {QStringLiteral("--hasta-fin")});
    const int corridas = 20;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    int escritos = 0;
    for (int i = 1; i <= corridas; ++i) {
        const QString pdf = pf.tempDir() + QStringLiteral("comando%1.pdf").arg(i);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV_COMPROBANTE),
                {QStringLiteral("--carpeta"), pf.path(), demo, QLatin1String(kFactura101.tc),
                 QLatin1String(kFactura101.id), QStringLiteral("--pdf"), pdf});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString error = QString::fromLocal8Bit(p.readAllStandardError());
        SCOPED_TRACE(error.toStdString());
        EXPECT_EQ(p.exitCode(), 0);
        if (p.exitCode() != 0) continue;
        EXPECT_EQ(revisar({QStringLiteral("%1 OK %2").arg(i).arg(pdf)}, kFactura101, kFactura102), 1);
        ++escritos;
    }
    impresion->closeWriteChannel();
    const QStringList impresos = terminar(*impresion);
    EXPECT_GT(revisar(impresos, kFactura102, kFactura101), 0);
    RecordProperty("escritos", QStringLiteral("%1 of %2 runs, %3 printed beside")
                                   .arg(escritos)
                                   .arg(corridas)
                                   .arg(impresos.size())
                                   .toStdString());
}

}  // namespace kvtest
