// The automatic mailing called as the family's programs call it: a voucher
// goes only to its own account (the default of a blank one), and a mailing
// that nobody watches shows nothing and leaves the reason in its failure row
// and in KVERR.LOG.
#include "entorno_envio.h"

#include "startup/errores.h"

#include <QDialog>

using namespace kv;
using namespace kvtest;

// Another account than the voucher's (a customer's, an unknown one) is
// refused, attended or not: nothing is printed, shown or sent, and the
// failure row says why.
TEST_F(EnvioTest, AVoucherIsNotMailedToAnotherAccount) {
    Servidor();
    struct Caso {
        const char* tc;
        const char* id;
        const char* cuenta;
        bool sinConfirmacion;
        const char* propia;
    } casos[] = {
        {"FC", "000100000101A", "C002", true, "C001"},
        {"FC", "000100000101A", "ZZZ9", true, "C001"},
        {"FC", "000100000101A", "C002", false, "C001"},
        {"PG", "000200000001X", "C001", true, "1001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.cuenta + (c.sinConfirmacion ? " unattended" : " attended"));
        Sql("DELETE FROM v_ma_email");
        Sql("DELETE FROM v_ma_emailmov");
        Regla(QStringLiteral("FC PG"), c.sinConfirmacion);
        ui::testing::Reset();
        if (c.sinConfirmacion) NadieDebePreguntar();
        ventanas = 0;
        Enviar(c.tc, c.id, c.cuenta);

        EXPECT_TRUE(smtp->mensajes().isEmpty());
        EXPECT_EQ(ventanas, 0);
        EXPECT_TRUE(ArchivosEnviados().isEmpty());
        RecordsetPtr rs = Log();
        ASSERT_EQ(rs->RecordCount(), 1);
        const QString estado = rs->Text(QStringLiteral("Status"));
        EXPECT_TRUE(estado.startsWith(QStringLiteral("La cuenta %1 no es la del comprobante").arg(c.cuenta)))
            << estado.toStdString();
        EXPECT_TRUE(estado.contains(QString::fromUtf8(c.propia))) << estado.toStdString();
        EXPECT_EQ(rs->Text(QStringLiteral("Cuenta")), QString::fromUtf8(c.cuenta));
        EXPECT_EQ(rs->Text(QStringLiteral("Para")), QString());
        // The operator of an attended run is told; nobody else is.
        if (!c.sinConfirmacion) {
            ASSERT_EQ(ui::testing::Shown().size(), 1u);
            EXPECT_EQ(ui::testing::Shown()[0].prompt, estado);
        }
        EXPECT_FALSE(frmEnviar().Cargado());
    }
}

// A blank account is the voucher's own: the mail goes to its contacts, and
// the caller reads the account back. The account given is read as the check
// reads it: blanks around it and the case of its letters don't count.
TEST_F(EnvioTest, ABlankAccountIsTheVouchersOwn) {
    Servidor();
    NadieDebePreguntar();
    struct Caso {
        const char* tc;
        const char* id;
        const char* dada;
        const char* propia;
        QStringList para;
    } casos[] = {
        {"FC", "000100000101A", "", "C001", {"administracion@delta.example", "jquiroga@delta.example"}},
        {"FC", "000100000101A", "   C001", "C001", {"administracion@delta.example", "jquiroga@delta.example"}},
        {"FC", "000100000101A", " c001  ", "C001", {"administracion@delta.example", "jquiroga@delta.example"}},
        {"PG", "000200000001X", "", "1001", {"marta@acerosdelplata.example"}},
        {"PG", "000200000001X", "  1001 ", "1001", {"marta@acerosdelplata.example"}},
    };
    Regla(QStringLiteral("FC PG"), true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " \"" + c.dada + "\"");
        const int antes = int(smtp->mensajes().size());
        QString cuenta = QString::fromUtf8(c.dada);
        bool porPantalla = false;
        VerificaeMail(cuenta, QString::fromUtf8(c.tc), QString::fromUtf8(c.id), porPantalla);
        EXPECT_EQ(cuenta, QString::fromUtf8(c.propia));
        EXPECT_EQ(Destinatarios(smtp->mensajes().mid(antes)), c.para);
    }
    RecordsetPtr rs = Log();
    for (; !rs->Eof(); rs->MoveNext()) EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
}

