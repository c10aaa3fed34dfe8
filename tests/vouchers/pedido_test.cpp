// The voucher print request printed for real: the demo vouchers through
// the program's own forms to PDF, their totals read back from the pages.
#include "pedido_pdf.h"

#include "limite_archivos.h"
#include "outside/archivo_entero.h"
#include "outside/utilidades.h"
#include "servidor_impresion.h"
#include "startup/errores.h"

#include "receipts/recibos.h"
#include "vouchers/buffer.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace kvtest {

// The demo's vouchers through their forms: the total printed is the sum of
// the voucher's lines in the fixture.
TEST_F(PedidoPdf, DemoVouchersPrintTheirTotals) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        const char* titulo;
        const char* total;   // the label of the total
        QStringList textos;  // more that the page must show
    };
    const Caso casos[] = {
        {"FC",
         "000100000101A",
         "FACTURA",
         "TOTAL $",
         {"ORIGINAL", "Nº 0001-00000101", "Construcciones Delta", "CAE Nº: 76104123456789", "Subtotal neto",
          "Ingresos Brutos: 901-123456-7"}},
        {"FC", "000100000102B", "FACTURA", "TOTAL $", {"Obras y Servicios O'Higgins"}},
        {"OT",
         "000100000005X",
         "ORDEN DE TRABAJO",
         "TOTAL $",
         {"Cambio de térmicas", "Acordar el horario con el Sr. D'Angelo"}},
        {"NP", "000100000020X", "NOTA DE PEDIDO", "TOTAL $", {"Sellador D'Angelo"}},
        {"PEC", "000100000040X", "COMANDA", "Total $", {"Mesa 7", "Llave de paso N° 10"}},
        {"RM", "000100000033R", "REMITO", nullptr, {"Bulón zincado N° 1", "Firma y aclaración"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString tcLineas =
            QString::fromLatin1(c.tc) == QLatin1String("PEC") ? QStringLiteral("PE") : QString::fromLatin1(c.tc);
        QString tipo = tcLineas;
        kv::vouchers::GeneraAuxiliarComprobante(tipo, QString::fromLatin1(c.id));
        const QString texto = pdf(QString::fromLatin1(c.tc), QString::fromLatin1(c.id));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo))) << texto.toStdString();
        for (const QString& t : c.textos) EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("{\\rtf")));
        if (c.total) {
            EXPECT_DOUBLE_EQ(ImporteTras(texto, QString::fromUtf8(c.total)),
                             sumaDeLineas(tcLineas, QString::fromLatin1(c.id)))
                << texto.toStdString();
        }
    }
}

// A receipt and a payment order after their buffer fill: the amount applied
// and the values printed agree with the fixture's applications and entries.
TEST_F(PedidoPdf, ReceiptAndPaymentOrderPrintTheirTotals) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* lado;  // the side of the entries that holds the means of payment
        const char* titulo;
    };
    for (const Caso& c : {Caso{"CB", "D", "RECIBO"}, Caso{"PG", "H", "ORDEN DE PAGO"}}) {
        SCOPED_TRACE(c.tc);
        const QString tc = QString::fromLatin1(c.tc), id = QStringLiteral("000200000001X");
        QStringList prm;
        kv::GeneraAuxiliarRecibo_PagoCobranza(tc, id.left(4), id.mid(4, 8), id.right(1), QString(), prm, 1, -1);
        const QString texto = pdf(tc, id, prm.mid(1));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo)));
        const QString deEste = "TC_PRINT = '" + tc + "' AND IDCOMPROBANTE_PRINT = '" + id + "'";
        const double aplicado = escalar("SELECT SUM(IMPORTE) FROM MV_APLICACION WHERE " + deEste).toDouble();
        const double valores =
            escalar("SELECT SUM(a.IMPORTE) FROM MV_ASIENTOS a JOIN MA_CUENTAS m ON m.Codigo = a.CUENTA WHERE a.TC = '" +
                    tc +
                    "' AND a.SUCURSAL = '0002' AND a.NUMERO = '00000001' AND a.LETRA = 'X' AND a.\"DEBE-HABER\" = '" +
                    c.lado + "' AND (m.MedioDePago IN ('CH', 'DB', 'TJ') OR m.CodigoOpcional = 'CAJA')")
                .toDouble() +
            escalar("SELECT SUM(IMPORTE) FROM MV_APLICACION WHERE " + deEste + " AND TC <> '" + tc + "'").toDouble();
        EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Total aplicado")), aplicado) << texto.toStdString();
        EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("TOTAL VALORES $")), valores) << texto.toStdString();
    }
}

