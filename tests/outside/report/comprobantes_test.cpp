// What the voucher forms ask of the report driver and the engine, each on
// its own: the formula list and the formulas of a print, selection formulas
// on the print buffer and the views compared as the server compares text,
// apostrophes in values, sort fields, subreports named in a print, pictures
// from binary fields, rich-text fragments shown as text, and a driver left
// clean for the next request.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/report/formula.h"
#include "outside/report/salida.h"
#include "outside/report/texto_rtf.h"
#include "outside/reporte.h"
#include "report_window/exportar.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace kv;

namespace {

const char* kDatos = R"(
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Nombre) VALUES
  ('FC', '000100000001A', 0, 'D''Angelo S.A.'), ('FC', '000100000002A', 0, 'Otro Cliente');
INSERT INTO Aux_MV_Cpte (ID, TC, Usuario, Tipo, IdComprobante, IdComplemento, Columna1, Columna2) VALUES
  (1, 'FC', 'PC1|ANA', '1', '000100000001A', 0, 'a', 'Primera linea'),
  (2, 'FC', 'PC1|ANA', '1', '000100000001A', 0, 'b', '{\rtf1\ansi\deff0 Cambio de aceite' || char(13, 10) || ' Revisar frenos'),
  (3, 'FC', 'PC1|LUIS', '1', '000100000001A', 0, 'c', 'de Luis'),
  (4, 'FC  ', 'PC1|ANA', '1', '000100000002A', 0, 'd', 'otro comprobante'),
  (5, 'FCC', 'PC1|ANA', 'OB', '000200000001A', 0, 'Entregar por la tarde', NULL),
  (6, 'FCC', 'PC1|ANA', 'OB', '000200000002A', 0, 'Otra observacion', NULL);
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA) VALUES
  ('FCC', '000200000001A', 0, 'D''ANGELO S.A.'), ('FCC', '000200000002A', 0, 'P002'), ('NCC', '000200000001A', 0, 'P003');
INSERT INTO V_MV_CPTEINSUMOS (ID, TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO) VALUES
  (7, 'OP', '000300000001A', 0, 'A1'), (3, 'OP', '000300000001A', 0, 'A2'), (5, 'OP', '000300000001A', 0, 'A3');
)";

// The sales form over the print buffer and the voucher header.
const char* kComprobante = R"(
[Reporte]
Titulo = Comprobante de prueba
[Datos]
Origen = AUX_MV_CPTE
UnirIzquierda = V_MV_CPTE ON {V_MV_CPTE.TC} = {AUX_MV_CPTE.TC} AND {V_MV_CPTE.IDCOMPROBANTE} = {AUX_MV_CPTE.IDCOMPROBANTE} \
   AND {V_MV_CPTE.IDCOMPLEMENTO} = {AUX_MV_CPTE.IDCOMPLEMENTO}
[Formulas]
NombreEmpresa = ''
Direccion = ''
Localidad = ''
CodigoPostal = ''
Encabezado = ''
Condicion IVA = ''
[EncabezadoReporte]
Alto = 5
Campo   0 0 40 5 | {@NombreEmpresa}
Campo  40 0 40 5 | {@Direccion}
Campo  80 0 30 5 | {@Localidad}
Campo 110 0 20 5 | {@CodigoPostal}
Campo 130 0 30 5 | {@Encabezado}
Campo 160 0 30 5 | {@Condicion IVA}
[Detalle]
Alto = 10
Campo   0 0 10 5 | {AUX_MV_CPTE.ID}
Campo  10 0 30 5 | {AUX_MV_CPTE.USUARIO}
Campo  40 0 80 10 | {AUX_MV_CPTE.COLUMNA2} | multilinea
Campo 120 0 50 5 | {V_MV_CPTE.NOMBRE}
)";

