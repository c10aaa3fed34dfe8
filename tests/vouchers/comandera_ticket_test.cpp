// Kitchen tickets printed end to end: a voucher in the database made from
// the project's schema, "Comanderas.cfg" in the program folder, the port
// pointed at a pseudo-terminal whose other side is read and compared with
// the expected bytes.
#include "fixtures.h"
#include "imprimir.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "pseudoterminal.h"
#include "vouchers/comandera.h"
#include "vouchers/frmmvventas.h"

#include "startup/inicio.h"
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kv;

namespace {

// The expected bytes, written as the printer receives them.
// clang-format off
// Print-mode prefixes: ESC "!" n, CR, ESC "a" m.
const QByteArray kDobleCentrado("\x1B!\x20\r\x1B" "a\x01", 7);
// Each prefix is seven bytes and differs from the others only in the size byte (third) and the
// alignment byte (last).
const QByteArray kDobleDerecha("\x1B!\x20\r\x1B" "a\x02", 7);
const QByteArray kNormalIzquierda("\x1B!\x00\r\x1B" "a\x00", 7);
const QByteArray kNormalCentrado("\x1B!\x00\r\x1B" "a\x01", 7);
const QByteArray kNormalDerecha("\x1B!\x00\r\x1B" "a\x02", 7);
// kFin puts this sequence at the very end of every ticket, after three line feeds.
const QByteArray kCorte("\x1D" "V" "\x00", 3);

const QByteArray kEncabezado1 = kDobleCentrado + "La Esquina\n";
const QByteArray kDomicilio = kNormalCentrado + "Av. Siempreviva 742 - Springfield\n";
// The clock is fixed at 21:07:42 and prints as 05/03/24 21:07, without seconds; the voucher's ' 12
// ' and '7 ' are trimmed, and the waiter's name comes out cut to "Juan Carlos Fer".
const QByteArray kFechaMesa = kNormalDerecha + "\n" "05/03/24 21:07\n" "MESA:12  Mozo:Juan Carlos Fer\n";
// The voucher line is the type, a space and the full voucher id.
const QByteArray kComprobante = kNormalDerecha + "PE 000100000123X\n";
// The customer's trailing blanks are trimmed, and two empty lines follow the name.
const QByteArray kCliente = kNormalIzquierda + "Consumidor Final\n\n\n";
const QByteArray kPie = kNormalCentrado + "Gracias por su visita\n";
const QByteArray kFin = "\n\n\n" + kCorte;

// The voucher's items in the two formats of the full ticket.
const QByteArray kItemsCompletoFormato =
    kNormalIzquierda + "[3.00 X $ 10.50]\n" "\xD1oquis de papa con salsa$   31.50\n" +
    kNormalIzquierda + "[1.00 X $ 2400.00]\n" "Vino tinto Malbec       $ 2400.00\n" +
    kNormalIzquierda + "[3.00 X $ 0.12]\n" "Pan                     $    0.38\n" +
    kNormalIzquierda + "[2.00 X $ 4.00]\n" "Flan                    $    8.00\n" +
    kNormalIzquierda + "[2.00 X $ 150.00]\n" "Servicio de mesa        $  300.00\n";
// Here the bracket and the description share the 24 columns: "[3.00 X $ 10.50] " takes 17, which
// leaves 7 for "Ñoquis ", and "[2.00 X $ 150.00] " takes 18, which cuts the description to
// "Servic".
const QByteArray kItemsCompletoLinea =
    "[3.00 X $ 10.50] \xD1oquis $   31.50\n"
    "[1.00 X $ 2400.00] Vino $ 2400.00\n"
    "[3.00 X $ 0.12] Pan     $    0.38\n"
    "[2.00 X $ 4.00] Flan    $    8.00\n"
    "[2.00 X $ 150.00] Servic$  300.00\n";
// The total equals the five line amounts, 31.50 + 2400.00 + 0.38 + 8.00 + 300.00 = 2739.88, which
// is also the voucher's Importe. Its amount takes 9 columns after "$".
const QByteArray kTotal = "\n\n" + kDobleDerecha + "TOTAL $  2739.88\n" "\n" "\n\n";

// What the kitchen and the bar still owe.
const QByteArray kNoquis = "2.00  \xD1oquis de papa con salsa bo\n" "      lognesa y queso rallado\n";
// A kitchen or bar ticket keeps the total's prefix and blank lines but prints no total line.
const QByteArray kSinTotal = "\n\n" + kDobleDerecha + "\n" "\n";

struct Variante {
    const char* nombre;
    bool cocina, barra;
    // 'S' switches a part on. Variant "SSSSSs" shows that a lowercase 's' prints the same as 'S'
    // for the items format.
    const char* switches;  // header 1, header 2, voucher, customer, footer, items format
    QByteArray esperado;
};

// Header 1 is the business name and header 2 the address. A switched-off part drops its whole
// block, prefix included, so the next block's prefix follows the one before it.
const Variante kVariantes[] = {
    {"full, items format on", false, false, "SSSSSS",
     kEncabezado1 + kDomicilio + kFechaMesa + kComprobante + kCliente + kItemsCompletoFormato + kTotal + kPie + kFin},
    {"full, items format off", false, false, "SSSSSN",
     kEncabezado1 + kDomicilio + kFechaMesa + kComprobante + kCliente + kItemsCompletoLinea + kTotal + kPie + kFin},
    {"kitchen, items format on", true, false, "SSSSSs",
     kEncabezado1 + kDomicilio + kFechaMesa + kComprobante + kCliente + kNormalIzquierda + kNoquis + kNormalIzquierda +
         "2.00  Pan\n" + kSinTotal + "** COCINA **\n" "\n\n" + kPie + kFin},
    // Without the customer and voucher lines the items keep the right
    // alignment of the last prefix.
    {"kitchen, items format off", true, false, "SSNNSN",
     kEncabezado1 + kDomicilio + kFechaMesa + kNoquis + "2.00  Pan\n" + kSinTotal + "** COCINA **\n" "\n\n" + kPie +
         kFin},
    {"bar, items format on", false, true, "SNSSNS",
     kEncabezado1 + kFechaMesa + kComprobante + kCliente + kNormalIzquierda + "1.00  Vino tinto Malbec\n" +
         kNormalIzquierda + "1.00  Pan\n" + kSinTotal + "** BARRA **\n" "\n\n" + kFin},
    {"bar, items format off", false, true, "NSSSSN",
     kDomicilio + kFechaMesa + kComprobante + kCliente + "1.00  Vino tinto Malbec\n" "1.00  Pan\n" + kSinTotal +
         "** BARRA **\n" "\n\n" + kPie + kFin},
};

// clang-format on

class TicketComanderaTest : public ::testing::Test {
protected:
    kvtest::ProgramFolder pf;
    kvtest::PseudoTerminal pty;

