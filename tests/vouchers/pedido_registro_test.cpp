// The voucher print request against a recording driver: the formulas,
// selection, sort fields, forms and subreports of each voucher type, the
// destinations and copies, the printer settings of a workstation and the
// payment means of the applied receipt, on the demo database.
#include "pedido.h"

#include "outside/utilidades.h"
#include "vouchers/asientos.h"
#include "vouchers/impresora_cpte.h"
#include "vouchers/medios_pago.h"

#include <gtest/gtest.h>

namespace kvtest {

class PedidoRegistro : public PedidoTest {
protected:
    void SetUp() override {
        PedidoTest::SetUp();
        for (const char* f :
             {"Factura.rpt", "Remito.rpt", "OrdenTrabajo.rpt", "OrdenTrabajo2.rpt", "NotaPedido.rpt", "Comanda.rpt",
              "Recibo.rpt", "OrdenDePago.rpt", "CpteCompras.rpt", "OrdenProduccion.rpt", "RETIVA.rpt"})
            forma(QString::fromLatin1(f));
    }
    // The formula names of the request's list, in order.
    QStringList nombresFormulas() const {
        QStringList l;
        for (const auto& f : de(kv::LlamadaReporte::Formulas))
            for (const QString& x : f.lista) l << x.section(QLatin1Char('='), 0, 0).trimmed();
        return l;
    }
};

// Each voucher type: the selection formula, the sort field, the form and
// the subreports of its print.
TEST_F(PedidoRegistro, SelectionSortAndFormOfEachType) {
    const QString puesto = QStringLiteral("PUESTO1|ana"), seccion = QStringLiteral("PUESTO1|ANA");
    struct Caso {
        QString tc, id, formulario, seleccionCaller;
        bool sinFiltro;
        QString seleccion, orden, archivo;
        QStringList subreportes;
    };
    const QString inicio = QStringLiteral("{V_MV_CPTE.CUENTA} = 'C001'");
    const std::vector<Caso> casos = {
        {"FC",
         "000100000101A",
         "FC",
         "",
         false,
         " {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000101A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = '" +
             puesto + "'",
         "+{V.CALLER}",
         "Factura.rpt",
         {"", "", ""}},
        {"FC",
         "000100000101A",
         "FC",
         inicio,
         false,
         inicio +
             " AND  {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000101A' AND "
             "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = '" +
             puesto + "'",
         "+{V.CALLER}",
         "Factura.rpt",
         {"", "", ""}},
        {"FC", "000100000101A", "FC", "", true, " {V_MV_CPTE.TC} = 'FC  '", "+{V.CALLER}", "Factura.rpt", {"", "", ""}},
        {"OT",
         "000100000005X",
         "OT2",
         "",
         false,
         " {V_MV_CPTE.TC} = 'OT  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000005X' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = '" +
             puesto + "'",
         "+{V.CALLER}",
         "OrdenTrabajo2.rpt",
         {"", "", ""}},
        {"OP",
         "000100000003X",
         "OP",
         "",
         false,
         " {V_MV_CPTE.TC} = 'OP  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000003X' ",
         "+{V_Mv_CpteInsumos.Id}",
         "OrdenProduccion.rpt",
         {"opSub", "", ""}},
        {"PEC",
         "000100000040X",
         "PEC",
         "",
         false,
         "{V_MV_CPTE.IDCOMPROBANTE} = '000100000040X' AND {V_MV_CPTE.TC} = 'PE'",
         "+{V.CALLER}",
         "Comanda.rpt",
         {"", "", ""}},
        {"CB",
         "000200000001X",
         "CB",
         inicio,
         false,
         inicio +
             " AND  {AUX_MV_CPTE.TC} = 'CB  ' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000001X' AND "
             "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = '" +
             seccion + "'",
         "",
         "Recibo.rpt",
         {"", "", ""}},
        {"PG",
         "000200000001X",
         "PG",
         inicio,
         false,
         "{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = '" + seccion +
             "' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000001X' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0",
         "+{V.CALLER}",
         "OrdenDePago.rpt",
         {"OPGSR", "", ""}},
        {"PG",
         "000200000001X",
         "RETIVA",
         "",
         false,
         "{V_MV_CPTE.TC} = 'PG  ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000200000001X'",
         "+{V.CALLER}",
         "RETIVA",
         {"", "", ""}},
        {"FCC",
         "001000000501A",
         "FCC",
         "",
         false,
         "{C_MV_CPTE.IDCOMPROBANTE} = '001000000501A' AND {C_MV_CPTE.TC} = 'FCC'",
         "+{V.CALLER}",
         "CpteCompras.rpt",
         {"RP_CPTESER", "", "RP_CpteObs"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.tc + " " + c.formulario + " " + c.seleccionCaller).toStdString());
        llamadas.clear();
        Pedido p{c.tc, c.id};
        p.formulario = c.formulario;
        p.seleccion = c.seleccionCaller;
        p.sinFiltro = c.sinFiltro;
        p.orden = {QStringLiteral("+{V.CALLER}")};
        p.destino = kv::ClsReporte::DestinoPantalla;
        p.unaCopia = true;
        imprimirCpte(p);
        EXPECT_TRUE(cuadros().empty()) << (cuadros().empty() ? "" : cuadros()[0].prompt.toStdString());
        cuadros().clear();
        EXPECT_EQ(p.seleccion, c.seleccion);
        const auto i = impresiones();
        ASSERT_EQ(i.size(), 1u);
        EXPECT_EQ(i[0].seleccion, c.seleccion);
        EXPECT_EQ(i[0].camposOrden.value(0), c.orden);
        EXPECT_EQ(QFileInfo(i[0].reporte).fileName(), c.archivo);
        EXPECT_EQ(QStringList(i[0].subreportes.begin(), i[0].subreportes.end()), c.subreportes);
    }
}

// The formula list of an ordinary voucher, in order, ending with one empty
// element; the copy caption of each pass as the print's formula.
TEST_F(PedidoRegistro, FormulaListAndCaptions) {
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    p.formulas = {QStringLiteral("Vendedor = 'Luis'")};
    p.destino = kv::ClsReporte::DestinoImpresora;
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QStringLiteral("Pedidos|LPT1"), QStringLiteral("4"),
              QStringLiteral("Pantalla"));
    imprimirCpte(p);
    EXPECT_EQ(nombresFormulas(), (QStringList{"NombreEmpresa", "Direccion", "Localidad", "CodigoPostal", "Telefono",
                                              "Condicion IVA", "CUIT", "Vendedor", ""}));
    const auto f = de(kv::LlamadaReporte::Formulas);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].lista.value(0), QStringLiteral("NombreEmpresa = 'Distribuidora Kestrova S.A.'"));
    QStringList leyendas;
    for (const auto& i : impresiones()) {
        leyendas << i.formulas[3];
        EXPECT_EQ(i.impresora, QStringLiteral("Pedidos"));
        EXPECT_EQ(i.puerto, QStringLiteral("LPT1"));
        EXPECT_EQ(i.copias, 1);
    }
    EXPECT_EQ(leyendas, (QStringList{"Encabezado = 'ORIGINAL'", "Encabezado = 'DUPLICADO'", "Encabezado = 'TRIPLICADO'",
                                     "Encabezado = 'TRIPLICADO'"}));
}