// A purchase form with the subreports of purchase vouchers and one that the prints don't name.
const char* kCompras = R"(
[Reporte]
Titulo = Compras
[Datos]
Origen = C_MV_CPTE
[Formulas]
Empresa = ''
[Detalle]
Alto = 5
Campo  0 0 30 5 | {C_MV_CPTE.IDCOMPROBANTE}
Campo 30 0 40 5 | {C_MV_CPTE.CUENTA}
Campo 70 0 40 5 | {@Empresa}
Subreporte 0 5 190 0 | RP_CPTESER
Subreporte 0 5 190 0 | RP_CpteObs | enlace={AUX_MV_CPTE.IDCOMPROBANTE}={C_MV_CPTE.IDCOMPROBANTE}
Subreporte 0 5 190 0 | Notas

[Subreporte RP_CPTESER]
[Datos]
Origen = C_MV_CPTE
[Formulas]
Empresa = 'sin empresa'
[Detalle]
Alto = 5
Texto  0 0 10 5 | SER
Campo 10 0 30 5 | {C_MV_CPTE.IDCOMPROBANTE}
Campo 40 0 10 5 | {C_MV_CPTE.TC}
Campo 50 0 30 5 | {@Empresa}
[FinSubreporte]

[Subreporte RP_CpteObs]
[Datos]
Origen = AUX_MV_CPTE
Seleccion = {AUX_MV_CPTE.TIPO} = 'OB'
[Detalle]
Alto = 5
Texto  0 0 10 5 | OBS
Campo 10 0 60 5 | {AUX_MV_CPTE.COLUMNA1}
[FinSubreporte]

[Subreporte Notas]
[Datos]
Origen = C_MV_CPTE
Orden = {C_MV_CPTE.ID}
[Formulas]
Empresa = 'sin empresa'
[Detalle]
Alto = 5
Texto  0 0 10 5 | NOTA
Campo 10 0 30 5 | {C_MV_CPTE.IDCOMPROBANTE}
Campo 40 0 10 5 | {C_MV_CPTE.TC}
Campo 50 0 30 5 | {@Empresa}
[FinSubreporte]
)";

const char* kInsumos = R"(
[Datos]
Origen = V_MV_CPTEINSUMOS
[Detalle]
Alto = 5
Campo 0 0 20 5 | {V_MV_CPTEINSUMOS.IDARTICULO}
)";

// The texts of each band of a saved report, "|" between items.
class Textos : public rep::SalidaBandas {
public:
    QStringList lineas;
    void inicio(const rep::InfoReporte&) override {}
    void banda(const rep::Banda& b) override {
        QStringList t;
        for (const auto& it : b.items)
            if (it.clase == rep::Item::Texto) t << it.texto;
        lineas << t.join(QLatin1Char('|'));
    }
    void fin() override {}
};

class MotorComprobantes : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = std::make_unique<kvtest::ProgramFolder>();
        carpeta_->connect();
        objConexion().Ejecutar(QString::fromUtf8(kDatos));
        ASSERT_TRUE(objConexion().Errors().isEmpty());
        escribir(QStringLiteral("Comprobante.rpt"), kComprobante);
        escribir(QStringLiteral("Compras.rpt"), kCompras);
        escribir(QStringLiteral("Insumos.rpt"), kInsumos);
        reporte_.RutaReportes = carpeta_->path();
        reporte_.Destino = ClsReporte::DestinoArchivo;
        reporte_.AsignarPropiedad(QStringLiteral("PrintFileName"), guardado());
        reporte_.AsignarPropiedad(QStringLiteral("PrintFileType"), 7);
    }
    void escribir(const QString& nombre, const char* texto) {
        kvtest::WriteFile(carpeta_->path() + nombre, QByteArray(texto));
    }
    QString guardado() const { return carpeta_->tempDir() + QStringLiteral("impreso.rpt"); }
    // The bands printed by the last print.
    QStringList impreso() const {
        Textos t;
        rep::LeerReporteGuardado(guardado(), t);
        return t.lineas;
    }
    // The first item (the row's ID) of every detail band of the sales form.
    QStringList ids() const {
        QStringList r;
        for (const QString& l : impreso().mid(1)) r << l.section(QLatin1Char('|'), 0, 0);
        return r;
    }
    std::unique_ptr<kvtest::ProgramFolder> carpeta_;
    ClsReporte reporte_;
};

}  // namespace