// The retention certificates of a payment order: the entry on each
// retention account over the amount applied.
TEST_F(PedidoPdf, RetentionCertificatesOfAPaymentOrder) {
    Coma coma;
    const QString id = QStringLiteral("000200000001X");
    const double base =
        escalar("SELECT SUM(IMPORTE) FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND IDCOMPROBANTE_PRINT = '" + id + "'")
            .toDouble();
    for (auto [cuenta, nombre] :
         {std::pair{"PG_RETIVA", "RETIVA"}, std::pair{"PG_RETGAN", "RETIGAN"}, std::pair{"PG_RETIB", "RETIBR"}}) {
        const QString c = QString::fromLatin1(cuenta), formulario = QString::fromLatin1(nombre);
        SCOPED_TRACE(formulario.toStdString());
        const double retenido =
            escalar("SELECT SUM(a.IMPORTE) FROM MV_ASIENTOS a JOIN TA_CUENTASIVA t ON a.CUENTA = t." + c +
                    " WHERE a.TC = 'PG' AND a.SUCURSAL = '0002' AND a.NUMERO = '00000001'")
                .toDouble();
        const QString archivo = pf.tempDir() + formulario + QStringLiteral(".pdf");
        kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        Pedido p{QStringLiteral("PG"), id};
        p.formulario = formulario;
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.unaCopia = true;
        imprimirCpte(p);
        for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
        const QString texto = PdfText(archivo);
        EXPECT_TRUE(texto.contains(QStringLiteral("CERTIFICADO DE RETENCIÓN"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Aceros del Plata S.R.L.")));
        EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Monto sujeto a retención $")), base);
        EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Importe retenido $")), retenido);
    }
}

// Forms are looked for in the program folder only: other forms under the
// same names in the folder the program was started from are never printed.
TEST_F(PedidoPdf, FormsOfTheStartingFolderAreNotUsed) {
    Coma coma;
    QTemporaryDir inicio;
    ASSERT_TRUE(inicio.isValid());
    for (const char* f : {"Factura.rpt", "Asientos.rpt"})
        ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("reports/Remito.rpt")), inicio.filePath(QLatin1String(f))));
    struct Carpeta {
        QString antes = QDir::currentPath();
        ~Carpeta() { QDir::setCurrent(antes); }
    } volver;
    ASSERT_TRUE(QDir::setCurrent(inicio.path()));
    struct Caso {
        const char* tc;
        const char* id;
        const char* fecha;  // of the entries of an accounting voucher
        const char* titulo;
    };
    for (const Caso& c :
         {Caso{"FC", "000100000102B", "", "FACTURA"}, Caso{"AS", "000100000001X", "2026-03-31", "ASIENTO CONTABLE"}}) {
        SCOPED_TRACE(c.tc);
        const QString archivo = pf.tempDir() + QLatin1String(c.tc) + QStringLiteral("-inicio.pdf");
        kv::ClsReporte& r = kv::objReporte();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        r.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        // The entries go to the screen; the test's driver writes the file instead.
        r.Observador = [](const kv::LlamadaReporte& l) {
            if (l.tipo == kv::LlamadaReporte::Imprimir) kv::objReporte().Destino = kv::ClsReporte::DestinoArchivo;
            return false;
        };
        if (QLatin1String(c.tc) == QLatin1String("FC")) {
            QString tc = QStringLiteral("FC");
            kv::vouchers::GeneraAuxiliarComprobante(tc, QLatin1String(c.id));
        }
        Pedido p{QLatin1String(c.tc), QLatin1String(c.id)};
        p.fecha = QLatin1String(c.fecha);
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.unaCopia = true;
        imprimirCpte(p);
        for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
        const QString texto = PdfText(archivo);
        EXPECT_TRUE(texto.contains(QLatin1String(c.titulo))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("REMITO"))) << texto.toStdString();
    }
}