// A voucher without an account of its own (stock movements and counts, goods
// received, accounting entries) goes only to its rule's recipient: an
// account named for it is refused with the reason, and no account's contacts
// ever receive it.
TEST_F(EnvioTest, AVoucherWithoutAnAccountGoesOnlyToItsRulesRecipient) {
    Servidor();
    NadieDebePreguntar();
    const QString deposito = QStringLiteral("deposito@kestrova.example");
    Regla(QStringLiteral("STK5 STK7 IR AS SU"), true, deposito);
    struct Caso {
        const char* tc;
        const char* id;
    } casos[] = {
        {"STK5", "000100000050X"}, {"STK7", "000100000070X"}, {"IR", "000100000080X"},
        {"AS", "000100000001X"},   {"SU", "000100000003X"},
    };
    for (const Caso& c : casos) {
        const QString tc = QString::fromUtf8(c.tc), id = QString::fromUtf8(c.id);
        for (const char* dada : {"C002", "  C001 ", "ZZZ9"}) {
            SCOPED_TRACE(std::string(c.tc) + " " + dada);
            Sql("DELETE FROM v_ma_emailmov");
            const int antes = int(smtp->mensajes().size());
            Enviar(c.tc, c.id, dada);
            EXPECT_EQ(smtp->mensajes().size(), antes);
            RecordsetPtr rs = Log();
            ASSERT_EQ(rs->RecordCount(), 1);
            const QString estado = rs->Text(QStringLiteral("Status"));
            EXPECT_EQ(estado, QStringLiteral("El comprobante %1 %2 no tiene cuenta propia: se envía solo al "
                                             "destinatario de su regla de envío, no a la cuenta %3")
                                  .arg(tc, id, QString::fromUtf8(dada).trimmed()));
            EXPECT_FALSE(frmEnviar().Cargado());
        }
        // Without an account named: the rule's recipient alone, the voucher
        // id read back as the account.
        SCOPED_TRACE(c.tc);
        Sql("DELETE FROM v_ma_emailmov");
        const int antes = int(smtp->mensajes().size());
        QString cuenta;
        bool porPantalla = false;
        VerificaeMail(cuenta, tc, id, porPantalla);
        EXPECT_EQ(cuenta, id);
        EXPECT_EQ(Destinatarios(smtp->mensajes().mid(antes)), QStringList{deposito});
        RecordsetPtr rs = Log();
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    }
}

// A rule without confirmation asks nobody, whatever the print request meets:
// with the invoice's form missing nothing is shown, the notice is the reason
// of the failure row and a line of KVERR.LOG, and nothing is sent.
TEST_F(EnvioTest, AnUnattendedMailingWithoutItsFormAsksNobody) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    ASSERT_TRUE(QFile::remove(pf.path() + QStringLiteral("Factura.rpt")));
    Enviar("FC", "000100000101A", "C001");

    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_EQ(ventanas, 0);
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    const QString estado = rs->Text(QStringLiteral("Status"));
    EXPECT_TRUE(estado.contains(QStringLiteral("No se encuentra el Archivo"))) << estado.toStdString();
    EXPECT_TRUE(estado.contains(QStringLiteral("Factura.rpt"))) << estado.toStdString();
    const QString log = ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("Factura.rpt"))) << log.toStdString();
    EXPECT_FALSE(frmEnviar().Cargado());
}

// While a run nobody watches lives, a message box or a dialog of any routine
// reaches nobody: the notice is kept by the innermost run and logged, and the
// box is answered with the button that leaves; afterwards boxes are asked again.
TEST_F(EnvioTest, NoBoxReachesAnybodyWhileNobodyWatches) {
    NadieDebePreguntar();
    {
        SinOperador fuera;
        {
            SinOperador dentro;
            EXPECT_EQ(ui::MsgBox(QStringLiteral("¿Reintentar la\r\nimpresión?"), ui::vbRetryCancel,
                                 QStringLiteral("Impresora")),
                      ui::vbCancel);
            EXPECT_EQ(ui::MsgBox(QStringLiteral("¿Seguir?"), ui::vbYesNo), ui::vbNo);
            QDialog d;
            d.setWindowTitle(QStringLiteral("Elegir archivo"));
            EXPECT_EQ(ui::ExecDialog(d), int(QDialog::Rejected));
            ASSERT_EQ(dentro.errores().size(), 3u);
            EXPECT_EQ(dentro.errores()[0].description(), QStringLiteral("¿Reintentar la impresión?"));
            EXPECT_EQ(dentro.errores()[0].source(), QStringLiteral("Impresora"));
        }
        EXPECT_EQ(ui::MsgBox(QStringLiteral("Aviso de fuera")), ui::vbOK);
        EXPECT_EQ(fuera.errores().size(), 1u);
    }
    EXPECT_TRUE(ui::testing::Shown().empty());
    const QString log = ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    for (const char* t : {"Rutina: - Impresora Mensaje ¿Reintentar la impresión? Respondió : Cancelar",
                          "Aviso de fuera", "Elegir archivo"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(t))) << t << "\n" << log.toStdString();

    ui::testing::Reset();
    ui::testing::QueueAnswer(ui::vbYes);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("¿Seguir?"), ui::vbYesNo), ui::vbYes);
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
}