// Copies: six copies print the four copy forms and then the fourth again;
// the screen shows one form once however many copies.
TEST_F(PedidoRegistro, CopiesAndTheirForms) {
    sql("UPDATE TA_REPORTES SET Archivo = 'C1.rpt', Archivo2 = 'C2.rpt', Archivo3 = 'C3.rpt', Archivo4 = 'C4.rpt' "
        "WHERE NOMBRE = 'FC-A'");
    for (const char* f : {"C1.rpt", "C2.rpt", "C3.rpt", "C4.rpt"}) forma(QString::fromLatin1(f));
    cfg(QStringLiteral("copias_efactura"), QStringLiteral("6"));
    // A printer without a port is a printer name.
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral(" Facturas "), QStringLiteral("1"),
              QStringLiteral("Pantalla"));
    Pedido p{QStringLiteral("FC"), QStringLiteral("000100000101A")};
    p.destino = kv::ClsReporte::DestinoImpresora;
    imprimirCpte(p);
    EXPECT_EQ(archivos(), (QStringList{"C1.rpt", "C2.rpt", "C3.rpt", "C4.rpt", "C4.rpt", "C4.rpt"}));
    for (const auto& i : impresiones()) {
        EXPECT_EQ(i.impresora, QStringLiteral("Facturas"));
        EXPECT_EQ(i.puerto, QString());
    }
    // Electronic vouchers: the company lines and the caption in their formulas.
    ASSERT_FALSE(impresiones().empty());
    const auto& primera = impresiones()[0];
    EXPECT_EQ(primera.formulas[1], QStringLiteral("Localidad='Ingresos Brutos: 901-123456-7'"));
    EXPECT_EQ(primera.formulas[4], QStringLiteral("CodigoPostal='ORIGINAL'"));

    sql("UPDATE TA_REPORTES SET Archivo2 = NULL, Archivo3 = NULL, Archivo4 = NULL WHERE NOMBRE = 'FC-A'");
    cfg(QStringLiteral("copias_efactura"), QStringLiteral("3"));
    llamadas.clear();
    Pedido q{QStringLiteral("FC"), QStringLiteral("000100000101A")};
    q.destino = kv::ClsReporte::DestinoPantalla;
    imprimirCpte(q);
    EXPECT_EQ(archivos(), QStringList{"C1.rpt"});

    // A negative count of copies prints one.
    cfg(QStringLiteral("copias_efactura"), QStringLiteral("-2"));
    llamadas.clear();
    Pedido r{QStringLiteral("FC"), QStringLiteral("000100000101A")};
    r.destino = kv::ClsReporte::DestinoImpresora;
    imprimirCpte(r);
    EXPECT_EQ(archivos(), QStringList{"C1.rpt"});
    EXPECT_TRUE(cuadros().empty());
}