// A printer value of the settings that reads "PDF:<path>" names a print
// queue, not a file: nothing is written there, and the missing printer is
// told: a queue not found, on a print system with other queues (a private
// scheduler, where one can run), else a print system that does not answer.
TEST_F(PedidoPdf, PrinterValuesOfTheSettingsWriteNoFile) {
    auto cups = std::make_unique<ServidorImpresion>(
        std::vector<ServidorImpresion::Cola>{{QStringLiteral("KV_OTRA"), QString()}});
    std::unique_ptr<ServicioImpresionCaido> caido;
    if (!cups->disponible()) {
        cups.reset();
        caido = std::make_unique<ServicioImpresionCaido>();
    }
    const QString aviso = cups ? QStringLiteral("No se encuentra la impresora \"PDF:")
                               : QStringLiteral("El servicio de impresión del sistema (CUPS, en ");
    const QString destino = pf.tempDir() + QStringLiteral("datos.pdf");
    const QString valor = QStringLiteral("PDF:") + destino + QStringLiteral("|LPT1");
    const QString cocina = kv::objUtilidades().CompletarAncho(QStringLiteral("CO"), 4);
    sql("UPDATE V_MA_ARTICULOS SET idrubro = " + cn().FormatoSQL(cocina, "'") + " WHERE IDARTICULO = 'ART0005'");
    struct Caso {
        const char* tc;
        const char* id;
        QString impresora;  // of the printer settings
        QString division;   // of the split-printing row
    };
    for (const Caso& c : {Caso{"FC", "000100000101A", valor, QString()},
                          Caso{"NP", "000100000020X", QStringLiteral("Pedidos|LPT1"), valor}}) {
        SCOPED_TRACE(c.tc);
        cuadros().clear();
        impresora(QLatin1String(c.tc), QLatin1String(c.id).right(1), c.impresora, QStringLiteral("1"),
                  QStringLiteral("Impresora"));
        if (!c.division.isEmpty()) {
            cfg(QStringLiteral("NPS_IMPRESION_1"), c.division);
            sql("UPDATE TA_CONFIGURACION SET ValorAux = 'CO|' WHERE Clave = 'NPS_IMPRESION_1'");
        }
        QString tc = QLatin1String(c.tc);
        kv::vouchers::GeneraAuxiliarComprobante(tc, QLatin1String(c.id));
        // Only the prints on a "PDF:" printer reach the driver's output.
        kv::objReporte().Observador = [](const kv::LlamadaReporte& l) {
            return l.tipo == kv::LlamadaReporte::Imprimir && !l.impresora.startsWith(QStringLiteral("PDF:"));
        };
        Pedido p{QLatin1String(c.tc), QLatin1String(c.id)};
        p.unaCopia = true;
        imprimirCpte(p);
        EXPECT_FALSE(QFileInfo::exists(destino));
        ASSERT_EQ(cuadros().size(), 1u);
        EXPECT_TRUE(cuadros()[0].prompt.contains(aviso)) << cuadros()[0].prompt.toStdString();
    }
    // The program's own "PDF:" printer still writes its file.
    kv::ClsReporte& r = kv::objReporte();
    r.Observador = nullptr;
    const QString propio = pf.tempDir() + QStringLiteral("programa.pdf");
    r.NombreImpresora = QStringLiteral("PDF:") + propio;
    r.Destino = kv::ClsReporte::DestinoImpresora;
    r.Imprimir(pf.path() + QStringLiteral("NotaPedido.rpt"));
    EXPECT_TRUE(QFileInfo::exists(propio));
}

