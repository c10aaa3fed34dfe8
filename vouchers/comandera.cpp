/*
 * Prints an order voucher on the workstation's kitchen printer. ImprimeEnComandera finds the
 * printer record with LeerConfigComandera, then reads the voucher header, its items, the waiter
 * and the header texts as RunSteps steps under one error handler. It has ArmarTicket build every
 * byte of the ticket before any port is touched. The port lives in the single FrmMvVentas holder.
 * It is opened on the device that DispositivoPuerto maps the record's COM number to, gets the
 * pieces one by one, and is then closed. The helpers hold the ticket's formatting and filtering
 * rules.
 */
#include "comandera.h"

#include "frmmvventas.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/paginacodigos.h"
#include "outside/vb/seams.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"

#include <QRegularExpression>

namespace kv {

namespace comandera {

namespace {
// Quantities and item amounts share one mask.
const QString kMascaraCantidad = QStringLiteral("###0.00");
const QString kMascaraPrecio = QStringLiteral("#####0.00");
const QString kMascaraTotal = QStringLiteral("#######0.00");
const QString kSangria = QStringLiteral("      ");

// The clock set through testing::FijarHora; while it holds an invalid default QDateTime, the
// ticket takes the current time.
QDateTime& horaFija() {
    static QDateTime h;
    return h;
}

QString quitarSinMayusculas(QString texto, const QString& que) { return texto.remove(que, Qt::CaseInsensitive); }

// The text of a line in the printer's code page, with every byte that the
// printer would take as a command (below 0x20) sent as a blank: the data
// never drives the printer.
QByteArray textoDeLinea(const QString& texto, const QString& pagina) {
    // The conversion to the code page comes first, so the blanking checks the printer's bytes
    // rather than Unicode characters; a line break inside a description turns into a blank and
    // can't split a ticket line.
    QByteArray b = ACodigos(texto, pagina);
    for (char& c : b)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return b;
}
}  // namespace

QByteArray Prefijo(char modo, char alineacion) {
    // Seven bytes: ESC ! sets the print mode, then CR, then ESC a sets the alignment. Taking the
    // length from sizeof keeps the zero bytes of kNormal and kIzquierda, where a C string would
    // end.
    const char b[] = {0x1B, '!', modo, 0x0D, 0x1B, 'a', alineacion};
    return QByteArray(b, sizeof b);
}

// The explicit length of 3 keeps the final 0 byte, which a plain C-string constructor would drop.
QByteArray Corte() { return QByteArray("\x1D\x56\x00", 3); }

QString CantidadPorPrecio(const Moneda& cantidad, const Moneda& precio) {
    return QLatin1Char('[') + FormatNumber(cantidad, kMascaraCantidad) + QStringLiteral(" X $ ") +
           FormatNumber(precio, kMascaraPrecio) + QLatin1Char(']');
}

QStringList LineasDescripcion(const Moneda& cantidad, const QString& descripcion) {
    QStringList lineas{FormatNumber(cantidad, kMascaraCantidad) + QStringLiteral("  ") +
                       descripcion.left(kAnchoDescripcion)};
    // Example: a 60-character description gives the first line with characters 0-26, then 27-53
    // and 54-59 after the indent. The loop stops after three pieces, so characters from index 81
    // on never print.
    for (int i = 1; i < kPiezasDescripcion && descripcion.size() > i * kAnchoDescripcion; ++i)
        lineas << kSangria + descripcion.mid(i * kAnchoDescripcion, kAnchoDescripcion);
    return lineas;
}

QString LineaTotal(const Moneda& total) {
    return QStringLiteral("TOTAL $") + objUtilidades().AlinearDerecha(FormatNumber(total, kMascaraTotal), 9);
}

// Kitchen example: ordered 5, prepared 2 gives 3, but only if talle holds a C in either case
// anywhere. Nothing left, or no C, skips the item. With both flags the bar block runs second and
// overwrites cantidad, so both tests must pass and the bar quantity is printed.
bool CantidadEnTicket(const Item& item, bool cocina, bool barra, Moneda& cantidad) {
    cantidad = item.cantidad;
    if (cocina) {
        cantidad = item.cantidad - item.preparada;
        if (cantidad == Moneda() || !item.talle.contains(QLatin1Char('C'), Qt::CaseInsensitive)) return false;
    }
    if (barra) {
        cantidad = item.cantidad - item.facturada;
        if (cantidad == Moneda() || !item.talle.contains(QLatin1Char('B'), Qt::CaseInsensitive)) return false;
    }
    return true;
}

// Each item's amount is computed here from unit price and quantity, not read from the voucher:
// price 1.25 by quantity 3 gives 3.75.
Moneda ImporteItem(const Moneda& precio, const Moneda& cantidad) { return (precio * cantidad).rounded(2); }

QVector<QByteArray> ArmarTicket(const ConfigComandera& config, const Comprobante& c, bool cocina, bool barra,
                                const QString& pagina) {
    QVector<QByteArray> piezas;
    auto prefijo = [&](char modo, char alineacion) { piezas << Prefijo(modo, alineacion); };
    auto linea = [&](const QString& texto = QString()) { piezas << textoDeLinea(texto, pagina) + '\n'; };
    // Only the full ticket, with neither flag set, prints prices and the total.
    const bool completo = !cocina && !barra;

    if (Activado(config.ImprimeEncabezado1)) {
        prefijo(kDobleAncho, kCentrado);
        linea(c.encabezado1);
    }
    if (Activado(config.ImprimeEncabezado2)) {
        prefijo(kNormal, kCentrado);
        linea(c.encabezado2);
    }
    prefijo(kNormal, kDerecha);
    linea();
    linea(FormatDate(c.fecha, FechaHoraTexto()));
    linea(QStringLiteral("MESA:") + c.mesa.trimmed() + QStringLiteral("  Mozo:") +
          objUtilidades().AlinearIzquierda(c.mozo, 15).trimmed());
    if (Activado(config.ImprimeComprobante)) {
        prefijo(kNormal, kDerecha);
        linea(c.tc + QLatin1Char(' ') + c.id);
    }
    if (Activado(config.ImprimeCliente)) {
        prefijo(kNormal, kIzquierda);
        linea(c.cliente.trimmed());
        linea();
        linea();
    }
    const bool formatoItems = Activado(config.ImprimeFormatoItems);
    for (const Item& item : c.items) {
        Moneda cantidad;
        // An item that is not on this ticket emits nothing at all, not even its prefix.
        if (!CantidadEnTicket(item, cocina, barra, cantidad)) continue;
        if (formatoItems) prefijo(kNormal, kIzquierda);
        if (completo) {
            const Moneda importe = ImporteItem(item.precio, cantidad);
            const QString corchetes = CantidadPorPrecio(cantidad, item.precio);
            // With the item format on, the bracket line stands alone and the description carries
            // the amount. Otherwise the bracket and the description share one amount line, and the
            // joined text is cut to the text width.
            if (formatoItems) {
                linea(corchetes);
                linea(FormateaImporteComandera(item.descripcion, importe));
            } else {
                linea(FormateaImporteComandera(corchetes + QLatin1Char(' ') + item.descripcion, importe));
            }
        } else {
            // Kitchen and bar tickets show no prices, only the quantity and the description
            // pieces.
            for (const QString& l : LineasDescripcion(cantidad, item.descripcion)) linea(l);
        }
    }
    linea();
    linea();
    prefijo(kDobleAncho, kDerecha);
    // Kitchen and bar tickets get an empty line in place of the total, so every variant keeps the
    // same number of lines.
    linea(completo ? LineaTotal(c.total) : QString());
    linea();
    if (cocina) linea(QStringLiteral("** COCINA **"));
    if (barra) linea(QStringLiteral("** BARRA **"));
    linea();
    linea();
    if (Activado(config.ImprimePie)) {
        prefijo(kNormal, kCentrado);
        linea(Texto(config.Pie));
    }
    linea();
    linea();
    linea();
    // The cut is its own piece and always the last, after three blank lines.
    piezas << Corte();
    return piezas;
}

QString NombreDestino(const QString& destino) {
    // "Comandera : Barra" gives "Barra". "Comandera :" alone gives an empty name, which
    // LeerConfigComandera reads as the workstation's first printer.
    return quitarSinMayusculas(destino, QStringLiteral("Comandera :")).trimmed();
}

int NumeroPuerto(const QString& puerto) {
    const QString resto = quitarSinMayusculas(puerto, QStringLiteral("COM")).trimmed();
    // Only one to three digits may remain once every "COM" is removed: "COM3" gives 3 and " com 12
    // " gives 12. "COM", "COMX" or "COM-1" give 0, which the caller rejects.
    static const QRegularExpression kNumero(QStringLiteral("^[0-9]{1,3}$"));
    if (!kNumero.match(resto).hasMatch()) return 0;
    return resto.toInt();
}

QString DispositivoPuerto(int numero) {
    // With no setting, port 3 maps to /dev/ttyS2. The result is trimmed, so a setting written with
    // blanks still names the device.
    return Ajuste(QStringLiteral("PuertoCOM") + QString::number(numero),
                  QStringLiteral("/dev/ttyS") + QString::number(numero - 1))
        .trimmed();
}

QString PaginaCodigos() { return Ajuste(QStringLiteral("ComanderaPaginaCodigos"), QLatin1String(kPaginaWindows)); }

namespace testing {
void FijarHora(const QDateTime& ahora) { horaFija() = ahora; }
}  // namespace testing

}  // namespace comandera

QString FormateaImporteComandera(const QString& texto, const Moneda& importe, int ancho) {
    // The amount column takes 9 characters, "$ " plus 7. At the default width of 33 the text gets
    // 24: "Pizza" at 12.5 becomes "Pizza" padded to 24, then "$ ", then "  12.50".
    const int anchoTexto = ancho - 9;
    return objUtilidades().AlinearIzquierda(texto.left(anchoTexto), anchoTexto) + QStringLiteral("$ ") +
           objUtilidades().AlinearDerecha(FormatNumber(importe, comandera::kMascaraCantidad), 7);
}

// ------------------------------------------------------------ the ticket

namespace {
const QString kRutina = QStringLiteral("ImprimeEnComandera");
const QString kTituloAviso = QStringLiteral("Aviso al operador!!");

void avisoSinComandera() {
    ui::MsgBox(
        QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
        ui::vbCritical | ui::vbOKOnly, QStringLiteral("Aviso al operador!!! - 7"));
}

int avisoPuerto(const QString& puerto) {
    ui::MsgBox(QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + puerto +
                   QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
               ui::vbCritical | ui::vbOKOnly, kTituloAviso);
    // The value returned is the error handler's answer to RunStep.
    return ui::vbAbort;
}

int avisoSinPuertoSerie() {
    ui::MsgBox(QStringLiteral("No se pudo crear el objeto MSCOMM o la version que tiene no es compatible con el "
                              "sistema, por favor, verifiquelo y vuelva a intentarlo, EL COMPROBANTE NO SE HA IMPRESO"),
               ui::vbCritical | ui::vbOKOnly, kTituloAviso);
    return ui::vbAbort;
}

Moneda monedaDe(const Recordset& rs, const QString& campo) { return CCur(objUtilidades().ValorTexto(rs.Field(campo))); }
}  // namespace

void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& destino, bool cocina,
                        bool barra) {
    using namespace comandera;
    bool encontrado = false;
    // Encontrado starts false here because LeerConfigComandera only ever sets it to true.
    LeerConfigComandera(encontrado, NombreDestino(destino));
    if (!encontrado) {
        avisoSinComandera();
        return;
    }
    // A copy is taken, so the global record can change later without altering this ticket.
    const ConfigComandera config = gConfigComandera;
    const ErrorReporter manejar = ManejaErrorEn(kRutina);
    ClsConexion& cn = objConexion();
    ClsUtilidades& u = objUtilidades();

    Comprobante c;
    c.tc = TC;
    c.id = IdComprobante;
    QString idVendedor;
    // The same quoted WHERE clause selects both the header row and the item rows of the voucher.
    const QString clave = QStringLiteral("TC = ") + cn.FormatoSQL(TC, QStringLiteral("'")) +
                          QStringLiteral(" AND IDCOMPROBANTE = ") + cn.FormatoSQL(IdComprobante, QStringLiteral("'"));
    const bool leido = RunSteps(
        {
            [&] {
                RecordsetPtr rs;
                cn.AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK) WHERE ") + clave, rs);
                const Recordset& r = Obj(rs);
                c.mesa = u.ValorTexto(r.Field(QStringLiteral("transporte")));
                idVendedor = u.ValorTexto(r.Field(QStringLiteral("IdVendedor")));
                c.cliente = u.ValorTexto(r.Field(QStringLiteral("Nombre")));
                c.total = monedaDe(r, QStringLiteral("Importe"));
            },
            [&] {
                RecordsetPtr rs;
                cn.AbrirRecordset(
                    QStringLiteral(
                        "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,V_MV_CpteInsumos.CANTIDAD,"
                        "V_MV_CpteInsumos.Cantidadpreparada,V_MV_CpteInsumos.CANTIDADAFACTURAR, "
                        "V_MV_CpteInsumos.IMPORTE_S_IVA, V_MV_CpteInsumos.IMPORTE, v_ma_articulos.Pesable, "
                        "v_ma_articulos.talledefault FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN dbo.V_MA_ARTICULOS ON "
                        "dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO WHERE ") +
                        clave + QStringLiteral(" ORDER BY V_MV_CpteInsumos.ID"),
                    rs);
                Recordset& r = Obj(rs);
                // Cleared first, so running this step again can't append the rows twice.
                c.items.clear();
                for (; !r.Eof(); r.MoveNext()) {
                    Item it;
                    it.descripcion = u.ValorTexto(r.Field(QStringLiteral("Descripcion")));
                    it.precio = monedaDe(r, QStringLiteral("Importe"));
                    it.cantidad = monedaDe(r, QStringLiteral("Cantidad"));
                    it.preparada = monedaDe(r, QStringLiteral("Cantidadpreparada"));
                    it.facturada = monedaDe(r, QStringLiteral("CANTIDADAFACTURAR"));
                    it.talle = u.ValorTexto(r.Field(QStringLiteral("talledefault")));
                    c.items << it;
                }
            },
            [&] {
                // This step depends on the first one, which set idVendedor, so the order of the
                // steps matters.
                c.mozo = u.ValorTexto(cn.ObtenerValorCampo(QStringLiteral("V_TA_VENDEDORES"), idVendedor.trimmed(),
                                                           QStringLiteral("NOMBRE"), QStringLiteral("IdVendedor"), 8));
            },
            [&] {
                c.encabezado1 = Texto(config.Encabezado1);
                // A blank header with its switch on falls back to the company name from the
                // configuration.
                if (Activado(config.ImprimeEncabezado1) && c.encabezado1.isEmpty())
                    c.encabezado1 = Cfg(QStringLiteral("NOMBRE"));
            },
            [&] {
                c.encabezado2 = Texto(config.Encabezado2);
                if (Activado(config.ImprimeEncabezado2) && c.encabezado2.isEmpty())
                    c.encabezado2 = Cfg(QStringLiteral("CALLE")) + QLatin1Char(' ') + Cfg(QStringLiteral("NUMERO")) +
                                    QStringLiteral(" - ") + Cfg(QStringLiteral("LOCALIDAD"));
            },
        },
        manejar);
    // If any read fails, nothing is printed and the port is never opened.
    if (!leido) return;
    c.fecha = horaFija().isValid() ? horaFija() : QDateTime::currentDateTime();
    const QVector<QByteArray> ticket = ArmarTicket(config, c, cocina, barra, PaginaCodigos());

    // The port: made on first use, opened on the device of the file's port.
    FrmMvVentas* holder = nullptr;
    // frmMvVentas throws error 429 when the port factory yields no port; that failure is reported
    // here as the serial-port message.
    if (!RunStep([&] { holder = &frmMvVentas(); }, [](const VbError&) { return avisoSinPuertoSerie(); })) return;
    const int numero = NumeroPuerto(config.Puerto);
    const bool abierto = RunStep(
        [&] {
            // Turning port number 0 into an error routes it to the same operator message as a port
            // that won't open.
            if (numero <= 0)
                throw VbError(8002, QStringLiteral("Número de puerto no válido: ") + config.Puerto, kRutina);
            holder->AbrirPuerto(DispositivoPuerto(numero));
        },
        [&](const VbError&) { return avisoPuerto(config.Puerto); });
    if (!abierto) return;

    // One piece at a time; Retry sends again the piece that failed.
    for (const QByteArray& pieza : ticket)
        if (!RunStep([&] { holder->Escribir(pieza); }, manejar)) break;
    // The port is closed whether every piece was written or not.
    holder->CerrarPuerto();
}

}  // namespace kv