    // The pseudo-terminal is checked before anything else. The clock and the port factory are set
    // before the rows and the configuration, so every print in the fixture sees them.
    void SetUp() override {
        ASSERT_TRUE(pty.valido());
        pf.connect();
        comandera::testing::FijarFabricaPuerto({});
        comandera::testing::FijarHora(QDateTime(QDate(2024, 3, 5), QTime(21, 7, 42)));
        Ejecutar({
            "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOMBRE', 'La Esquina'), ('CALLE', 'Av. Siempreviva'),"
            " ('NUMERO', '742'), ('LOCALIDAD', 'Springfield')",
            "INSERT INTO V_TA_VENDEDORES (IdVendedor, NOMBRE) VALUES ('7', 'Juan Carlos Fernandez')",
            "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, Pesable, talledefault) VALUES"
            " ('NOQ', 'Noquis', 0, 'C'), ('VIN', 'Vino', 0, 'B'), ('PAN', 'Pan', 1, 'cb'), ('FLA', 'Flan', 0, 'CB')",
            "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, transporte, IdVendedor, Nombre, Importe) VALUES"
            " ('PE', '000100000123X', ' 12 ', '7 ', 'Consumidor Final  ', 2739.88),"
            " ('PE', '000100000124X', '3', '9', 'Mostrador', 0)",
            // cantidad, preparada, a facturar, unit price
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, Cantidadpreparada,"
            " CANTIDADAFACTURAR, IMPORTE) VALUES"
            " ('PE', '000100000123X', 'NOQ', 'Ñoquis de papa con salsa bolognesa y queso rallado', 3, 1, 0, 10.5),"
            " ('PE', '000100000123X', 'VIN', 'Vino tinto Malbec', 1, 0, 0, 2400),"
            " ('PE', '000100000123X', 'PAN', 'Pan', 3, 1, 2, 0.125),"
            " ('PE', '000100000123X', 'FLA', 'Flan', 2, 2, 2, 4),"
            " ('PE', '000100000123X', 'SRV', 'Servicio de mesa', 2, 0, 0, 150)",
        });
        // The PuertoCOM1 setting points the name COM1 at the pseudo-terminal's slave, which is the
        // port Configurar writes by default.
        Ajustar(QStringLiteral("PuertoCOM1"), pty.esclavo());
        Configurar("SSSSSS");
    }
    // Clearing the clock and the factory keeps later tests off this fixture's values.
    void TearDown() override {
        comandera::testing::FijarHora(QDateTime());
        comandera::testing::FijarFabricaPuerto({});
    }