// The default destination of the printer settings, and the kinds that print
// nothing through the driver.
TEST_F(PedidoRegistro, DefaultDestinations) {
    struct Caso {
        const char* defecto;
        int16_t destino;
        int impresiones;
    };
    for (const Caso& c : {Caso{"Pantalla", 0, 1}, Caso{"Impresora", 1, 1}, Caso{"E-M@ail", 3, 1}, Caso{"Ninguno", 0, 1},
                          Caso{"Selectivo", 0, 0}, Caso{"Controlador Fiscal:", 0, 0}, Caso{"Cualquier otra", 0, 1}}) {
        SCOPED_TRACE(c.defecto);
        llamadas.clear();
        impresora(QStringLiteral("NP"), QStringLiteral("X"), QString(), QStringLiteral("1"),
                  QString::fromUtf8(c.defecto));
        Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
        imprimirCpte(p);
        EXPECT_EQ(p.destino, c.destino);
        EXPECT_EQ(int(impresiones().size()), c.impresiones);
        EXPECT_TRUE(cuadros().empty());
    }
    // A kitchen destination hands the order to the kitchen printer (here
    // none is set up for the workstation, which it tells) and the driver
    // prints nothing.
    llamadas.clear();
    impresora(QStringLiteral("PEBR"), QStringLiteral("X"), QString(), QStringLiteral("1"),
              QStringLiteral("Envío a Comandera : Barra"));
    Pedido pe{QStringLiteral("PEBR"), QStringLiteral("000100000040X")};
    imprimirCpte(pe);
    EXPECT_TRUE(impresiones().empty());
    ASSERT_EQ(cuadros().size(), 1u);
    EXPECT_TRUE(cuadros()[0].prompt.startsWith(QStringLiteral("No se ha configurado una comandera")));
    cuadros().clear();

    // A file destination (the mailing) prints the form whatever the default.
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QString(), QStringLiteral("1"), QStringLiteral("Selectivo"));
    llamadas.clear();
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    p.destino = kv::ClsReporte::DestinoArchivo;
    imprimirCpte(p);
    EXPECT_EQ(archivos(), QStringList{"NotaPedido.rpt"});
}

// Orders print in part on the printers of the split-printing settings: the
// articles of the row's categories, on the row's printer.
TEST_F(PedidoRegistro, SplitPrintingOfOrders) {
    const QString cocina = kv::objUtilidades().CompletarAncho(QStringLiteral("CO"), 4);
    sql("UPDATE V_MA_ARTICULOS SET idrubro = " + cn().FormatoSQL(cocina, "'") +
        " WHERE IDARTICULO IN ('ART0001', 'ART0005')");
    sql("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES "
        "('NPS_IMPRESION_1', 'Cocina|LPT2', 'CO,|', 'PEDIDOS', 0), "
        "('NPS_IMPRESION_2', 'Barra|LPT3', 'BA', 'PEDIDOS', 0)");  // no "|": skipped
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QString(), QStringLiteral("1"), QStringLiteral("Pantalla"));
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    imprimirCpte(p);
    const auto i = impresiones();
    ASSERT_EQ(i.size(), 2u);
    EXPECT_EQ(i[1].impresora, QStringLiteral("Cocina"));
    EXPECT_EQ(i[1].puerto, QStringLiteral("LPT2"));
    EXPECT_EQ(
        i[1].seleccion,
        "(" + p.seleccion + ") AND ( {AUX_MV_CPTE.IDARTICULO}='ART0001'  OR  {AUX_MV_CPTE.IDARTICULO}='ART0005' )");
    EXPECT_EQ(i[1].formulas[3], QStringLiteral("Encabezado = 'ORIGINAL'"));
    EXPECT_EQ(kv::objReporte().Destino, kv::ClsReporte::DestinoPantalla);
}

