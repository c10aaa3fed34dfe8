/*
 * A report form filtered by date and supplier ranges. Four text fields hold the ranges, two radio
 * buttons choose a detailed or summary layout, and a toolbar sends the report to the screen, the
 * printer or a temporary file. Toolbar clicks and field events run through RunStep with the
 * handler from reportador. ImprimirReporte reads the fields by data-field name, builds the
 * selection formula, resolves the form through NombreReporte, prints, and passes a file export to
 * gEnviarArchivo. An event filter on the fields records the active field, which ConsultarCampo
 * uses to pick its lookup.
 */
#include "rp_quevandil.h"

#include "lookup/lib_clscons3.h"
#include "lookup/qconsulta.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/widgets/controles.h"
#include "report_window/exportar.h"
#include "report_window/nombre_reporte.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"
#include "startup/skin.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <optional>

namespace kv {

namespace {
// tag picks the lookup ConsultarCampo opens; dataField is the name ImprimirReporte finds the field
// by; maxLength caps the text.
struct Campo {
    const char* tag;
    const char* dataField;
    int maxLength;
};
// The order fixes the indices: 0 and 1 are the date range, 2 and 3 the supplier range, as rango
// and the tab order use them.
const Campo kCampos[4] = {
    {"FECHA", "FECHA_DESDE", 10},
    {"FECHA", "FECHA_Hasta", 10},
    {"VT_PROVEEDORES", "PROVEEDOR_DESDE", 15},
    {"VT_PROVEEDORES", "PROVEEDOR_HASTA", 15},
};
}  // namespace

Rp_Quevandil::Rp_Quevandil(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Rp_Quevandil"));
    setWindowTitle(QStringLiteral("Control de Quevandil por Proveedor"));
    tbar_ = new TBarRep(this);
    connect(tbar_, &TBarRep::ButtonClick, this, [this](const QString& key) {
        RunStep([&] { TBarRep1_ButtonClick(key); }, reportador(QStringLiteral("TBarRep1_ButtonClick")));
    });

    for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtfields_%1").arg(i));
        t->setMaxLength(kCampos[i].maxLength);
        SetDatosCampo(t, QString::fromLatin1(kCampos[i].dataField), QString::fromLatin1(kCampos[i].tag));
        // The filter routes each field's focus, mouse and key events to eventFilter.
        t->installEventFilter(this);
        txtfields_.push_back(t);
    }
    auto rango = [&](const QString& titulo, int a, int b, const QString& tagEtiqueta) {
        auto* g = new QGroupBox(titulo, this);
        auto* grid = new QGridLayout(g);
        auto* l1 = new QLabel(QStringLiteral("Desde"), g);
        auto* l2 = new QLabel(QStringLiteral("Hasta"), g);
        l1->setProperty("tag", tagEtiqueta);
        l1->setBuddy(txtfields_[a]);
        l2->setBuddy(txtfields_[b]);
        grid->addWidget(l1, 0, 0);
        grid->addWidget(txtfields_[a], 0, 1);
        grid->addWidget(l2, 1, 0);
        grid->addWidget(txtfields_[b], 1, 1);
        return g;
    };
    QGroupBox* fecha = rango(QStringLiteral("Fecha"), 0, 1, QString());
    fecha->setObjectName(QStringLiteral("FrmParam_1"));
    QGroupBox* prov = rango(QStringLiteral("Proveedor "), 2, 3, QStringLiteral("vt_proveedores"));
    prov->setObjectName(QStringLiteral("FrmParam_2"));

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Reporte"), this);
    tipo->setObjectName(QStringLiteral("Frame1"));
    auto* tl = new QVBoxLayout(tipo);
    opt_[0] = new QRadioButton(QStringLiteral("Detallado"), tipo);
    opt_[1] = new QRadioButton(QStringLiteral("Resumido"), tipo);
    for (int i = 0; i < 2; ++i) {
        opt_[i]->setObjectName(QStringLiteral("OptTipoRep_%1").arg(i));
        // Both buttons carry the same report name, so the same form is resolved for either; the
        // choice reaches the report only through the Resumido formula.
        opt_[i]->setProperty("tag", QStringLiteral("Out_Quevandil"));
        tl->addWidget(opt_[i]);
    }
    opt_[0]->setChecked(true);
    tl->addStretch();

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(fecha);
    izquierda->addWidget(prov);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addLayout(izquierda, 2);
    cuerpo->addWidget(tipo, 1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tbar_);
    auto* margen = new QVBoxLayout;
    margen->setContentsMargins(8, 8, 8, 8);
    margen->addLayout(cuerpo);
    lay->addLayout(margen);