    void Ejecutar(std::initializer_list<const char*> sentencias) {
        for (const char* s : sentencias) objConexion().Ejecutar(QString::fromUtf8(s));
    }
    // ASSERT_TRUE inside a void helper ends only the helper on failure, not the calling test.
    void Ajustar(const QString& clave, const QString& valor) { ASSERT_TRUE(EscribirAjuste(clave, valor)); }
    // The workstation's record: printer "Cocina" on the given port, the six
    // switches in the order of the variants.
    void Configurar(const char* sw, const QString& puerto = QStringLiteral("COM1")) {
        // The workstation key "PUESTO1|ana" and the printer name "Cocina" are what the "Comandera
        // : Cocina" destination must match.
        ConfigComandera c;
        c.ClaveEquipo = QStringLiteral("PUESTO1|ana");
        c.NombreComandera = QStringLiteral("Cocina");
        c.Puerto = puerto;
        c.ImprimeEncabezado1 = QString(QLatin1Char(sw[0]));
        c.ImprimeEncabezado2 = QString(QLatin1Char(sw[1]));
        c.ImprimeComprobante = QString(QLatin1Char(sw[2]));
        c.ImprimeCliente = QString(QLatin1Char(sw[3]));
        c.ImprimePie = QString(QLatin1Char(sw[4]));
        c.ImprimeFormatoItems = QString(QLatin1Char(sw[5]));
        c.Pie = QStringLiteral("Gracias por su visita");
        // The file is rewritten whole on each call, so the last switches set are the ones used by
        // the next print.
        kvtest::WriteFile(pf.path() + QStringLiteral("Comanderas.cfg"), comandera::Codificar(c));
    }
    QByteArray Imprimir(bool cocina = false, bool barra = false,
                        const QString& destino = QStringLiteral("Comandera : Cocina"),
                        const QString& id = QStringLiteral("000100000123X")) {
        // The print runs to completion here; only then does Leer collect what reached the master
        // side, so an empty result means nothing was sent.
        ImprimeEnComandera(QStringLiteral("PE"), id, destino, cocina, barra);
        return pty.Leer();
    }
    // The one message shown, with the critical icon and an OK button.
    void EsperarAviso(const QString& texto, const QString& titulo) {
        auto& vistos = ui::testing::Shown();
        // Exactly one message must have been shown; callers clear the list between checks.
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_EQ(vistos[0].prompt, texto);
        EXPECT_EQ(vistos[0].title, titulo);
        EXPECT_EQ(vistos[0].style, ui::vbCritical | ui::vbOKOnly);
    }
    // "(COM1 )" keeps the blank after the port name; the LPT1 case swaps only that part.
    const QString kAvisoPuerto = QStringLiteral(
        "Error de Comunicacion con el Puerto seleccionado (COM1 ) verifiquelo y vuelva a intentarlo. EL COMPROBANTE "
        "NO SE HA IMPRESO");
};

TEST_F(TicketComanderaTest, VariantsMatchTheirBytes) {
    for (const Variante& v : kVariantes) {
        // Each variant rewrites the configuration and reuses the same port. The port must be
        // closed after every print, or the next open could not be checked the same way.
        Configurar(v.switches);
        EXPECT_EQ(Imprimir(v.cocina, v.barra), v.esperado) << v.nombre;
        EXPECT_TRUE(ui::testing::Shown().empty()) << v.nombre;
        EXPECT_FALSE(frmMvVentas().PuertoAbierto()) << v.nombre;
    }
}

TEST_F(TicketComanderaTest, CommaDecimalLocaleAndAnotherCodePage) {
    setRegional(Regional::commaDecimal());
    // The full ticket with every amount written with the comma.
    QString texto = QString::fromLatin1(kVariantes[0].esperado);
    // Only a digit, a dot and two digits become a comma, so "10.50" turns into "10,50", while the
    // date "05/03/24" and the time "21:07" stay unchanged.
    texto.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d\\d)")), QStringLiteral("\\1,\\2"));
    EXPECT_EQ(Imprimir(), texto.toLatin1());
    // The point locale is restored before the code-page part, so that part compares against dots.
    setRegional(Regional::pointDecimal());