// Copies sent to the mail within one second: each copy its own PDF, and
// no file of the temporary folder replaced (one of those names may be a
// copy already handed over).
TEST_F(PedidoPdf, MailedCopiesKeepTheirOwnFiles) {
    Coma coma;
    cfg(QStringLiteral("copias_efactura"), QStringLiteral("2"));
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), QStringLiteral("1"), QStringLiteral("E-M@ail"));
    QString tc = QStringLiteral("FC");
    kv::vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A"));
    // Files of earlier prints under the names of the next seconds.
    const QTime ahora = QTime::currentTime();
    QStringList anteriores;
    for (int s = 0; s < 10; ++s) {
        anteriores << kv::CarpetaTemporal() + ahora.addSecs(s).toString(QStringLiteral("HHmmss")) + ".pdf";
        WriteFile(anteriores.back(), "anterior");
    }
    QStringList enviados;
    kv::objReporte().EnviarPorMail = [&](const QString& pdf, const QString&) { enviados << pdf; };
    Pedido p{QStringLiteral("FC"), QStringLiteral("000100000101A")};
    imprimirCpte(p);
    kv::objReporte().EnviarPorMail = nullptr;
    for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
    EXPECT_EQ(p.destino, kv::ClsReporte::DestinoMail);
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_NE(enviados[0], enviados[1]);
    EXPECT_TRUE(PdfText(enviados[0]).contains(QStringLiteral("ORIGINAL")));
    EXPECT_TRUE(PdfText(enviados[1]).contains(QStringLiteral("DUPLICADO")));
    for (const QString& a : anteriores) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
        EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    }
}

// An accounting voucher prints its entry, debit and credit balanced, under
// its number and period.
TEST_F(PedidoPdf, AccountingEntriesPrint) {
    Coma coma;
    const QString archivo = pf.tempDir() + QStringLiteral("asiento.pdf");
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    Pedido p{QStringLiteral("AS"), QStringLiteral("000100000001X")};
    p.fecha = QStringLiteral("2026-03-31");
    // The entries go to the screen; the test's driver writes the file instead.
    kv::objReporte().Observador = [](const kv::LlamadaReporte& l) {
        if (l.tipo == kv::LlamadaReporte::Imprimir) kv::objReporte().Destino = kv::ClsReporte::DestinoArchivo;
        return false;
    };
    imprimirCpte(p);
    for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
    const QString texto = PdfText(archivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("ASIENTO CONTABLE"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Depósito de la recaudación")));
    // Numbers that name the entry are written without thousands separators.
    EXPECT_TRUE(texto.contains(QStringLiteral("Nº 1300 - 31/03/2026")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Período 2026 - mes 3")));
    EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Totales")), 25000);
}

// An entry without operating month prints its lines like any other.
TEST_F(PedidoPdf, AnEntryWithoutOperatingMonthPrints) {
    Coma coma;
    sql("UPDATE MV_ASIENTOS SET MES_OPERATIVO = NULL WHERE TC = 'AS'");
    const QString archivo = pf.tempDir() + QStringLiteral("sin-mes.pdf");
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    kv::objReporte().Observador = [](const kv::LlamadaReporte& l) {
        if (l.tipo == kv::LlamadaReporte::Imprimir) kv::objReporte().Destino = kv::ClsReporte::DestinoArchivo;
        return false;
    };
    Pedido p{QStringLiteral("AS"), QStringLiteral("000100000001X")};
    p.fecha = QStringLiteral("2026-03-31");
    imprimirCpte(p);
    for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
    const QString texto = PdfText(archivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("Depósito de la recaudación"))) << texto.toStdString();
    EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Totales")), 25000);
}

// The tax agency's QR code that the buffer fill draws for an electronic
// invoice (one picture row per voucher) reaches the page readable.
TEST_F(PedidoPdf, TheInvoiceQrCodeDecodes) {
    auto leer = [](const QString& imagen) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), imagen});
        zbar.waitForFinished(60000);
        return zbar.readAllStandardOutput().trimmed();
    };
    QString tc = QStringLiteral("FC");
    kv::vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A"));
    const QByteArray guardado =
        escalar("SELECT QR_AFIP FROM Aux_MV_CpteQR WHERE IdComprobante = '000100000101A'").toByteArray();
    ASSERT_FALSE(guardado.isEmpty());
    WriteFile(pf.tempDir() + QStringLiteral("qr.png"), guardado);
    const QByteArray enlace = leer(pf.tempDir() + QStringLiteral("qr.png"));
    EXPECT_TRUE(enlace.startsWith("https://www.afip.gob.ar/fe/qr/?p=")) << enlace.constData();

    pdf(QStringLiteral("FC"), QStringLiteral("000100000101A"));
    const QString archivo = pf.tempDir() + QStringLiteral("FC000100000101A.pdf");
    const QString pagina = pf.tempDir() + QStringLiteral("pagina");
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {"-r", "300", "-png", "-singlefile", "-f", "1", "-l", "1", archivo, pagina}),
              0);
    EXPECT_EQ(leer(pagina + ".png"), enlace);
}