// A file the caller asks for (the mailing asks for one) stays a file: a
// kitchen order whose settings say "Impresora", an order with parts for the
// kitchen's printer and a kitchen-printer default print the form once, to
// the file.
TEST_F(PedidoRegistro, AFileDestinationIsNeverTurnedIntoPaper) {
    const QString cocina = kv::objUtilidades().CompletarAncho(QStringLiteral("CO"), 4);
    sql("UPDATE V_MA_ARTICULOS SET idrubro = " + cn().FormatoSQL(cocina, "'") + " WHERE IDARTICULO = 'ART0005'");
    cfg(QStringLiteral("NPS_IMPRESION_1"), QStringLiteral("Cocina|LPT2"));
    sql("UPDATE TA_CONFIGURACION SET ValorAux = 'CO|' WHERE Clave = 'NPS_IMPRESION_1'");
    struct Caso {
        const char* tc;
        const char* id;
        const char* ajustes;  // the type of its printer settings
        const char* defecto;  // their default destination
        const char* forma;
    };
    for (int16_t destino : {kv::ClsReporte::DestinoArchivo, kv::ClsReporte::DestinoMail}) {
        for (const Caso& c : {Caso{"PEC", "000100000040X", "PE", "Impresora", "Comanda.rpt"},
                              Caso{"NP", "000100000020X", "NP", "Impresora", "NotaPedido.rpt"},
                              Caso{"PECO", "000100000040X", "PECO", "Comandera :", "Comanda.rpt"}}) {
            SCOPED_TRACE(std::string(c.tc) + " " + std::to_string(destino));
            llamadas.clear();
            const QString tc = QLatin1String(c.tc);
            impresora(QLatin1String(c.ajustes), QStringLiteral("X"), QStringLiteral("Pedidos|LPT1"),
                      QStringLiteral("1"), QLatin1String(c.defecto));
            Pedido p{tc, QLatin1String(c.id)};
            p.destino = destino;
            imprimirCpte(p);
            EXPECT_EQ(p.destino, destino);
            EXPECT_EQ(archivos(), QStringList{QLatin1String(c.forma)});
            for (const auto& i : impresiones()) EXPECT_EQ(i.destino, destino);
            EXPECT_TRUE(cuadros().empty());
            cuadros().clear();
        }
    }
}

// Bad input: a voucher that doesn't exist, a missing form; nothing printed,
// one message each.
TEST_F(PedidoRegistro, BadInputIsToldAndPrintsNothing) {
    Pedido p{QStringLiteral("FC"), QStringLiteral("000199999999A")};
    imprimirCpte(p);
    EXPECT_TRUE(impresiones().empty());
    ASSERT_EQ(cuadros().size(), 1u);
    EXPECT_TRUE(cuadros()[0].prompt.startsWith(QStringLiteral("No se encuentra el comprobante")));
    cuadros().clear();

    QFile::remove(pf.path() + QStringLiteral("NotaPedido.rpt"));
    Pedido q{QStringLiteral("NP"), QStringLiteral("000100000020X")};
    q.unaCopia = true;
    imprimirCpte(q);
    EXPECT_TRUE(impresiones().empty());
    // The missing form is told once, without a fallback that isn't there.
    ASSERT_EQ(cuadros().size(), 1u);
    EXPECT_TRUE(cuadros()[0].prompt.startsWith(QStringLiteral("No se encuentra el Archivo NotaPedido.rpt (NP-X)")))
        << cuadros()[0].prompt.toStdString();
    EXPECT_FALSE(cuadros()[0].prompt.contains(QStringLiteral("Se tomara en su lugar")));
    EXPECT_EQ(cuadros()[0].title, QStringLiteral("Aviso al Operador"));
    cuadros().clear();

    // Two copies of an invoice whose form is missing: one warning, which
    // offers the type's own form when there is one.
    QFile::remove(pf.path() + QStringLiteral("Factura.rpt"));
    for (const bool defecto : {false, true}) {
        if (defecto) forma(QStringLiteral("FC-A.rpt"));
        cuadros().clear();
        Pedido f{QStringLiteral("FC"), QStringLiteral("000100000101A")};
        imprimirCpte(f);
        ASSERT_EQ(cuadros().size(), 1u) << defecto;
        EXPECT_EQ(cuadros()[0].prompt.contains(QStringLiteral(" Se tomara en su lugar el formulario ") + pf.path() +
                                               QStringLiteral("FC-A.rpt")),
                  defecto);
        EXPECT_EQ(archivos(), defecto ? QStringList{"FC-A.rpt"} : QStringList{});  // on the screen once
        llamadas.clear();
    }
}