    setTabOrder(txtfields_[0], txtfields_[1]);
    setTabOrder(txtfields_[1], txtfields_[2]);
    setTabOrder(txtfields_[2], txtfields_[3]);
    resize(560, 260);
}

void Rp_Quevandil::Form_Load() {
    QString cadena;
    auto reporter = [](const VbError& e) { return objUtilidades().MostrarError(e, QStringLiteral("Form_Load")); };
    RunSteps({
                 [&] { tbar_->SetBotonConsultar(false); },
                 [&] { IniciarConexion(false, QString(), cadena, 3); },
                 [&] { AplicarSkin(this); },
                 [&] { objUtilidades().PrepararFormulario(this, 0); },
                 [&] { AplicarIconoYEstilo(this); },
                 [&] { objUtilidades().AbrirFormulario(this, QString()); },
             },
             reporter);
}

void Rp_Quevandil::Form_Unload() {
    // Set first, so a close event arriving during the unload steps does not run the unload again.
    cerrando_ = true;
    IgnoreErrors({
        [&] { objUtilidades().CerrarFormulario(this, QString()); },
        [&] { hide(); },
        [&] { ui::EndProgram(0); },
    });
}

void Rp_Quevandil::closeEvent(QCloseEvent* e) {
    // Closing the window goes through the same unload path, at most once.
    if (!cerrando_) Form_Unload();
    e->accept();
}

ErrorReporter Rp_Quevandil::reportador(const QString& rutina) {
    // A handler is one step: Retry repeats it, Cancel leaves it (there is no
    // next step to go on with). A missing printer is told in plain words.
    return [rutina](const VbError& e) {
        if (EsErrorImpresora(e))
            return ui::MsgBox(
                Trim(e.description()) +
                    QStringLiteral("\r\n\nPulse Reintentar para imprimir de nuevo, o Cancelar para no imprimir."),
                ui::vbRetryCancel | ui::vbExclamation, QStringLiteral("Aviso al Operador"));
        return ManejaError(e, ui::vbRetryCancel | ui::vbCritical, rutina);
    };
}

QString gArchivoExportado;
std::function<QString(const QString& archivo, const QString& asunto)> gEnviarArchivo;

void Rp_Quevandil::TBarRep1_ButtonClick(const QString& keyDada) {
    const QString key = keyDada.toUpper();
    ClsReporte& rep = objReporte();
    if (key == QLatin1String("MENSAJE")) {
        rep.Destino = ClsReporte::DestinoArchivo;
        // The temporary path is kept in a global so the sending step and its cleanup can find the
        // export.
        gArchivoExportado = ObtenerArchivoTemporal(QString(), QStringLiteral(".RPT"));
        rep.AsignarPropiedad(QStringLiteral("PrintFileName"), gArchivoExportado);
        rep.AsignarPropiedad(QStringLiteral("PrintFileType"), int16_t(7));
        ImprimirReporte();
    } else if (key == QLatin1String("PANTALLA")) {
        rep.Destino = ClsReporte::DestinoPantalla;
        ImprimirReporte();
    } else if (key == QLatin1String("IMPRESORA")) {
        rep.Destino = ClsReporte::DestinoImpresora;
        ImprimirReporte();
    } else if (key == QLatin1String("CERRAR")) {
        Form_Unload();
    } else if (key == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    }
}

