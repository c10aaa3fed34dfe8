// The special mail to an account and the style sheet of its HTML body.
#include "envio_comprobantes.h"

#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/paginacodigos.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "outside/widgets/controles.h"
#include "report_window/exportar.h"
#include "sending/frmenviar.h"
#include "startup/errores.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

namespace kv {

// The path of the style sheet written last. It is set before the file is written, so it holds the
// new path even when the write throws.
QString gRutaEstiloCss;

namespace {

// The rules that come before the one rule per classification that has a colour.
const char* const kAntes[] = {
    "/* Control de Diferencias: style sheet */",
    "/* Define colores, fuentes y atributos de estilo  */",
    "/* Background de página */",
    "body { background-color: #FFFFFF }",
    "/* Colores de los enlaces */",
    "A:active { COLOR: red; text-decoration: none}",
    "A:link { COLOR: black; text-decoration: none }",
    "A:visited { COLOR: black; text-decoration: none }",
    "A {COLOR: black; text-decoration: none }",
    "/* Colores generales */",
    ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}",
    ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}",
    "/* Colores de tabla */",
    ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }",
    ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}",
    ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}",
    ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}",
    ".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
};

// The rules that come after the classification rules, ending the sheet.
const char* const kDespues[] = {
    ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowColor { background: #FFFFFF; }",
    ".RowHeader { background: #EEEEFF;}",
    ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}",
    ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    "/* Barra de navegación */",
    ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}",
    ".BotonDisabled {background-color:#CCCCFF; color:#000000;}",
};

// The body file's text: UTF-8 when it is valid UTF-8, else the
// workstations' single-byte code page; its lines joined without separator.
QString LeerCuerpo(const QString& ruta) {
    ComprobarTamanoCuerpo(ruta);
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(53, QStringLiteral("No se encontró el archivo: %1 (%2)").arg(ruta, f.errorString()));
    const QByteArray bytes = f.readAll();
    // Stateless, so hasError reflects only this one buffer after it is decoded whole.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    // Any invalid UTF-8 sequence means the whole file is read through the code page instead.
    if (utf8.hasError()) texto = DeCodigos(bytes);
    texto.remove(QLatin1Char('\r'));
    // Carriage returns go first, then the lines are joined with nothing between them: "a\r\nb\n"
    // becomes "ab".
    return texto.split(QLatin1Char('\n')).join(QString());
}

}  // namespace

void GenerarEstiloCtrlDiff(const QString& carpeta) {
    const QString ruta = objUtilidades().NormalizarCarpeta(carpeta) + QStringLiteral("Style_CtrlDIFF.css");
    gRutaEstiloCss = ruta;
    QStringList lineas;
    for (const char* l : kAntes) lineas << QString::fromUtf8(l);
    RecordsetPtr rs;
    objConexion().AbrirRecordset(QStringLiteral("select * from ta_clasificaciones"), rs);
    // Each row of ta_clasificaciones is read in turn. Only a row with a non-Null Color adds a
    // rule.
    for (Recordset& r = Obj(rs); !r.Eof(); r.MoveNext()) {
        const QVariant color = r.Field(QStringLiteral("Color"));
        if (color.isNull()) continue;
        // The class name is the trimmed code appended to the prefix. A code " A1 " gives
        // ".TableRowClasificacionA1", and its background is the colour converted by ColorAHtml.
        lineas << QStringLiteral(".TableRowClasificacion") + Trim(r.Text(QStringLiteral("Codigo"))) +
                      QStringLiteral("{ background: ") + ColorAHtml(Trim(ValorTexto(color))) +
                      QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
    }
    // The recordset is closed before the trailing rules are added.
    objConexion().CerrarRecordset(rs);
    for (const char* l : kDespues) lineas << QString::fromUtf8(l);

    // Written whole or not at all.
    QString motivo;
    // The lines are separated by CRLF, with a final CRLF after the last rule, and the text is
    // encoded by ACodigos before it is saved. A failed save throws error 75 along with the saver's
    // reason.
    if (!GuardarArchivoEntero(ruta, ACodigos(lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &motivo))
        throw VbError(75, QStringLiteral("No se pudo escribir la hoja de estilos %1: %2").arg(ruta, motivo));
}

void EnviarMail_Especial(const QString& Cuenta, const QString& Arch) {
    FrmEnviar& f = frmEnviar();
    // A window that a caller waits on, or that the operator has open, is
    // not taken over.
    if (VentanaEnvioEnUso()) {
        FrmEnviar::AvisarOcupada();
        RegistrarEnvioFallido(QString(), QString(), Cuenta,
                              QStringLiteral("La ventana de envío está en uso: el correo especial no se preparó"));
        return;
    }
    // The temporary folder is used only as the place where the style sheet is written.
    const QString carpeta = CarpetaTemporal();
    f.MostrarAntes = true;
    f.ArchivoWeb = Arch;

    ClsConexion& cn = objConexion();
    QString para;
    RecordsetPtr rs;
    // The recipient comes from the account's Mail column. Without a row in MA_CUENTASADIC the Para
    // field is set to empty.
    if (cn.BuscarRegistro(QStringLiteral("MA_CUENTASADIC"), Cuenta, QStringLiteral("CODIGO"), rs, 8))
        para = Obj(rs).Text(QStringLiteral("Mail"));
    cn.CerrarRecordset(rs);
    // The sender is looked up by the connection's user name in ta_usuarios.
    if (cn.BuscarRegistro(QStringLiteral("ta_usuarios"), cn.Usuario, QStringLiteral("nombre"), rs, 8)) {
        const QString de = Obj(rs).Text(QStringLiteral("email_usuario"));
        // A user without an address keeps the sending account's sender.
        if (!Trim(de).isEmpty()) SetTextoCampo(f.txtfields()[0], de);
    }
    cn.CerrarRecordset(rs);
    // Without a body file the window is left with only its sender set, and it is not shown.
    if (Arch.isEmpty()) return;

    // The body is read before the sheet is generated, so a missing or unreadable file throws error
    // 53 and no sheet is written.
    const QString cuerpo = LeerCuerpo(Arch);
    GenerarEstiloCtrlDiff(carpeta);
    f.txtfields();
    // The single attachment is written followed by a semicolon separator.
    f.txtAttach->setText(Arch + QLatin1Char(';'));
    f.SetTexto(QStringLiteral("Mensaje"), cuerpo);
    f.SetTexto(QStringLiteral("Para"), para);
    // The body in the preview (also when the window was loaded already).
    f.VistaPrevia(true);
    // The preview loads the file through its absolute local URL, so a relative Arch still
    // resolves.
    f.WebBrowser1->setSource(QUrl::fromLocalFile(QFileInfo(Arch).absoluteFilePath()));
    // The window is shown only after all its fields and the preview are filled.
    ui::ShowWindow(f);
}

}  // namespace kv