// Accounting vouchers print their entries and nothing else.
TEST_F(PedidoRegistro, AccountingVouchersPrintTheirEntries) {
    Pedido p{QStringLiteral("AS"), QStringLiteral("000100000001X")};
    p.fecha = QStringLiteral("2026-03-31");
    imprimirCpte(p);
    const auto i = impresiones();
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0].reporte, QStringLiteral("Asientos"));
    EXPECT_EQ(i[0].seleccion, kv::vouchers::SeleccionAsiento("AS", "0001", "00000001", "X", "3", "1300", 2026));
    EXPECT_TRUE(i[0].formulas[0].startsWith(QStringLiteral("EMPRESA = '")));
    EXPECT_EQ(i[0].formulas[1], QStringLiteral("ENQUEMONEDA = '1'"));
    EXPECT_EQ(i[0].destino, kv::ClsReporte::DestinoPantalla);
    EXPECT_TRUE(de(kv::LlamadaReporte::Formulas).empty());

    llamadas.clear();
    Pedido cc{QStringLiteral("AS"), QStringLiteral("000100000001X")};
    cc.fecha = QStringLiteral("2026-03-31");
    cc.tipoAsientos = QStringLiteral("asientos con centro de costo");
    imprimirCpte(cc);
    ASSERT_EQ(impresiones().size(), 1u);
    EXPECT_EQ(impresiones()[0].reporte, QStringLiteral("AsientoCCosto"));
    EXPECT_EQ(impresiones()[0].subreportes[0], QStringLiteral("AsientoSueldosCC"));
}

// The operating month and the entry number reach the entry's selection as
// the values they are; a text that is neither a number nor a date is no
// value (the type error) and prints nothing.
TEST_F(PedidoRegistro, EntrySelectionTakesTypedValues) {
    const QString voucher = QStringLiteral(
        "{MV_ASIENTOS.PERIODO} = '2026' AND {MV_ASIENTOS.TC} = 'AS' AND "
        "{MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00000001' AND "
        "{MV_ASIENTOS.LETRA} = 'X' AND ");
    struct Caso {
        const char* mes;
        const char* numero;
        const char* condiciones;  // nullptr: the type error
    };
    for (const Caso& c : {
             Caso{" 3 ", " 1300", "{MV_ASIENTOS.MES_OPERATIVO} = 3 AND {MV_ASIENTOS.NUMERO ASIENTO} = 1300"},
             Caso{"", "1300", "IsNull({MV_ASIENTOS.MES_OPERATIVO}) AND {MV_ASIENTOS.NUMERO ASIENTO} = 1300"},
             Caso{"2026-03-01", "",
                  "{MV_ASIENTOS.MES_OPERATIVO} = Date(2026,03,01) AND "
                  "IsNull({MV_ASIENTOS.NUMERO ASIENTO})"},
             Caso{"3", "1300 OR {MV_ASIENTOS.TC} = 'PG'", nullptr},
             Caso{"3 OR 1 = 1", "1300", nullptr},
         }) {
        SCOPED_TRACE(std::string(c.mes) + " / " + c.numero);
        llamadas.clear();
        auto imprimir = [&] {
            kv::vouchers::ImprimirAsiento("AS", "0001", "00000001", "X", QLatin1String(c.mes), QLatin1String(c.numero),
                                          2026, false, true, false);
        };
        if (!c.condiciones) {
            try {
                imprimir();
                ADD_FAILURE() << "no error";
            } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), 13); }
            EXPECT_TRUE(impresiones().empty());
            continue;
        }
        imprimir();
        ASSERT_EQ(impresiones().size(), 1u);
        EXPECT_EQ(impresiones()[0].seleccion, voucher + QLatin1String(c.condiciones));
    }
}