void Rp_Quevandil::ImprimirReporte() {
    ClsReporte& rep = objReporte();
    // The run's reads wait for a database locked by another program once in
    // all (the command time-out), then the run ends with the reason; the
    // sending window afterwards is no part of it.
    std::optional<ClsConexion::EsperaCompartida> espera;
    // The wait ends on reset below, or when the optional is destroyed on an early return or a
    // thrown error.
    espera.emplace(objConexion());
    auto texto = [this](const char* campo) {
        int i = objControles().IndiceControl(QString::fromLatin1(campo), txtfields_);
        // A field missing from the list raises a subscript error naming it, which the click's
        // reportador then shows.
        if (i < 0)
            throw VbError(kErrSubscript, QStringLiteral("No existe el campo %1").arg(QString::fromLatin1(campo)));
        return Trim(txtfields_[i]->text());
    };
    const QString vista = QStringLiteral("V_MV_STOCK");
    std::vector<FiltroReporte> filtros(2);
    filtros[0].Campo = QStringLiteral("{") + vista + QStringLiteral(".FECHA") + QStringLiteral("}");
    filtros[0].Desde = texto("FECHA_DESDE");
    filtros[0].Hasta = texto("FECHA_HASTA");
    filtros[0].Tipo = 7;
    filtros[1].Campo = QStringLiteral("{V_MA_ARTICULOS.CUENTAPROVEEDOR}");
    filtros[1].Desde = texto("PROVEEDOR_DESDE");
    filtros[1].Hasta = texto("PROVEEDOR_HASTA");
    filtros[1].Tipo = 129;

    QString seleccion, mensaje;
    rep.ArmarFormulaSeleccion(filtros, seleccion, mensaje);
    // A non-blank message from the formula builder stops the run before anything prints.
    if (!Trim(mensaje).isEmpty()) {
        ui::MsgBox(mensaje, ui::vbCritical | ui::vbOKOnly, QStringLiteral("Aviso al Operador"));
        return;
    }
    // With suppliers 100 to 200 the text ends "Proveedores: 100 al 200'", with the date fields'
    // text before it as typed.
    const QString parametros = QStringLiteral("Parametros = 'Fechas: Desde ") + texto("FECHA_DESDE") +
                               QStringLiteral(" al ") + texto("FECHA_HASTA") + QStringLiteral(", Proveedores: ") +
                               texto("PROVEEDOR_DESDE") + QStringLiteral(" al ") + texto("PROVEEDOR_HASTA") +
                               QStringLiteral("'");
    rep.Formulas(QStringList{QString(), QString()}, 5);
    rep.AjusteSiNoA(true);
    rep.AjusteSiNoB(true);
    QString nombre;
    // The first checked button gives the name; opt_[0] is checked from construction.
    for (QRadioButton* o : opt_)
        if (o->isChecked()) {
            nombre = o->property("tag").toString();
            break;
        }
    const QString archivo = NombreReporte(nombre, QString(), nullptr, QString());
    // A missing form has been told by the resolution: nothing to print.
    if (archivo.trimmed().isEmpty() || rep.ResolverArchivo(archivo).isEmpty()) return;
    const QString resumido =
        QStringLiteral("Resumido = ") + (opt_[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    const QString empresa = QStringLiteral("empresa = '") + Cfg(QStringLiteral("NOMBRE")) + QStringLiteral("'");
    rep.Imprimir(archivo, QStringList{QString()}, seleccion, gConexionReporte, parametros, resumido, empresa);
    espera.reset();
    // The export goes on to the sending window, the window's title as subject;
    // when it is done with them, the temporary files made for it go.
    if (rep.Destino == ClsReporte::DestinoArchivo && gEnviarArchivo) {
        QString adjunto;
        // adjunto is captured by reference, so the guard also removes the file the sender returns,
        // and it runs even when the sender throws.
        const auto quitar = qScopeGuard([&] {
            for (const QString& f : {gArchivoExportado, adjunto})
                if (!f.isEmpty()) QFile::remove(f);
        });
        adjunto = gEnviarArchivo(gArchivoExportado, windowTitle());
    }
    rep.AjusteNumerico(30);
}

void Rp_Quevandil::ConsultarCampo() {
    // indice_ comes from the last focus or mouse press; outside the list nothing happens.
    if (indice_ < 0 || indice_ >= txtfields_.size()) return;
    QLineEdit* campo = txtfields_[indice_];
    const QString tag = Trim(Tag(campo));
    if (tag.isEmpty()) return;
    auto es = [&](const char* t) { return IgualSinMayusculas(tag, t); };
    auto buscar = [&](const QString& tabla, const QString& devuelto) {
        Lib_ClsCons3& c = objConsulta();
        c.CampoDevuelto = devuelto;
        Coleccion ninguna;
        QString clave, busqueda, where, opcional;
        bool arbol = false;
        c.ConsultaSearch(tabla, ninguna, clave, busqueda, where, opcional, arbol);
        const QString valor = ValorTexto(c.ValorDevuelto);
        if (!valor.isEmpty()) campo->setText(valor);
    };
    // Table lookups keep the old text when nothing is chosen; the generic branch below always
    // writes the trimmed code, even when it is empty.
    if (es("VT_CLIENTES")) {
        buscar(QStringLiteral("VT_CLIENTES"), QStringLiteral("CODIGO"));
    } else if (es("VT_PROVEEDORES")) {
        buscar(QStringLiteral("VT_PROVEEDORES"), QStringLiteral("CODIGO"));
    } else if (es("FECHA")) {
        QString fecha = campo->text();
        objUtilidades().SeleccionarFecha(fecha, this);
        if (!fecha.isEmpty()) campo->setText(fecha);
    } else if (es("V_MA_ARTICULOS")) {
        buscar(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"));
    } else {
        QString tabla = tag, descripcion, codigo, tercera;
        QConsulta(tabla, descripcion, codigo, tercera, false, QString());
        int status = 0;
        objConexion().Consultar(tabla, status, codigo, codigo, tercera, descripcion);
        campo->setText(Trim(codigo));
    }
    // The lookup ends as if Enter had been pressed in the field, so the key handling and toolbar
    // see code 13.
    txtfields_KeyDown(indice_, 13);
}

void Rp_Quevandil::txtfields_GotFocus(int index) {
    txtfields_[index]->setStyleSheet(QStringLiteral("background-color: #00FFFF;"));
    indice_ = index;
    // All four fields have a tag, so each of them enables the query button when it gets focus.
    tbar_->SetBotonConsultar(!Trim(Tag(txtfields_[index])).isEmpty());
}

void Rp_Quevandil::txtfields_LostFocus(int index) {
    txtfields_[index]->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
}

void Rp_Quevandil::txtfields_KeyDown(int index, int keyCode) {
    objControles().ProcesarTecla(keyCode, txtfields_[index]);
    tbar_->TeclaPulsada(keyCode);
}

void Rp_Quevandil::txtfields_KeyPress(int index, int& keyAscii) {
    objControles().FiltrarTecla(txtfields_[index], keyAscii);
}

void Rp_Quevandil::txtfields_MouseDown(int index, int button) {
    indice_ = index;
    // 2 is the right button, as manejarEventoCampo maps it.
    if (button == 2) ConsultarCampo();
}

bool Rp_Quevandil::eventFilter(QObject* o, QEvent* e) {
    int index = txtfields_.indexOf(qobject_cast<QLineEdit*>(o));
    if (index < 0) return QWidget::eventFilter(o, e);
    bool consumido = false;
    const bool hecho =
        RunStep([&] { consumido = manejarEventoCampo(index, e); }, reportador(QStringLiteral("txtfields")));
    // A failed handler also swallows the event, so the field never acts on it.
    if (consumido || !hecho) return true;
    return QWidget::eventFilter(o, e);
}

bool Rp_Quevandil::manejarEventoCampo(int index, QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusIn: txtfields_GotFocus(index); break;
    case QEvent::FocusOut: txtfields_LostFocus(index); break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            txtfields_MouseDown(index, 2);
            return true;  // no context menu
        }
        txtfields_MouseDown(index, 1);
        break;
    }
    case QEvent::ContextMenu: return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        int code = ke->key();
        // Return and Enter both become 13 and are consumed, so the line edit never gets them.
        if (code == Qt::Key_Return || code == Qt::Key_Enter) code = 13;
        txtfields_KeyDown(index, code);
        if (code == 13) return true;
        if (!ke->text().isEmpty()) {
            // The first character's code goes to FiltrarTecla; a result of 0 rejects the key, and
            // the event is consumed so the character is not typed.
            int ascii = ke->text().at(0).unicode();
            txtfields_KeyPress(index, ascii);
            if (ascii == 0) return true;
        }
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace kv
