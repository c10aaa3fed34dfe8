// Section of the print-buffer fill: the voucher's row of Aux_MV_CpteQR with
// the tax agency's QR code, the agency's logo ("AFIP.PNG" of the program
// folder), the company logo ("logo.jpg" of the folder "RutaImagenes") and
// where the form prints that logo.
//
// Every voucher gets its row, electronic or not: a voucher without CAE
// (budgets, orders, delivery notes, vouchers not yet authorised) gets a QR
// code whose authorisation code is empty, and its form decides whether to
// print it. The row is keyed by voucher alone: printing a voucher replaces
// the row whoever printed it before.
//
// The agency's voucher type and the receiver's document type are the
// agency's codes that the voucher keeps (CodCpteAfip, documentotipo).
//
// A value that the code can't carry (a tax number with letters, a date that
// is no date...) leaves QR_AFIP empty; a missing or damaged picture leaves
// its column empty (the company logo then shows "NO"). The error is kept
// with the fill's errors and the row is still written.
#include "nro_fijo.h"
#include "secciones.h"

#include "outside/qr/pyqr.h"
#include "outside/report/salida.h"
#include "outside/utilidades.h"
#include "sending/rt_imgthumbs.h"
#include "startup/archivos.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/formato.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <limits>

namespace kv::vouchers {

namespace {

constexpr long kErrCampoInexistente = 3265;
constexpr long kErrImagenNoValida = 481;

// A tax number without "-", " " and "/".
QString sinSeparadores(QString t) {
    for (QChar c : {u'-', u' ', u'/'}) t.remove(c);
    return t;
}

// The receiver's document number as the agency takes it, its digits: the
// separators and the points of "20.123.456" left out.
QString numeroDocumento(const QString& t) { return sinSeparadores(t).remove(QLatin1Char('.')); }

// A code of the agency that the voucher keeps (its voucher type, the
// receiver's document type): its whole number, 0 when the value is no
// number. The code refuses a number outside its range (one beyond any
// 16-bit code reaches it as the nearest such code).
int16_t codigoAgencia(const QVariant& valor) {
    bool esNumero = false;
    const qlonglong n = Trim(ValorTexto(valor)).toLongLong(&esNumero);
    if (!esNumero) return 0;
    return int16_t(std::clamp<qlonglong>(n, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The voucher's day: a date, a date and time, or the ISO text that the
// embedded engine keeps.
QDate diaDe(const QVariant& v) {
    QDate d;
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) d = v.toDate();
    else d = QDate::fromString(Trim(ValorTexto(v)).left(10), Qt::ISODate);
    if (!d.isValid())
        throw VbError(kErrTypeMismatch,
                      QStringLiteral("La fecha del comprobante no es válida: «%1»").arg(ValorTexto(v)));
    return d;
}

// The currency code as the QR sees it: trimmed; empty or "0" is pesos ("1").
QString codigoMoneda(const QString& moneda) {
    const QString c = Trim(moneda);
    return c.isEmpty() || c == QLatin1String("0") ? QStringLiteral("1") : c;
}

// The day's last exchange rate of a currency, from its column "MONEDA" +
// code of TA_COTIZACION, as a fixed run of 13 integer and 6 decimal digits.
// Empty when the day has no rate (or the rate is blank). The code only names
// a column that the table has: any other code raises error 3265.
QString cotizacionDelDia(EstadoBuffer& e, const QDate& dia, const QString& codigo) {
    RecordsetPtr rs =
        e.Leer(QStringLiteral(
                   "SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ? AND ID = "
                   "(SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ? )"),
               {dia, dia});
    if (Obj(rs).BOF()) return QString();
    const QString columna = QStringLiteral("MONEDA") + codigo;
    int indice = -1;
    for (int i = 0; i < rs->FieldCount(); ++i)
        if (rs->FieldName(i).compare(columna, Qt::CaseInsensitive) == 0) indice = i;
    if (indice < 0)
        throw VbError(kErrCampoInexistente,
                      QStringLiteral("La tabla de cotizaciones no tiene la columna «%1»").arg(columna));
    const QVariant valor = rs->Field(indice);
    if (valor.isNull() || Trim(ValorTexto(valor)).isEmpty()) return QString();
    // The rate in the workstation's notation, with its six decimals.
    QString texto =
        valor.typeId() == QMetaType::QString ? Trim(valor.toString()) : QString::number(valor.toDouble(), 'f', 6);
    texto.replace(QLatin1Char('.'), SeparadorDecimal());
    return FormateaNroFijo(texto, 13, 6);
}

// The company logo: the configured image folder directly followed by
// "logo.jpg" (the folder ends in its separator), completed as every image
// path of the family. Empty when there is no such file.
QString archivoLogo(const QString& carpetaImagenes) {
    const QString ruta = RutaCompletaImagen(carpetaImagenes + QStringLiteral("logo.jpg"));
    return ExisteArchivo(ruta) ? ruta : QString();
}

// The bytes of a file; a missing file raises error 53.
QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw VbError(kErrFileNotFound, QStringLiteral("No se encontró la imagen «%1»").arg(ruta));
    return f.readAll();
}

// The bytes of a picture file as they are stored; one that holds no picture
// raises error 481 (a picture that memory could not hold is the want of
// memory, not a damaged picture). A file already checked is read again only
// when it changed (the logos of a range of vouchers are checked once).
QByteArray imagen(const QString& ruta) {
    struct Revisada {
        qint64 tamano = -1;
        QDateTime modificada;
        QByteArray datos;
    };
    static QHash<QString, Revisada> revisadas;
    const QFileInfo info(ruta);
    if (auto it = revisadas.constFind(ruta);
        it != revisadas.constEnd() && it->tamano == info.size() && it->modificada == info.lastModified())
        return it->datos;
    const QByteArray datos = contenido(ruta);
    if (rep::DecodificarImagen(datos).isNull())
        throw VbError(kErrImagenNoValida, QStringLiteral("La imagen «%1» no es válida").arg(ruta));
    revisadas.insert(ruta, {info.size(), info.lastModified(), datos});
    return datos;
}

}  // namespace

void SeccionQR(Seccion& s) {
    EstadoBuffer& e = s.estado();
    const ComprobanteEnCurso& c = e.cpte;
    const QVariant sinImagen{QMetaType::fromType<QByteArray>()};

    // The code is the voucher's (one row for all its complements): its
    // values come from the voucher's first complement, whichever complement
    // is being filled.
    RecordsetPtr propio = c.cabecera;
    if (c.complemento != 0)
        s([&] {
            RecordsetPtr rs = e.Leer(
                QStringLiteral("SELECT * FROM V_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? ORDER BY IDCOMPLEMENTO"),
                {c.clave.TC, c.clave.IdComprobante});
            if (!rs->BOF()) propio = rs;
        });
    auto campo = [&](const char* columna) { return Obj(propio).Field(QLatin1String(columna)); };

    // Its values.
    CamposQR q;
    QDate dia;
    s([&] {
        dia = diaDe(campo("fecha"));
        q.fecha = dia.toString(QStringLiteral("yyyy-MM-dd"));
    });
    s([&] { q.cuit = sinSeparadores(CfgSinDialogo(QStringLiteral("CUIT"))); });
    s([&] { q.ptoVta = CLng(Val(c.clave.PtoVta())); });
    s([&] { q.tipoCmp = codigoAgencia(campo("CodCpteAfip")); });
    s([&] { q.nroCmp = CLng(Val(c.clave.Numero())); });
    s([&] { q.importe = FormateaNroFijo(TextoImporte(ImporteDeCampo(campo("Importe"))), 13, 2); });
    q.moneda = QStringLiteral("PES");
    q.ctz = FormateaNroFijo(QStringLiteral("1"), 13, 6);
    QString moneda = c.moneda;
    if (propio != c.cabecera) s([&] { moneda = ValorTexto(campo("Moneda")); });
    const QString codigo = codigoMoneda(moneda);
    if (codigo != QLatin1String("1")) {
        q.moneda = QStringLiteral("DOL");
        s([&] {
            const QString ctz = cotizacionDelDia(e, dia, codigo);
            if (!ctz.isEmpty()) q.ctz = ctz;
        });
    }
    s([&] { q.tipoDocRec = codigoAgencia(campo("documentotipo")); });
    s([&] { q.nroDocRec = numeroDocumento(ValorTexto(campo("DOCUMENTONUMERO"))); });
    q.tipoCodAut = QStringLiteral("A");
    q.codAut = Trim(c.cae);

    // The code drawn (in memory: the picture goes straight into the row).
    QVariant qrAfip = sinImagen;
    s([&] { qrAfip = ImagenQR(q); });

    // The logos.
    QVariant imgAfip = sinImagen;
    s([&] {
        const QString programa = objUtilidades().NormalizarCarpeta(CarpetaPrograma());
        const QString ruta = BuscarArchivoSinMayusculas(programa + QStringLiteral("AFIP.PNG"));
        imgAfip = imagen(ruta.isEmpty() ? programa + QStringLiteral("AFIP.PNG") : ruta);
    });
    QString muestraLogo = QStringLiteral("NO");
    QVariant logoEmpresa = sinImagen;
    QString rutaLogo;
    s([&] { rutaLogo = archivoLogo(CfgSinDialogo(QStringLiteral("RutaImagenes"))); });
    if (!rutaLogo.isEmpty() && !MismoTexto(Trim(e.ajustes.posicionLogo), QStringLiteral("NO"))) {
        s([&] {
            logoEmpresa = imagen(rutaLogo);
            muestraLogo = e.ajustes.posicionLogo;
        });
    }

    // The voucher's row replaced.
    s([&] {
        e.Ejecutar(QStringLiteral("DELETE FROM AUX_MV_CPTEQR WHERE TC = ? AND IDCOMPROBANTE = ?"),
                   {c.clave.TC, c.clave.IdComprobante});
    });
    s([&] {
        e.Ejecutar(QStringLiteral("INSERT INTO AUX_MV_CPTEQR (Usuario, TC, IdComprobante, muestra_logo, QR_AFIP, "
                                  "IMG_AFIP, LOGO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {gSeccionIni, c.clave.TC, c.clave.IdComprobante, muestraLogo, qrAfip, imgAfip, logoEmpresa});
    });
}

}  // namespace kv::vouchers