    Ajustar(QStringLiteral("ComanderaPaginaCodigos"), QStringLiteral("IBM850"));
    Configurar("SSSSSS");
    QByteArray cocina = kVariantes[2].esperado;
    // Under IBM850, Ñ goes out as 0xA5 instead of Latin-1's 0xD1; every other byte of the kitchen
    // ticket is unchanged.
    EXPECT_EQ(Imprimir(true, false), cocina.replace('\xD1', '\xA5'));
}

TEST_F(TicketComanderaTest, VoucherWithoutItemsAndTheFirstPrinterOfTheWorkstation) {
    // With no name after the colon, the workstation's first printer is used. Waiter '9' has no
    // row, so "Mozo:" is empty. With no items, the lines block is left out and the total is 0.00.
    EXPECT_EQ(Imprimir(false, false, QStringLiteral("Comandera :"), QStringLiteral("000100000124X")),
              kEncabezado1 + kDomicilio + kNormalDerecha +
                  "\n"
                  "05/03/24 21:07\n"
                  "MESA:3  Mozo:\n" +
                  kNormalDerecha + "PE 000100000124X\n" + kNormalIzquierda + "Mostrador\n\n\n" + "\n\n" +
                  kDobleDerecha +
                  "TOTAL $     0.00\n"
                  "\n"
                  "\n\n" +
                  kPie + kFin);
}

TEST_F(TicketComanderaTest, NoPrinterForThisWorkstation) {
    const QString aviso =
        QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!");
    // A printer name the workstation lacks, and then a missing file, both send nothing and show
    // the "- 7" warning.
    EXPECT_EQ(Imprimir(false, false, QStringLiteral("Comandera : Barra")), QByteArray());
    EsperarAviso(aviso, QStringLiteral("Aviso al operador!!! - 7"));
    ui::testing::Shown().clear();
    QFile::remove(pf.path() + QStringLiteral("Comanderas.cfg"));
    EXPECT_EQ(Imprimir(), QByteArray());
    EsperarAviso(aviso, QStringLiteral("Aviso al operador!!! - 7"));
    // A missing configuration file is not created by printing.
    EXPECT_FALSE(QFile::exists(pf.path() + QStringLiteral("Comanderas.cfg")));
}

TEST_F(TicketComanderaTest, PortThatCantBeOpenedSendsNothing) {
    struct Caso {
        const char* que;
        std::function<void()> preparar;
    } casos[] = {
        {"missing device", [&] { Ajustar(QStringLiteral("PuertoCOM1"), pf.path() + QStringLiteral("no-such-tty")); }},
        {"no permission",
         [&] {
             Ajustar(QStringLiteral("PuertoCOM1"), pty.esclavo());
             // Mode 0 stays on the slave for the rest of this test; this is the last case that
             // opens it.
             ASSERT_EQ(::chmod(QFile::encodeName(pty.esclavo()).constData(), 0), 0);
         }},
    };
    for (const Caso& c : casos) {
        ui::testing::Shown().clear();
        c.preparar();
        // A new SinPasarPermisos is made on each pass, after preparar, and lasts only through that
        // pass's print.
        kvtest::SinPasarPermisos sinPermisos;
        EXPECT_EQ(Imprimir(), QByteArray()) << c.que;
        EsperarAviso(kAvisoPuerto, QStringLiteral("Aviso al operador!!"));
    }
    // A port field that names no port number.
    ui::testing::Shown().clear();
    // "LPT1" holds no COM number, so no port is opened and the warning names the field as written.
    Configurar("SSSSSS", QStringLiteral("LPT1"));
    EXPECT_EQ(Imprimir(), QByteArray());
    EsperarAviso(QString(kAvisoPuerto).replace(QStringLiteral("(COM1 )"), QStringLiteral("(LPT1 )")),
                 QStringLiteral("Aviso al operador!!"));
}