// The printer settings: the workstation's own row wins; counts are the
// leading number of their text rounded half to even.
TEST_F(PedidoRegistro, PrinterSettingsOfAWorkstation) {
    sql("DELETE FROM TA_CONFIG_IMP_CPTE");
    struct Caso {
        const char* copias;
        int16_t esperadas;
    };
    for (const Caso& c : {Caso{"2 copias", 2}, Caso{"2.5", 2}, Caso{"3.5", 4}, Caso{"", 0}, Caso{"x", 0}}) {
        SCOPED_TRACE(c.copias);
        sql("DELETE FROM TA_CONFIG_IMP_CPTE");
        sql(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
                           "DestinoDefault) VALUES ('FC', 'A', NULL, 'General|LPT1', '1', '20', 'Pantalla'), "
                           "('FC', 'A', 'PUESTO1|ana', ' Propia|USB1 ', '%1', '30', 'Impresora')")
                .arg(QString::fromLatin1(c.copias)));
        QString imp, destino, usuario;
        int16_t copias = -1, lineas = -1;
        kv::vouchers::ObtieneImpresoraComprobante("FC", "A", imp, copias, lineas, destino, usuario);
        EXPECT_EQ(usuario, QStringLiteral("PUESTO1|ana"));
        EXPECT_EQ(imp, QStringLiteral("Propia|USB1"));
        EXPECT_EQ(copias, c.esperadas);
        EXPECT_EQ(lineas, 30);
        EXPECT_EQ(destino, QStringLiteral("Impresora"));
    }
    // No row: no printer, no copies; lines and destination as they were.
    QString imp = QStringLiteral("x"), destino = QStringLiteral("Pantalla"), usuario = QStringLiteral("OTRO|luis");
    int16_t copias = 5, lineas = 7;
    kv::vouchers::ObtieneImpresoraComprobante("NC", "B", imp, copias, lineas, destino, usuario);
    EXPECT_EQ(imp, QString());
    EXPECT_EQ(copias, 0);
    EXPECT_EQ(lineas, 7);
    EXPECT_EQ(destino, QStringLiteral("Pantalla"));
}

// The payment means of the receipt applied to an invoice: cash and card
// lines of its entry, debits less credits, and their descriptions.
TEST_F(PedidoRegistro, PaymentMeansOfTheAppliedReceipt) {
    sql("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago) VALUES "
        "('1.1.01.101', NULL, 'Caja chica', 'EF'), ('1.1.01.102', NULL, 'Caja dólares', 'EF'), "
        "('1.1.04.101', NULL, 'Tarjeta Naranja', 'TJ'), ('1.1.01.103', NULL, 'Caja rara', 'EF ')");
    sql("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, "
        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA, IMPORTE) VALUES "
        "('CBCT', '000300000001X', '0003', '00000001', 'X', 'FC', '000100000103A', '0001', '00000103', 'A', 'C002', "
        "2500.5)");
    sql("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, \"DEBE-HABER\", IMPORTE) VALUES "
        "('CBCT', '0003', '00000001', 'X', '1.1.01.101', 'D', 100), "
        "('CBCT', '0003', '00000001', 'X', '1.1.01.102', 'H', 20), "
        "('CBCT', '0003', '00000001', 'X', '1.1.04.101', 'H', 200), "
        "('CBCT', '0003', '00000001', 'X', '1.1.01.103', 'D', 999)");
    kv::Moneda efectivo, tarjeta;
    QString de1, de2;
    kv::vouchers::ObtieneMediosPagoAplicacion("FC", "000100000103A", efectivo, tarjeta, de1, de2);
    EXPECT_EQ(efectivo, kv::Moneda::fromInt(80));
    EXPECT_EQ(de1, QStringLiteral("EFECTIVO"));
    EXPECT_EQ(tarjeta, kv::Moneda::fromInt(-200));
    EXPECT_EQ(de2, QStringLiteral("Tarjeta Naranja"));
    // "FP" looks for "CBFP" receipts: none.
    kv::vouchers::ObtieneMediosPagoAplicacion("fp", "000100000103A", efectivo, tarjeta, de1, de2);
    EXPECT_EQ(efectivo, kv::Moneda());
    EXPECT_EQ(de1, QString());
}

}  // namespace kvtest