// The request's formula list and a print's own formulas: a print's formula
// replaces the list's formula of the same name for that print only.
TEST_F(MotorComprobantes, PrintFormulasReplaceListFormulasOfTheSameName) {
    std::vector<LlamadaReporte> llamadas;
    reporte_.Formulas({QStringLiteral("NombreEmpresa = 'D'Angelo S.A.'"), QStringLiteral("Direccion = 'Calle 1  '"),
                       QStringLiteral("Localidad= 'Rosario'"), QStringLiteral("CodigoPostal= '2000'"),
                       QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"), QString()},
                      0);
    reporte_.Observador = [&](const LlamadaReporte& l) {
        llamadas.push_back(l);
        return false;
    };
    const QString sel = QStringLiteral("{AUX_MV_CPTE.ID} = 1");
    reporte_.Imprimir(
        QStringLiteral("Comprobante"), {}, sel, QString(), QStringLiteral("NombreEmpresa='D'Angelo S.A.'"),
        QStringLiteral("Localidad='Ingresos Brutos: 901-123'"),
        QStringLiteral("Direccion='Inicio de Actividades: 01/01/2000'"),
        QStringLiteral("Encabezado='Calle 1 (2000) Rosario'"), QStringLiteral("CodigoPostal='DUPLICADO'"));
    EXPECT_EQ(impreso().value(0), QStringLiteral("D'Angelo S.A.|Inicio de Actividades: 01/01/2000|Ingresos Brutos: "
                                                 "901-123|DUPLICADO|Calle 1 (2000) Rosario|IVA:Responsable Inscripto"));
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].formulasEnVigor, (QStringList{QStringLiteral("NombreEmpresa='D'Angelo S.A.'"),
                                                        QStringLiteral("Direccion='Inicio de Actividades: 01/01/2000'"),
                                                        QStringLiteral("Localidad='Ingresos Brutos: 901-123'"),
                                                        QStringLiteral("CodigoPostal='DUPLICADO'"),
                                                        QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"),
                                                        QStringLiteral("Encabezado='Calle 1 (2000) Rosario'")}));
    // The next print of the request has the list's formulas again.
    reporte_.Imprimir(QStringLiteral("Comprobante"), {}, sel, QString(), QString(), QString(), QString(),
                      QStringLiteral("Encabezado = 'ORIGINAL'"));
    EXPECT_EQ(impreso().value(0),
              QStringLiteral("D'Angelo S.A.|Calle 1  |Rosario|2000|ORIGINAL|IVA:Responsable Inscripto"));
    // The same print by name is the same call.
    reporte_.Imprimir({.reporte = QStringLiteral("Comprobante"),
                       .seleccion = sel,
                       .formulas = {QString(), QString(), QString(), QStringLiteral("Encabezado = 'ORIGINAL'")}});
    EXPECT_EQ(impreso().value(0),
              QStringLiteral("D'Angelo S.A.|Calle 1  |Rosario|2000|ORIGINAL|IVA:Responsable Inscripto"));
    ASSERT_EQ(llamadas.size(), 3u);
    EXPECT_EQ(llamadas[2].formulas, llamadas[1].formulas);
    EXPECT_EQ(llamadas[2].subreportes, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(llamadas[2].formulasEnVigor, llamadas[1].formulasEnVigor);
}