TEST_F(TicketComanderaTest, NoSerialPortFacility) {
    comandera::testing::FijarFabricaPuerto([] { return std::unique_ptr<QSerialPort>(); });
    // A null port from the factory stops the print before any byte is sent.
    EXPECT_EQ(Imprimir(), QByteArray());
    EsperarAviso(
        QStringLiteral("No se pudo crear el objeto MSCOMM o la version que tiene no es compatible con el "
                       "sistema, por favor, verifiquelo y vuelva a intentarlo, EL COMPROBANTE NO SE HA IMPRESO"),
        QStringLiteral("Aviso al operador!!"));
}

TEST_F(TicketComanderaTest, VoucherThatCantBeReadGoesToTheErrorDialog) {
    // The error dialog offers abort, retry and ignore; the queued abort ends the print instead of
    // retrying the read.
    ui::testing::QueueAnswer(ui::vbAbort);
    EXPECT_EQ(Imprimir(false, false, QStringLiteral("Comandera : Cocina"), QStringLiteral("000199999999X")),
              QByteArray());
    auto& vistos = ui::testing::Shown();
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_TRUE(vistos[0].title.contains(QStringLiteral("ImprimeEnComandera"))) << vistos[0].title.toStdString();
    EXPECT_EQ(vistos[0].style, ui::vbAbortRetryIgnore | ui::vbCritical);
}

// Control bytes in the voucher's texts reach the printer as blanks: the
// data never sends the printer a command (ESC "p" opens the cash drawer).
TEST_F(TicketComanderaTest, ControlBytesOfTheDataGoAsBlanks) {
    // SQLite's char() puts raw control bytes into the waiter, table, customer and description. ESC
    // followed by "@" or "p" would be a printer command if sent through.
    Ejecutar({
        "INSERT INTO V_TA_VENDEDORES (IdVendedor, NOMBRE) VALUES ('8', 'Rosa' || char(27) || 'p' || char(0x1D) || 'V')",
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, transporte, IdVendedor, Nombre, Importe) VALUES"
        " ('PE', '000100000125X', '5' || char(27) || '@', '8', 'Ana' || char(27) || 'p0' || char(25) || 'Gomez', 4)",
        "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, Cantidadpreparada,"
        " CANTIDADAFACTURAR, IMPORTE) VALUES"
        " ('PE', '000100000125X', 'FLA', 'Flan' || char(27) || 'p' || char(7) || 'casero', 1, 0, 0, 4)",
    });
    QByteArray recibido = Imprimir(false, false, QStringLiteral("Comandera : Cocina"), QStringLiteral("000100000125X"));
    // Each control byte comes out as one blank, and the letters after it stay: "Rosa", ESC, "p",
    // 0x1D, "V" gives "Rosa p V". The description, blanks included, is still padded to 24.
    for (const QByteArray& linea : {QByteArray("MESA:5 @  Mozo:Rosa p V\n"), kNormalIzquierda + "Ana p0 Gomez\n",
                                    QByteArray("Flan p casero           $    4.00\n")})
        EXPECT_TRUE(recibido.contains(linea)) << linea.constData();
    // What is left without the ticket's own commands holds no control byte
    // but the line ends.
    for (const QByteArray& propio :
         {kDobleCentrado, kDobleDerecha, kNormalIzquierda, kNormalCentrado, kNormalDerecha, kCorte})
        recibido.replace(propio, "");
    // The ticket's own prefixes, which carry ESC, CR and GS, were removed above; anything below
    // 0x20 other than LF must therefore have come from the data.
    for (char b : recibido) EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 || b == '\n') << int(b);
}

TEST_F(TicketComanderaTest, QuotesInTheVoucherKeyStayInTheValue) {
    // If the quotes closed the literal, '1'='1' would match a voucher and print it; the empty read
    // shows the quotes stay inside the id looked up.
    EXPECT_EQ(Imprimir(false, false, QStringLiteral("Comandera : Cocina"), QStringLiteral("0001' OR '1'='1")),
              QByteArray());
    EXPECT_EQ(ui::testing::Shown().size(), 1u);  // no voucher of that id: the error dialog, nothing sent
}

}  // namespace