// An order printed for real on a private print scheduler: each copy one job
// on the queue of the voucher's printer settings, and after each copy the
// kitchen's part on the queue of its split-printing row.
TEST_F(PedidoPdf, CopiesAndSplitPrintsReachTheirQueues) {
    ServidorImpresion cups({{QStringLiteral("KV_PEDIDOS"), QString()}, {QStringLiteral("KV_COCINA"), QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const QString cocina = kv::objUtilidades().CompletarAncho(QStringLiteral("CO"), 4);
    sql("UPDATE V_MA_ARTICULOS SET idrubro = " + cn().FormatoSQL(cocina, "'") + " WHERE IDARTICULO = 'ART0005'");
    cfg(QStringLiteral("NPS_IMPRESION_1"), QStringLiteral("KV_COCINA|LPT2"));
    sql("UPDATE TA_CONFIGURACION SET ValorAux = 'CO|' WHERE Clave = 'NPS_IMPRESION_1'");
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QStringLiteral("kv_pedidos|LPT1"), QStringLiteral("2"),
              QStringLiteral("Impresora"));
    QString tc = QStringLiteral("NP");
    kv::vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000020X"));
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    imprimirCpte(p);
    for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
    EXPECT_EQ(p.destino, kv::ClsReporte::DestinoImpresora);
    const auto trabajos = cups.trabajos(4);
    ASSERT_EQ(trabajos.size(), 4u);
    const QStringList colas{"KV_PEDIDOS", "KV_COCINA", "KV_PEDIDOS", "KV_COCINA"};
    for (size_t i = 0; i < trabajos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trabajos[i].cola, colas[int(i)]);
        EXPECT_EQ(trabajos[i].copias, 1);
        EXPECT_FALSE(trabajos[i].pdf.isEmpty());
    }
}

// A voucher printed to a queue that rejects jobs: nothing is printed and
// the error dialog tells the queue's reason, logged once; a stopped queue
// takes the job and holds it, with nothing to tell.
TEST_F(PedidoPdf, ARejectingQueueIsToldAndAStoppedOneHoldsTheVoucher) {
    const QString rechaza = QStringLiteral("KV_FACTURAS"), detenida = QStringLiteral("KV_MOSTRADOR");
    ServidorImpresion cups({{rechaza, QString()}, {detenida, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const QString motivo = QStringLiteral("Sin formularios preimpresos: avise a Administración");
    ASSERT_TRUE(cups.rechazar(rechaza, motivo)) << cups.motivo().toStdString();
    ASSERT_TRUE(cups.detener(detenida, QStringLiteral("Atasco de papel"))) << cups.motivo().toStdString();
    QString tc = QStringLiteral("FC");
    kv::vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A"));
    const QString log = pf.tempDir() + QStringLiteral("KVERR.LOG");
    struct Caso {
        QString cola;
        bool rechazada;
    };
    for (const Caso& c : {Caso{rechaza, true}, Caso{detenida, false}}) {
        SCOPED_TRACE(c.cola.toStdString());
        cuadros().clear();
        QFile::remove(log);
        impresora(QStringLiteral("FC"), QStringLiteral("A"), c.cola + QStringLiteral("|LPT1"), QStringLiteral("1"),
                  QStringLiteral("Impresora"));
        Pedido p{QStringLiteral("FC"), QStringLiteral("000100000101A")};
        p.unaCopia = true;
        imprimirCpte(p);
        if (c.rechazada) {
            ASSERT_EQ(cuadros().size(), 1u);
            EXPECT_TRUE(cuadros()[0].title.contains(QStringLiteral("ImprimirComprobante")));
            EXPECT_TRUE(cuadros()[0].prompt.contains(QStringLiteral("\"KV_FACTURAS\" no acepta trabajos")))
                << cuadros()[0].prompt.toStdString();
            EXPECT_TRUE(cuadros()[0].prompt.contains(motivo)) << cuadros()[0].prompt.toStdString();
            const QStringList lineas = ReadText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lineas.size(), 1);
            EXPECT_TRUE(lineas[0].contains(motivo)) << lineas[0].toStdString();
            EXPECT_TRUE(cups.pendientes(c.cola).empty());
        } else {
            for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
            EXPECT_FALSE(QFile::exists(log));
            EXPECT_EQ(cups.pendientes(c.cola).size(), 1u);
        }
    }
    EXPECT_TRUE(cups.trabajos(0, 0).empty());
}

// An order whose print job could not be written whole (a full disk; here a
// limit on the size of the files the process writes): no job reaches the
// queue, the error dialog says why and the log has it once; no file of the
// job stays. Without the limit the same order prints.
TEST_F(PedidoPdf, AJobNotWrittenWholeReachesNoQueueAndIsTold) {
    ServidorImpresion cups({{QStringLiteral("KV_PEDIDOS"), QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QStringLiteral("kv_pedidos|LPT1"), QStringLiteral("1"),
              QStringLiteral("Impresora"));
    QString tc = QStringLiteral("NP");
    kv::vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000020X"));
    const QString log = pf.tempDir() + QStringLiteral("KVERR.LOG");
    const auto archivosDelTrabajo = [&] {
        return QDir(pf.tempDir()).entryList({QStringLiteral("kv_impresion_*")}, QDir::Files | QDir::Hidden);
    };
    QFile::remove(log);
    cuadros().clear();
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    p.unaCopia = true;
    {
        LimiteArchivos limitado(8192);
        imprimirCpte(p);
    }
    ASSERT_EQ(cuadros().size(), 1u);
    EXPECT_TRUE(cuadros()[0].title.contains(QStringLiteral("ImprimirComprobante")));
    const QString motivo = kv::MotivoDeEscritura(EFBIG);
    EXPECT_TRUE(cuadros()[0].prompt.contains(
        QStringLiteral("No se pudo preparar el trabajo de impresión para la impresora \"KV_PEDIDOS\"")))
        << cuadros()[0].prompt.toStdString();
    EXPECT_TRUE(cuadros()[0].prompt.contains(motivo)) << cuadros()[0].prompt.toStdString();
    const QStringList lineas = ReadText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(motivo)) << lineas[0].toStdString();
    EXPECT_TRUE(cups.pendientes(QStringLiteral("KV_PEDIDOS")).empty());
    EXPECT_EQ(archivosDelTrabajo(), QStringList());

    cuadros().clear();
    Pedido otra{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    otra.unaCopia = true;
    imprimirCpte(otra);
    for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
    const auto trabajos = cups.trabajos(1);
    ASSERT_EQ(trabajos.size(), 1u);
    EXPECT_EQ(trabajos[0].cola, QStringLiteral("KV_PEDIDOS"));
    EXPECT_EQ(archivosDelTrabajo(), QStringList());
}

}  // namespace kvtest