// Selection formulas on the print buffer and on the views: text compares
// without regard to case and trailing blanks, in SQL and in the conditions
// the engine evaluates itself; apostrophes in values never break a formula.
TEST_F(MotorComprobantes, SelectionComparesTextAsTheServer) {
    struct Caso {
        QString seleccion;
        QStringList ids;
    } casos[] = {
        {QStringLiteral(" {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000001A' AND "
                        "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'pc1|Ana'"),
         {"1", "2"}},
        {QStringLiteral(
             "{AUX_MV_CPTE.TC} = 'fc' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA   ' AND {AUX_MV_CPTE.TIPO} = '1'"),
         {"1", "2", "4"}},
        {QStringLiteral("UpperCase({AUX_MV_CPTE.USUARIO}) = 'pc1|luis '"), {"3"}},  // evaluated by the engine
        {QStringLiteral("{V_MV_CPTE.NOMBRE} = 'D'Angelo S.A.' AND {AUX_MV_CPTE.ID} <> 3"), {"1", "2"}},
        {QStringLiteral("{V_MV_CPTE.NOMBRE} = ") + ClsReporte::TextoFormula(QStringLiteral("d'angelo s.a.")) +
             QStringLiteral(" AND {AUX_MV_CPTE.ID} <> 3"),
         {"1", "2"}},
        {QStringLiteral("Trim({V_MV_CPTE.NOMBRE}) = 'D'Angelo S.A.' AND {AUX_MV_CPTE.ID} = 1"), {"1"}},
        {QStringLiteral("{V_MV_CPTE.NOMBRE} = 'D''Angelo S.A. ' AND {AUX_MV_CPTE.USUARIO} = 'PC1|LUIS'"), {"3"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.seleccion.toStdString());
        reporte_.Imprimir(QStringLiteral("Comprobante"), {QStringLiteral("+{Aux_Mv_Cpte.ID}")}, c.seleccion);
        EXPECT_EQ(ids(), c.ids);
    }
}

TEST(ReportLanguageApostrophes, AQuoteThatCannotEndATextIsPartOfIt) {
    struct Caso {
        const char* formula;
        const char* texto;  // the first text literal read
    } casos[] = {
        {"{C_MV_CPTE.CUENTA} = 'D'Angelo S.A.'", "D'Angelo S.A."},
        {"{C_MV_CPTE.CUENTA} = 'O'Brien' AND {C_MV_CPTE.TC} = 'FCC'", "O'Brien"},
        {"{C_MV_CPTE.CUENTA} = 'Pa' todos' OR {C_MV_CPTE.TC} = 'FCC'", "Pa' todos"},
        {"{C_MV_CPTE.CUENTA} = 'it''s'", "it's"},
        {"{C_MV_CPTE.CUENTA} = 'A'AND {C_MV_CPTE.TC} = 'FCC'", "A"},
        {"{C_MV_CPTE.CUENTA} = 'x' AND {C_MV_CPTE.TC} = 'y'", "x"},
        {"{C_MV_CPTE.CUENTA} = 'D'Angelo' ", "D'Angelo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formula);
        rep::NodoPtr n = rep::Analizar(QString::fromUtf8(c.formula), QStringLiteral("prueba"));
        while (n->clase == rep::Nodo::Binario && n->nombre != QLatin1String("=")) n = n->hijos[0];
        ASSERT_EQ(n->hijos[1]->clase, rep::Nodo::Literal);
        EXPECT_EQ(n->hijos[1]->valor.txt, QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(ClsReporte::TextoFormula(QStringLiteral("D'Angelo S.A.")), QStringLiteral("'D''Angelo S.A.'"));
    EXPECT_THROW(rep::Analizar(QStringLiteral("{C_MV_CPTE.CUENTA} = 'sin cerrar"), QStringLiteral("prueba")), VbError);
}

// Sort fields of a print: "+" ascending, "-" descending, after one another;
// blank entries are left out; a field outside the report's data is an error.
TEST_F(MotorComprobantes, SortFieldsOfAPrint) {
    struct Caso {
        QString reporte;
        QStringList orden;
        QStringList esperado;
    } casos[] = {
        {QStringLiteral("Comprobante"),
         {QStringLiteral("+{Aux_Mv_Cpte.ID}"), QString()},
         {"1", "2", "3", "4", "5", "6"}},
        {QStringLiteral("Comprobante"), {QStringLiteral("-{Aux_Mv_Cpte.ID}")}, {"6", "5", "4", "3", "2", "1"}},
        {QStringLiteral("Comprobante"),
         {QStringLiteral("+{AUX_MV_CPTE.USUARIO}"), QStringLiteral(" -{aux_mv_cpte.id} ")},
         {"6", "5", "4", "2", "1", "3"}},
        {QStringLiteral("Insumos"), {QStringLiteral("+{V_Mv_CpteInsumos.Id}")}, {"A2", "A3", "A1"}},
        {QStringLiteral("Insumos"), {QStringLiteral("-{V_Mv_CpteInsumos.Id}")}, {"A1", "A3", "A2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.orden.join(QLatin1Char(',')).toStdString());
        reporte_.Imprimir(c.reporte, c.orden);
        QStringList primeros;
        for (const QString& l : impreso()) primeros << l.section(QLatin1Char('|'), 0, 0);
        if (c.reporte == QLatin1String("Comprobante")) primeros.removeFirst();  // the report header
        EXPECT_EQ(primeros, c.esperado);
    }
    try {
        reporte_.Imprimir(QStringLiteral("Insumos"), {QStringLiteral("+{Aux_Mv_Cpte.ID}")});
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("{AUX_MV_CPTE.ID} no pertenece a los datos")))
            << e.description().toStdString();
    }
}

// Subreports named in a print receive its formulas and the parts of its
// selection on their own data, besides their own selection and links; the
// subreports not named keep their own; a name the report lacks is an error.
TEST_F(MotorComprobantes, SubreportsNamedInAPrint) {
    const QString sel = QStringLiteral(
        "{C_MV_CPTE.IDCOMPROBANTE} = '000200000001A' AND {C_MV_CPTE.TC} = 'FCC' AND {C_MV_CPTE.CUENTA} = 'D'Angelo "
        "S.A.'");
    reporte_.Imprimir(QStringLiteral("Compras"), {}, sel, QString(), QStringLiteral("Empresa = 'Kestrova'"), QString(),
                      QString(), QString(), QString(), QStringLiteral("rp_cpteser"), QString(),
                      QStringLiteral("RP_CpteObs"));
    EXPECT_EQ(impreso(), (QStringList{QStringLiteral("000200000001A|D'ANGELO S.A.|Kestrova"),
                                      QStringLiteral("SER|000200000001A|FCC|Kestrova"),
                                      QStringLiteral("OBS|Entregar por la tarde"),
                                      QStringLiteral("NOTA|000200000001A|FCC|sin empresa"),
                                      QStringLiteral("NOTA|000200000002A|FCC|sin empresa"),
                                      QStringLiteral("NOTA|000200000001A|NCC|sin empresa")}));
    for (const char* nombre : {"OPGSR", "opSub"}) {
        try {
            reporte_.Imprimir(QStringLiteral("Compras"), {}, sel, QString(), QString(), QString(), QString(), QString(),
                              QString(), QString::fromLatin1(nombre));
            ADD_FAILURE() << "no error for " << nombre;
        } catch (const VbError& e) {
            EXPECT_EQ(e.description(),
                      QStringLiteral("El reporte Compras.rpt no tiene el subreporte '%1'").arg(QLatin1String(nombre)));
        }
    }
}

// A rich-text fragment of the print buffer prints as its text.
TEST_F(MotorComprobantes, RichTextFragmentPrintsAsText) {
    reporte_.Imprimir(QStringLiteral("Comprobante"), {}, QStringLiteral("{AUX_MV_CPTE.ID} = 2"));
    EXPECT_TRUE(impreso().value(1).contains(QStringLiteral("|Cambio de aceite\nRevisar frenos|")))
        << impreso().value(1).toStdString();
}

TEST(TextoRtf, PlainTextOfRichTexts) {
    struct Caso {
        const char* rtf;
        const char* texto;
    } casos[] = {
        {"{\\rtf1\\ansi\\deff0 Cambio de aceite\r\n Revisar frenos", "Cambio de aceite\nRevisar frenos"},
        {"{\\rtf1\\ansi\\deff0 Service completo\r\n {\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
         "Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1\\pard\\lang11274"
         "\\f0\\fs17 Cambiar correa\\par Revisar bomba de agua y cami\\'f3n\\par\r\n}\r\n",
         "Service completo\nCambiar correa\nRevisar bomba de agua y camión"},
        {"{\\rtf1\\ansi Pe\\u241?a\\tab {\\b 12\\}} \\{x\\\\}", "Peña\t12} {x\\"},
        {"{\\rtf1 \\uc0\\u8364 100 \\emdash  fin}", "€100 — fin"},
        {"{\\rtf1 {\\*\\unknown oculto} visible\\line otra}", "visible\notra"},
        {"{\\rtf1\\ansi\\deff0 ", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rtf);
        const QString rtf = QString::fromUtf8(c.rtf);
        EXPECT_TRUE(rep::EsTextoRtf(rtf));
        EXPECT_EQ(rep::TextoDeRtf(rtf), QString::fromUtf8(c.texto));
    }
    EXPECT_FALSE(rep::EsTextoRtf(QStringLiteral("Cambio {de} aceite")));
    EXPECT_TRUE(rep::EsTextoRtf(QStringLiteral("  {\\rtf1 x}")));
}

namespace {

QByteArray codificada(const QImage& img, const char* formato) {
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato);
    return b;
}

// A QR-like pattern: black and white modules, 4 pixels each.
QImage patronQr() {
    QImage img(84, 84, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if ((x * 7 + y * 3) % 5 < 2 || (x < 7 && y < 7))
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) img.setPixel(x * 4 + dx, y * 4 + dy, qRgb(0, 0, 0));
    return img;
}

QStringList correr(const QString& programa, const QStringList& args, const QString& carpeta = QString()) {
    QProcess p;
    if (!carpeta.isEmpty()) p.setWorkingDirectory(carpeta);
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// Pictures from binary fields (the QR code and the logos of the print
// buffer): printed in their box by the element's alignment, kept by a saved
// report; an empty field or bytes that are no picture print nothing.
TEST_F(MotorComprobantes, PicturesFromBinaryFields) {
    const QImage qr = patronQr();
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(qRgb(255, 0, 0));
    QSqlQuery q(objConexion().Db());
    ASSERT_TRUE(
        q.prepare(QStringLiteral("INSERT INTO Aux_MV_CpteQR (Usuario, TC, IdComprobante, muestra_logo, QR_AFIP, "
                                 "LOGO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?)")));
    auto fila = [&](const char* id, const char* muestra, const QVariant& qrBytes, const QVariant& logoBytes) {
        q.addBindValue(QStringLiteral("PC1|ANA"));
        q.addBindValue(QStringLiteral("FC"));
        q.addBindValue(QString::fromLatin1(id));
        q.addBindValue(QString::fromLatin1(muestra));
        q.addBindValue(qrBytes);
        q.addBindValue(logoBytes);
        ASSERT_TRUE(q.exec());
    };
    fila("000100000001A", "CE", codificada(qr, "PNG"), codificada(logo, "JPG"));
    fila("000100000002A", "NO", QVariant(QMetaType(QMetaType::QByteArray)), QByteArray("no es una imagen"));
    fila("000100000003A", "CE", QByteArray(), QByteArray("tampoco"));
    escribir(QStringLiteral("Imagenes.rpt"), R"(
[Reporte]
Margenes = 10 10 10 10
[Datos]
Origen = AUX_MV_CPTEQR
Orden = {AUX_MV_CPTEQR.IDCOMPROBANTE}
[Detalle]
Alto = 45
Imagen   0 0 40 40 | {AUX_MV_CPTEQR.QR_AFIP}
Imagen  50 0 60 20 | {Aux_MV_CpteQR.LOGO_EMPRESA} | centro suprimir="{AUX_MV_CPTEQR.MUESTRA_LOGO} = 'NO'"
Campo  120 0 30  5 | {AUX_MV_CPTEQR.IDCOMPROBANTE}
)");
    const QString pdf = carpeta_->tempDir() + QStringLiteral("imagenes.pdf");
    reporte_.Imprimir(QStringLiteral("Imagenes"));  // a saved report first
    ExportarReporte(guardado(), pdf, 31);           // then its PDF, without the database
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(kvtest::PdfText(pdf).contains(QStringLiteral("000100000003A")));
    // Two pictures: the QR code and the logo of the first row.
    const QString dir = carpeta_->tempDir() + QStringLiteral("img/");
    QDir().mkpath(dir);
    correr(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir + QStringLiteral("i")});
    const QStringList extraidas = QDir(dir).entryList({QStringLiteral("i-*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(extraidas.size(), 2) << extraidas.join(QLatin1Char(' ')).toStdString();
    bool qrIgual = false;
    for (const QString& f : extraidas) {
        QImage x(dir + f);
        if (x.size() == qr.size()) qrIgual = x.convertToFormat(QImage::Format_RGB32) == qr;
    }
    EXPECT_TRUE(qrIgual) << "the QR code reaches the page as it was stored";
    // The logo is centred in its box: 40 x 20 mm in a box 60 mm wide at 50 mm
    // from the margin (10 mm), so from 70 to 110 mm.
    correr(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, dir + QStringLiteral("pagina")});
    const QStringList paginas = QDir(dir).entryList({QStringLiteral("pagina*.png")}, QDir::Files);
    ASSERT_EQ(paginas.size(), 1);
    QImage pagina(dir + paginas[0]);
    int izq = pagina.width(), der = -1;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            QRgb c = pagina.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) {
                izq = std::min(izq, x);
                der = std::max(der, x);
            }
        }
    const double mm = 72 / 25.4;
    EXPECT_NEAR(izq / mm, 70, 1.5);
    EXPECT_NEAR(der / mm, 110, 1.5);
}

// A request left midway (an error, and the caller's Abort) leaves nothing
// for the next one: formula list, settings and copies go; destination,
// printer and print properties stay. Within a request the driver keeps its
// state, so the caller's Retry repeats the failed print as it was.
TEST_F(MotorComprobantes, RequestsStartFromACleanDriver) {
    const QString sel = QStringLiteral("{AUX_MV_CPTE.ID} = 1");
    {
        PedidoImpresion pedido(reporte_);
        reporte_.Formulas({QStringLiteral("NombreEmpresa = 'Kestrova'")}, 0);
        reporte_.AjustePrevio(true);
        reporte_.AjusteSiNoB(true);
        reporte_.Copias = 3;
        reporte_.NombreImpresora = QStringLiteral("Facturas|LPT1");
        EXPECT_THROW(reporte_.Imprimir(QStringLiteral("NoExiste"), {}, sel), VbError);
        reporte_.Imprimir(QStringLiteral("Comprobante"), {}, sel);  // Retry: the same formulas
        EXPECT_EQ(impreso().value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("Kestrova"));
        EXPECT_THROW(reporte_.Imprimir(QStringLiteral("NoExiste"), {}, sel), VbError);  // then Abort
    }
    EXPECT_TRUE(reporte_.FormulasDelPedido().isEmpty());
    EXPECT_FALSE(reporte_.VistaModal());
    EXPECT_FALSE(reporte_.VistaMaximizada());
    EXPECT_EQ(reporte_.Copias, 1);
    EXPECT_EQ(reporte_.Destino, ClsReporte::DestinoArchivo);
    EXPECT_EQ(reporte_.NombreImpresora, QStringLiteral("Facturas|LPT1"));
    // The accounting entries print without a formula list of their own.
    reporte_.Imprimir(QStringLiteral("Comprobante"), {}, sel);
    EXPECT_EQ(impreso().value(0).section(QLatin1Char('|'), 0, 0), QString());
    // AjustePosterior ends a request too.
    reporte_.Formulas({QStringLiteral("NombreEmpresa = 'Kestrova'")}, 0);
    reporte_.AjustePrevio(true);
    reporte_.AjustePosterior(10);
    EXPECT_TRUE(reporte_.FormulasDelPedido().isEmpty());
    EXPECT_FALSE(reporte_.VistaModal());
    EXPECT_EQ(reporte_.EsperaDatos(), 10);
}

// The observer sees a request's calls with the state each print meets; a
// print it takes prints nothing.
TEST_F(MotorComprobantes, ObserverRecordsARequest) {
    QStringList vistas;
    LlamadaReporte impresion;
    reporte_.Observador = [&](const LlamadaReporte& l) {
        static const char* nombres[] = {"Formulas", "Imprimir", "AjustePrevio", "AjustePosterior"};
        vistas << QStringLiteral("%1 %2").arg(QLatin1String(nombres[l.tipo])).arg(l.numero);
        if (l.tipo == LlamadaReporte::Imprimir) impresion = l;
        return true;
    };
    QFile::remove(guardado());
    reporte_.Formulas({QStringLiteral("Localidad= 'Rosario'"), QString()}, 0);
    reporte_.Destino = ClsReporte::DestinoImpresora;
    reporte_.DriverImpresora = QStringLiteral("Epson");
    reporte_.NombreImpresora = QStringLiteral("Epson");
    reporte_.PuertoImpresora = QStringLiteral("LPT1");
    reporte_.AjustePrevio(true);
    reporte_.Imprimir(QStringLiteral("C:\\Reportes\\FC-A.rpt"), {QStringLiteral("+{Aux_Mv_Cpte.ID}")},
                      QStringLiteral("{V_MV_CPTE.TC} = 'FC  '"), QStringLiteral("DSN=DEMO"),
                      QStringLiteral("Localidad='Ingresos Brutos: 1'"), QString(), QString(), QString(), QString(),
                      QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs"));
    reporte_.AjustePosterior(30);
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("Formulas 0"), QStringLiteral("AjustePrevio 1"),
                                   QStringLiteral("Imprimir 0"), QStringLiteral("AjustePosterior 30")}));
    EXPECT_EQ(impresion.reporte, QStringLiteral("C:\\Reportes\\FC-A.rpt"));
    EXPECT_EQ(impresion.camposOrden, QStringList{QStringLiteral("+{Aux_Mv_Cpte.ID}")});
    EXPECT_EQ(impresion.seleccion, QStringLiteral("{V_MV_CPTE.TC} = 'FC  '"));
    EXPECT_EQ(impresion.conexion, QStringLiteral("DSN=DEMO"));
    EXPECT_EQ(impresion.formulas.size(), 5);
    EXPECT_EQ(impresion.subreportes,
              (QStringList{QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")}));
    EXPECT_EQ(impresion.formulasEnVigor, QStringList{QStringLiteral("Localidad='Ingresos Brutos: 1'")});
    EXPECT_EQ(impresion.destino, ClsReporte::DestinoImpresora);
    EXPECT_EQ(impresion.impresora + impresion.driver + impresion.puerto, QStringLiteral("EpsonEpsonLPT1"));
    EXPECT_FALSE(QFile::exists(guardado()));
}
