/*
 * Shows a modal grid lookup: a table model that holds the rows as text, and a dialog that runs the
 * statement in sql, lays one editable search box over each column and returns the operator's
 * choice. Form_Load runs on the first show and again after each search or reset. It takes the
 * table name from the statement, calls leerConsulta to rebuild columns, boxes and rows, then
 * reapplies the last sort and the saved column widths and sizes the window. eventFilter turns keys
 * on the list and on the boxes into numeric codes for ListView1_KeyDown and CmbSearch_KeyDown.
 * CmdAceptar_Click fills Valores, Cantidades and ValorDevuelto, either from one selected row or
 * from the checked rows.
 */
#include "lib_frmcons3.h"

#include "anchos.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/lanzador.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>

namespace kv {

// ---------------------------------------------------------------- model

QVariant ModeloConsulta::data(const QModelIndex& i, int role) const {
    // Rows past the end and invalid indexes give an empty variant, so the view draws nothing for
    // them.
    if (!i.isValid() || i.row() >= filas_.size()) return {};
    const Fila& f = filas_[i.row()];
    switch (role) {
    // value() returns an empty string for a column the row has no cell for, so short rows show
    // blanks instead of failing.
    case Qt::DisplayRole: return f.celdas.value(i.column());
    case Qt::CheckStateRole:
        // Only column 0 carries a check box, and only while SetCheckBoxes(true) is in force.
        if (checks_ && i.column() == 0) return f.marcada ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // A colour of -1 (what Color() gives for a null or invalid value) means the row keeps the
        // default look.
        if (f.color >= 0) {
            qint64 c = f.color;  // the family's colour numbers: blue, green, red from high to low
            // Worked example: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives QColor(0, 0,
            // 255), because the lowest byte becomes red and the highest becomes blue.
            return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
        return {};
    case Qt::FontRole:
        // Rows that get a colour are also drawn bold, so the same test decides both roles.
        if (f.color >= 0) {
            QFont b;
            b.setBold(true);
            return b;
        }
        return {};
    default: return {};
    }
}

bool ModeloConsulta::setData(const QModelIndex& i, const QVariant& v, int role) {
    // Only the check box of column 0 can be set, and only in check-box mode; every other edit is
    // refused.
    if (role != Qt::CheckStateRole || !checks_ || i.column() != 0) return false;
    // Qt::Checked compares as 2, so any other state value (unchecked or partial) clears the mark.
    SetMarcada(i.row(), v.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& i) const {
    // No cell is editable; the search boxes are the only place where text is typed.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checks_ && i.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloConsulta::headerData(int s, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return cabeceras_.value(s);
    // Vertical headers number rows from 1, although the constructor hides the vertical header.
    if (o == Qt::Vertical && role == Qt::DisplayRole) return s + 1;
    return {};
}

// Setting the headers also drops every row, so Filas must follow with rows of the new width.
void ModeloConsulta::Columnas(const QStringList& cabeceras) {
    beginResetModel();
    cabeceras_ = cabeceras;
    filas_.clear();
    endResetModel();
}

void ModeloConsulta::Filas(QVector<Fila>&& filas) {
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

void ModeloConsulta::Vaciar() {
    beginResetModel();
    filas_.clear();
    endResetModel();
}

void ModeloConsulta::SetCheckBoxes(bool on) {
    beginResetModel();
    checks_ = on;
    endResetModel();
}

// A column outside the headers is ignored, so a stale columnaOrden_ after a reload with fewer
// columns does nothing.
void ModeloConsulta::Ordenar(int columna, Qt::SortOrder orden) {
    if (columna < 0 || columna >= cabeceras_.size()) return;
    emit layoutAboutToBeChanged();
    // The sort is stable and compares cell text without case, so rows with equal keys keep their
    // query order, and "10" sorts before "9".
    std::stable_sort(filas_.begin(), filas_.end(), [&](const Fila& a, const Fila& b) {
        int c = QString::compare(a.celdas.value(columna), b.celdas.value(columna), Qt::CaseInsensitive);
        return orden == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

// Writing past the last cell grows the row first, so a cell can be set even when the row was
// loaded shorter.
void ModeloConsulta::SetCelda(int r, int c, const QString& t) {
    if (r < 0 || r >= filas_.size()) return;
    if (filas_[r].celdas.size() <= c) filas_[r].celdas.resize(c + 1);
    filas_[r].celdas[c] = t;
    emit dataChanged(index(r, c), index(r, c));
}

void ModeloConsulta::SetMarcada(int r, bool on) {
    if (r < 0 || r >= filas_.size()) return;
    filas_[r].marcada = on;
    emit dataChanged(index(r, 0), index(r, 0));
}

// ---------------------------------------------------------------- window

namespace {
// Header name of the quantity column; both quantity keys and CmdAceptar_Click find that column by
// this title.
const QString kCantidad = QStringLiteral("**Cantidad**");
// Pixel height of each search box; the list is placed just below this height inside picFields_.
constexpr int kAltoCaja = 24;

bool Contiene(const QString& texto, const QString& palabra) { return texto.contains(palabra, Qt::CaseInsensitive); }

// Numeric fields (money and numeric types) start from 12 characters.
bool EsNumerico(const QString& declarado, const QSqlField& f) {
    // Only the declared SQL type is looked at first; the driver's type is used only when nothing
    // was declared.
    const QString d = declarado.toUpper();
    if (d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")) ||
        d.contains(QLatin1String("MONEY")))
        return true;
    // Example: an undeclared column that the driver reports as a double counts as numeric, while
    // an undeclared integer does not.
    return declarado.isEmpty() && f.metaType().id() == QMetaType::Double;
}

// The defined size of a field: the engine's, else the size in its declared
// type ("VARCHAR(100)"), else a size by its kind.
int TamanoDefinido(const QString& declarado, const QSqlField& f) {
    // The driver's own length wins whenever it is positive.
    if (f.length() > 0) return f.length();
    int a = declarado.indexOf(QLatin1Char('(')), b = declarado.indexOf(QLatin1Char(')'));
    // '(' must not be the first character and must come before ')'. "DECIMAL(12,2)" keeps the part
    // before the comma, 12, and "VARCHAR(100)" gives 100.
    if (a > 0 && b > a) {
        bool ok = false;
        int n = declarado.mid(a + 1, b - a - 1).section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
        if (ok && n > 0) return n;
    }
    const QString d = declarado.toUpper();
    // Text types are checked before the integer ones, so a declared "TEXT" gives 255 even if the
    // driver reports nothing.
    if (d.contains(QLatin1String("TEXT"))) return 255;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) return 19;
    if (d.contains(QLatin1String("BIT"))) return 2;
    if (d.contains(QLatin1String("INT"))) return 10;
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return 10;
    case QMetaType::Double: return 12;
    case QMetaType::Bool: return 2;
    case QMetaType::QDate: return 10;
    case QMetaType::QDateTime: return 19;
    default: return 50;
    }
}

// Declared types of the columns of a table on the embedded engine.
QHash<QString, QString> TiposDeclarados(ClsConexion& cn, const QString& tabla) {
    QHash<QString, QString> tipos;
    // Declared types are only read on SQLite; on other engines the map stays empty and sizes come
    // from the driver.
    if (cn.motor() != ClsConexion::Motor::SQLite || tabla.isEmpty()) return tipos;
    QString t = tabla;
    // Square brackets and a leading "dbo." are stripped so the name matches the SQLite table.
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (t.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) t = t.mid(4);
    t = cn.ResolverAdmin(t);
    QSqlQuery q(cn.Db());
    if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(t).replace(QLatin1Char('"'), QString()))))
        while (q.next()) tipos.insert(q.value(1).toString().toUpper(), q.value(2).toString());
    return tipos;
}

// Null or invalid colour values become -1, which the model reads as "no colour".
qint64 Color(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toLongLong() : -1; }
}  // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : VentanaConsulta(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);
    label1_ = new QLabel(QStringLiteral("CONSULTA"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    cmdTodos_ = new QPushButton(QStringLiteral("&Marcar"), this);
    cmdTodos_->setObjectName(QStringLiteral("CmdTodos"));
    cmdNuevo_ = new QPushButton(QStringLiteral("N&uevo"), this);
    cmdNuevo_->setObjectName(QStringLiteral("CmdNuevo"));
    picFields_ = new QWidget(this);
    picFields_->setObjectName(QStringLiteral("picFields"));
    modelo_ = new ModeloConsulta(this);
    // The list lives inside picFields_ together with the search boxes, so moving that panel
    // scrolls the list and the boxes as one.
    lista_ = new QTableView(picFields_);
    lista_->setObjectName(QStringLiteral("ListView1"));
    lista_->setModel(modelo_);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // cells are never edited in place
    lista_->verticalHeader()->hide();
    lista_->verticalHeader()->setDefaultSectionSize(22);
    lista_->setShowGrid(false);
    lista_->setWordWrap(false);
    lista_->horizontalHeader()->setSectionsClickable(true);
    // The filter routes the list's key presses into ListView1_KeyDown as numeric codes.
    lista_->installEventFilter(this);
    QFont negrita = lista_->font();
    negrita.setBold(true);
    negrita.setPointSize(10);
    lista_->setFont(negrita);
    hscroll_ = new QScrollBar(Qt::Horizontal, this);
    hscroll_->setObjectName(QStringLiteral("HScroll1"));
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    CrearBotones(frame_);
    // CrearBotones must have created the three frame buttons before they are sized here.
    for (QPushButton* b : {cmdAceptar_, cmdCancelar_, cmdNueva_})
        b->resize(anchos::APixeles(1695), anchos::APixeles(375));
    // With auto-default off, Enter on the window does not press the mark or new buttons.
    cmdTodos_->setAutoDefault(false);
    cmdNuevo_->setAutoDefault(false);
    cmdTodos_->resize(anchos::APixeles(1095), anchos::APixeles(375));
    cmdNuevo_->resize(anchos::APixeles(1095), anchos::APixeles(375));
    // One box exists before any load, so cajas_[0] is valid for focus and for FiltroInicial.
    nuevaCaja(0);

    connect(cmdTodos_, &QPushButton::clicked, this, [this] { CmdTodos_Click(); });
    connect(cmdNuevo_, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
    // A double-click accepts the same way Enter does.
    connect(lista_, &QTableView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(lista_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int s) { ListView1_ColumnClick(s + 1); });
    // Boxes follow their columns whenever a column is resized or the list scrolls sideways.
    connect(lista_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { colocarCajas(); });
    connect(lista_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { colocarCajas(); });
    connect(hscroll_, &QScrollBar::valueChanged, this,
            [this](int v) { IgnoreError([&] { picFields_->move(-anchos::APixeles(v), picFields_->y()); }); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // F12 reaches Form_KeyDown as code 123, the shortfall report.
    connect(f12, &QShortcut::activated, this, [this] { Form_KeyDown(123); });
    // Small enough for any screen, large enough for the three buttons of the
    // frame side by side and a few rows of the list.
    setMinimumSize(anchos::APixeles(6000), anchos::APixeles(4000));
    resize(anchos::APixeles(9000), anchos::APixeles(6000));
}

QComboBox* Lib_FrmCons3::nuevaCaja(int i) {
    // Boxes are created once and reused by index on every reload, so their signal connections are
    // made only once.
    if (i < cajas_.size()) return cajas_[i];
    auto* c = new QComboBox(picFields_);
    c->setObjectName(QStringLiteral("CmbSearch_%1").arg(i));
    c->setEditable(true);
    // NoInsert keeps the typed text from being added to the box's list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    c->resize(c->width(), kAltoCaja);
    // Keys can reach either the line edit or the box itself, so both are filtered.
    c->lineEdit()->installEventFilter(this);
    c->installEventFilter(this);
    // Each edit runs the prefix search on the column that matches this box's index.
    connect(c, &QComboBox::editTextChanged, this, [this, i] { CmbSearch_Change(i); });
    // The tab order follows the column order.
    if (!cajas_.isEmpty()) setTabOrder(cajas_.last(), c);
    cajas_.push_back(c);
    return c;
}

QPushButton* Lib_FrmCons3::boton(const QString& nombre) const { return findChild<QPushButton*>(nombre); }

void Lib_FrmCons3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The query is loaded only on the first show; later shows only move the focus.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    // The window opens on the first search box, where the operator types.
    if (!cajas_.isEmpty() && cajas_[0]->isVisible()) cajas_[0]->setFocus(Qt::OtherFocusReason);
}

void Lib_FrmCons3::Form_Load() {
    cargado_ = true;
    // cargando_ is true only for the length of the load.
    cargando_ = true;
    QString& s = sql;
    IgnoreErrors({
        [&] { esArticulos_ = Contiene(s, QStringLiteral("articulos")); },
        [&] {
            // Fresh collections are made on every load, so results from an earlier accept do not
            // carry over.
            Valores = NuevaColeccion();
            Cantidades = NuevaColeccion();
        },
        [&] { modelo_->Vaciar(); },
    });
    // With an empty statement the window is only prepared, and shows no columns and no rows.
    if (Trim(s).isEmpty()) {
        objUtilidades().PrepararFormulario(this, 0);
        cargando_ = false;
        return;
    }
    RunSteps({
                 [&] { s += QLatin1Char(' '); },
                 [&] {
                     int p = InStr(s, QStringLiteral("from"), true);
                     int q = InStr(s, QStringLiteral(" "), false, p + 5);
                     // With no space after the name, error 5 is raised and handed to the FORM_LOAD
                     // handler.
                     if (q == 0) throw VbError(5, QStringLiteral("Llamada a procedimiento o argumento no válido"));
                     // Worked example: for "select * from T1 " the word "from" is at 10 and the
                     // next space at 17. Mid then takes 17-14-1 = 2 characters from 15, which
                     // gives "T1".
                     tabla_ = Trim(Mid(s, p + 5, q - (p + 4) - 1));
                 },
                 [&] {
                     // The first statement is kept so that CmdNueva_Click can go back to it.
                     // sqlBase_ follows every reload so that searches add to what is shown.
                     if (sqlOriginal_.isEmpty()) sqlOriginal_ = s;
                     sqlBase_ = s;
                 },
                 [&] { modelo_->SetCheckBoxes(CheckBoxes); },
                 [&] { leerConsulta(); },
                 [&] {
                     if (OrdenarPorLwv) ordenada_ = true;
                     // The rows come back in query order after each reload, so the last column
                     // sort is applied again.
                     if (ordenada_) modelo_->Ordenar(columnaOrden_, orden_);
                 },
                 [&] {
                     // Setting the text fires editTextChanged, which selects the first row that
                     // starts with the filter.
                     if (!Trim(FiltroInicial).isEmpty() && !cajas_.isEmpty()) cajas_[0]->setEditText(FiltroInicial);
                 },
                 [&] { LeerAnchosColumnas(); },
                 [&] { CalcularAncho(); },
                 [&] { objUtilidades().PrepararFormulario(this, 0); },
             },
             ManejaErrorEn(QStringLiteral("FORM_LOAD")));
    cargando_ = false;
}

// Runs the query once, front to back, and fills columns, search boxes and rows.
void Lib_FrmCons3::leerConsulta() {
    // UsarUDBC picks the lookup connection; Form_Unload sets it back to false.
    ClsConexion& cn = UsarUDBC ? objConexionConsulta() : objConexion();
    QSqlQuery q = cn.Consulta(sql);
    const QSqlRecord rec = q.record();
    const int n = rec.count();

    // Columns and search boxes.
    const QHash<QString, QString> tipos = TiposDeclarados(cn, tabla_);
    // Article views rename their price columns and are never widened, whatever ValoresDefault
    // says.
    const bool vistaArticulos =
        Contiene(sql, QStringLiteral("V_MA_ARTICULOS")) || Contiene(sql, QStringLiteral("STK_MA_ARTICULOS"));
    // The value "@10" in ValoresDefault widens the columns of every other lookup.
    const bool ampliar = ValoresDefault.compare(QLatin1String("@10"), Qt::CaseInsensitive) == 0;
    QStringList cabeceras;
    QVector<int> anchosPx;
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        const QString decl = tipos.value(f.name().toUpper());
        QString titulo = f.name();
        bool conAmpliar = false;
        if (vistaArticulos) {
            static const QRegularExpression precio(QStringLiteral("^PRECIO([1-8])$"),
                                                   QRegularExpression::CaseInsensitiveOption);
            auto m = precio.match(f.name());
            // Example: column "PRECIO3" takes its title from the setting "NOM_PCLASE3".
            if (m.hasMatch()) titulo = Cfg(QStringLiteral("NOM_PCLASE") + m.captured(1));
        } else {
            conAmpliar = ampliar;
        }
        int w = anchos::AnchoCaracteres(TamanoDefinido(decl, f), EsNumerico(decl, f), conAmpliar);
        cabeceras << titulo;
        // A column is as wide as w letters 'X' in the dialog's font.
        anchosPx << fontMetrics().horizontalAdvance(QString(w, QLatin1Char('X')));
        QComboBox* c = nuevaCaja(i);
        // The box keeps the real field name, which is used in the LIKE condition even when the
        // header was renamed.
        c->setProperty("tag", f.name());
        c->setVisible(true);
    }
    modelo_->Columnas(cabeceras);
    for (int i = 0; i < n; ++i) lista_->setColumnWidth(i, anchosPx[i]);

    // Rows.
    const int idxDevuelto = CampoDevuelto.isEmpty() ? -1 : rec.indexOf(CampoDevuelto);
    const int idxPP = esArticulos_ ? rec.indexOf(QStringLiteral("PUNTOPEDIDO")) : -1;
    const int idxStock = esArticulos_ ? rec.indexOf(QStringLiteral("Stock")) : -1;
    // Colours need MuestraStock "SI", a statement that mentions articulos, both PUNTOPEDIDO and
    // Stock columns, and more than one column.
    const bool colores = MuestraStock.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0 && esArticulos_ &&
                         idxPP >= 0 && idxStock >= 0 && n > 1;
    const bool marcar = CheckBoxes && idxDevuelto >= 0;
    QVector<ModeloConsulta::Fila> filas;
    while (q.next()) {
        ModeloConsulta::Fila fila;
        fila.celdas.resize(n);
        // Every value is stored as trimmed text; sorting and searching work on this text.
        for (int i = 0; i < n; ++i) fila.celdas[i] = ValorTexto(q.value(i)).trimmed();
        if (marcar) {
            QVariant v = q.value(idxDevuelto);
            // Without default values no row starts checked.
            if (!v.isNull() && !ValoresDefault.isEmpty() &&
                ValoresDefault.contains(ValorTexto(v).trimmed(), Qt::CaseInsensitive))
                fila.marcada = true;
        }
        if (colores) {
            Moneda pp = CCur(ValorTexto(q.value(idxPP))), st = CCur(ValorTexto(q.value(idxStock)));
            const Moneda cero;
            QVariant c;
            // Worked example: pp 0 with stock 5 gives level 1; pp 10 with stock 15 gives level 2;
            // pp 10 with stock 3 gives level 3; pp 10 with stock 10, or pp 0 with stock 0, gives
            // level 4.
            if (pp == cero && st > cero) c = StkNivel1;
            else if (pp > cero && st > pp) c = StkNivel2;
            else if (pp > cero && st < pp) c = StkNivel3;
            else c = StkNivel4;
            fila.color = Color(c);
        }
        filas.push_back(std::move(fila));
    }
    modelo_->Filas(std::move(filas));
    // The first row becomes current, so Enter right after loading accepts it.
    if (modelo_->rowCount() > 0) lista_->setCurrentIndex(modelo_->index(0, 0));
}

void Lib_FrmCons3::colocarCajas() {
    QHeaderView* h = lista_->horizontalHeader();
    for (int k = 0; k < modelo_->columnCount() && k < cajas_.size(); ++k) {
        // x is the column's left edge in panel coordinates, so it moves with horizontal scrolling
        // and with resizing.
        int x = lista_->x() + lista_->frameWidth() + h->sectionViewportPosition(k);
        // Each box is narrower than its column by anchos::APixeles(50), and never negative.
        cajas_[k]->setGeometry(x, 0, std::max(0, h->sectionSize(k) - anchos::APixeles(50)), kAltoCaja);
    }
}

void Lib_FrmCons3::CalcularAncho() {
    QScreen* sc = screen();
    // With no screen, a width of 1920 pixels is assumed.
    const double pantalla = anchos::ATwips(sc ? sc->availableGeometry().width() : 1920);
    const anchos::Medidas m = anchos::CalcularAncho(AnchosColumnas(), pantalla);
    lista_->resize(anchos::APixeles(m.anchoLista), lista_->height());
    picFields_->resize(anchos::APixeles(m.anchoPanel), picFields_->height());
    hscroll_->resize(anchos::APixeles(m.anchoBarra), hscroll_->height());
    hscroll_->setMaximum(m.maximoBarra);
    resize(anchos::APixeles(m.anchoVentana), height());
    // The new sizes are applied at once by laying out the window again.
    Form_Resize();
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void Lib_FrmCons3::Form_Resize() {
    const anchos::Disposicion d =
        anchos::Disponer(anchos::ATwips(width()), anchos::ATwips(height()), 600,
                         anchos::ATwips(hscroll_->sizeHint().height()), 1695, anchos::ATwips(cmdNuevo_->width()));
    const int arriba = cmdNuevo_->height() + 4;
    // Negative lengths from the layout are clamped to 0 pixels.
    auto px = [](double t) { return std::max(0, anchos::APixeles(t)); };
    IgnoreErrors({
        [&] { picFields_->setGeometry(picFields_->x(), arriba, px(d.anchoPanel), px(d.altoPanel)); },
        [&] { lista_->setGeometry(0, kAltoCaja + 2, px(d.anchoLista), px(d.altoPanel) - kAltoCaja - 2); },
        [&] { frame_->setGeometry(px(d.izquierdaMarco), px(d.arribaMarco) + arriba, px(d.anchoMarco), px(600)); },
        [&] { hscroll_->setGeometry(0, arriba + px(d.altoPanel), px(d.anchoBarra), hscroll_->sizeHint().height()); },
        [&] { cmdAceptar_->move(px(d.izqAceptar), 6); },
        [&] { cmdCancelar_->move(px(d.izqCancelar), 6); },
        [&] { cmdNueva_->move(px(d.izqNueva), 6); },
        [&] { label1_->setGeometry(0, 0, px(d.anchoTitulo), cmdNuevo_->height()); },
        [&] { cmdNuevo_->move(width() - cmdNuevo_->width() - 4, 0); },
        [&] { cmdTodos_->move(width() - cmdNuevo_->width() - cmdTodos_->width() - 8, 0); },
        [&] { colocarCajas(); },
    });
}

QVector<double> Lib_FrmCons3::AnchosColumnas() const {
    QVector<double> w;
    // Widths are handed back in the units anchos uses, for saving and for CalcularAncho.
    for (int k = 0; k < modelo_->columnCount(); ++k) w << anchos::ATwips(lista_->columnWidth(k));
    return w;
}

int Lib_FrmCons3::IndiceColumna(const QString& columna) const {
    const QStringList& c = modelo_->Cabeceras();
    for (int k = 0; k < c.size(); ++k)
        if (Trim(c[k]).compare(Trim(columna), Qt::CaseInsensitive) == 0) return k + 1;
    return 0;
}

void Lib_FrmCons3::LeerAnchosColumnas() {
    const QString ruta = anchos::RutaArchivo();
    if (!QFileInfo(ruta).isFile()) return;
    // Saved widths of Stk_ma_articulos are stored and read under VT_MA_ARTICULOS, because tabla_
    // stays renamed for GrabarAnchosColumnas too.
    if (tabla_.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        tabla_ = QStringLiteral("VT_MA_ARTICULOS");
    // Only reads: the file is every program's of the folder.
    for (const anchos::Linea& l : anchos::LeerArchivo(ruta)) {
        // A later line for the same table overrides an earlier one.
        if (Trim(l.tabla).compare(Trim(tabla_), Qt::CaseInsensitive) != 0) continue;
        // Only columns that exist both on screen and in the saved line are changed.
        for (int k = 0; k < modelo_->columnCount() && k < l.anchos.size(); ++k)
            lista_->setColumnWidth(k, anchos::APixeles(l.anchos[k]));
    }
}

void Lib_FrmCons3::GrabarAnchosColumnas() {
    // Widths are written only when GrabarCfg is set and a table name was found.
    if (GrabarCfg && !tabla_.isEmpty()) anchos::GrabarArchivo(anchos::RutaArchivo(), tabla_, AnchosColumnas());
}

void Lib_FrmCons3::Form_Unload() {
    try {
        UsarUDBC = false;
        GrabarAnchosColumnas();
        modelo_->Vaciar();
    } catch (...) {
        // Any error while unloading is shown to the operator instead of being passed on.
        ui::MsgBox(AsVbError(std::current_exception()).description(), ui::vbCritical,
                   QStringLiteral("Aviso al Operador"));
    }
}

// ---------------------------------------------------------------- search

void Lib_FrmCons3::CmbSearch_KeyDown(int index, int keyCode, int /*shift*/) {
    if (index < 0 || index >= cajas_.size()) return;
    QComboBox* caja = cajas_[index];
    // ListView1_KeyDown has no branch for these four codes, so in effect they only move the focus
    // to the list.
    if (keyCode == 40 || keyCode == 38 || keyCode == 34 || keyCode == 33) {
        IgnoreErrors({[&] { ListView1_KeyDown(keyCode, 0); }, [&] { lista_->setFocus(); }});
        return;
    }
    // Every code other than 116 is left to the box's own editing.
    if (keyCode != 116) return;
    QString base;
    IgnoreErrors({
        [&] { sqlCola_.clear(); },
        [&] {
            base = sqlBase_;
            if (Contiene(sql, QStringLiteral("order"))) {
                int p = InStr(sql, QStringLiteral("order by"), true);
                if (p > 0) {
                    sqlCola_ = Mid(sql, p);
                    // Example: "select * from T where a=1 order by b " gives the tail "order by b
                    // " and the base "select * from T where a=1".
                    base = Left(sql, p - 1);
                }
            }
            int g = InStr(sql, QStringLiteral("group by"), true);
            if (g > 0) {
                // "group by" comes before "order by" in a statement, so this tail holds both
                // clauses and replaces the one found above.
                if (!Trim(Mid(sql, g)).isEmpty()) sqlCola_ = Trim(Mid(sql, g));
                base = Left(sql, g - 1);
            }
        },
        [&] {
            QString calificador;
            if (Contiene(base, QStringLiteral("stk_ma_articulos."))) calificador = QStringLiteral("stk_ma_articulos.");
            // When both view names appear, the v_ma_articulos prefix is used because it is tested
            // last.
            if (Contiene(base, QStringLiteral("v_ma_articulos."))) calificador = QStringLiteral("v_ma_articulos.");
            const QString union_ =
                Contiene(sql, QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
            const QString campo = caja->property("tag").toString();
            QString texto = caja->currentText();
            QString patron;
            if (CfgUsaConsultaLIKE) {
                patron =
                    QLatin1Char('%') + QString(texto).replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%');
            } else {
                texto = objUtilidades().Reemplazar(texto, QStringLiteral("*"), QStringLiteral("%"));
                caja->setEditText(texto);
                // Prefix mode: "*" becomes "%", so "a*b" searches "a%b%".
                patron = texto + QLatin1Char('%');
            }
            // The operator's text reaches the statement as a safe literal.
            sql = base + union_ + calificador + campo + QStringLiteral(" like ") +
                  objConexion().FormatoSQL(patron, QStringLiteral("'")) + QLatin1Char(' ') + sqlCola_;
        },
        [&] { caja->setEditText(QString()); },
        [&] { sqlBase_ = sql; },
    });
    // The reload runs the narrowed statement and keeps it as the new sqlBase_.
    Form_Load();
}

int Lib_FrmCons3::Busqueda(int clave, const QString& valor) const {
    const QString v = Trim(valor);
    // The column searched is the box's own index.
    const int col = clave < 1 ? 0 : clave;
    for (int r = 0; r < modelo_->rowCount(); ++r) {
        const QString celda = Trim(modelo_->Celda(r, col));
        // A row matches when it starts with the text, without case. The result is a 1-based row,
        // or 0. An empty text matches the first row.
        if (celda.left(v.size()).compare(v, Qt::CaseInsensitive) == 0) return r + 1;
    }
    return 0;
}

void Lib_FrmCons3::seleccionar(int fila) {
    QModelIndex i = modelo_->index(fila, 0);
    lista_->setCurrentIndex(i);
    lista_->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lista_->scrollTo(i);
}

void Lib_FrmCons3::CmbSearch_Change(int index) {
    if (index < 0 || index >= cajas_.size()) return;
    IgnoreError([&] {
        int r = Busqueda(index, cajas_[index]->currentText());
        if (r != 0) seleccionar(r - 1);
    });
}

int Lib_FrmCons3::FilaSeleccionada() const {
    // The current row is the selected one (the first after a load).
    QModelIndex i = lista_->currentIndex();
    // -1 when the list has no current row, for example when it is empty.
    return i.isValid() ? i.row() : -1;
}

// ---------------------------------------------------------------- list keys

void Lib_FrmCons3::ListView1_KeyDown(int keyCode, int shift) {
    // With check boxes, Space toggles the mark of the current row and never reaches a search box.
    if (keyCode == 32 && CheckBoxes) {
        int r = FilaSeleccionada();
        if (r >= 0) modelo_->SetMarcada(r, !modelo_->fila(r).marcada);
        return;
    }
    // col is -1 when there is no "**Cantidad**" column, and each quantity branch then returns
    // without change.
    const int col = IndiceColumna(kCantidad) - 1;
    auto cantidad = [&](int r) { return Val(modelo_->Celda(r, col)); };
    const int r = FilaSeleccionada();
    RunSteps({[&] {
                 if (keyCode == 13) {
                     CmdAceptar_Click();
                 } else if (keyCode == 45 && shift == 1 && UsaCantidades) {
                     if (r < 0 || col < 0) return;
                     QInputDialog d(this);
                     d.setWindowTitle(QStringLiteral("Carga de Datos"));
                     d.setLabelText(QStringLiteral("Ingrese la Cantidad del Articulo..."));
                     d.setTextValue(modelo_->Celda(r, col));
                     QString entrada = ui::ExecDialog(d) == QDialog::Accepted ? d.textValue() : QString();
                     double v = Val(entrada);
                     // An entry of zero (also empty or cancelled) leaves the row as the Delete key does.
                     if (v == 0) {
                         modelo_->SetCelda(r, col, FormatNumber(0.0, QStringLiteral("########0.00")));
                         modelo_->SetMarcada(r, false);
                     } else {
                         modelo_->SetCelda(r, col, FormatNumber(v, QStringLiteral("########0.00")));
                         modelo_->SetMarcada(r, true);
                     }
                 } else if (keyCode == 45 && shift == 0 && UsaCantidades) {
                     if (r < 0 || col < 0) return;
                     modelo_->SetCelda(r, col, FormatNumber(cantidad(r) + 1, QStringLiteral("########0.0")));
                     modelo_->SetMarcada(r, true);
                 } else if (keyCode == 46 && shift == 0 && UsaCantidades) {
                     if (r < 0 || col < 0) return;
                     modelo_->SetCelda(r, col, FormatNumber(cantidad(r) - 1, QStringLiteral("########0.0")));
                     // Example: "1.0" minus one gives "0.0", which is not above zero, so the row
                     // is unmarked and the cell reset to "0.00".
                     if (!(cantidad(r) > 0)) {
                         modelo_->SetMarcada(r, false);
                         modelo_->SetCelda(r, col, QStringLiteral("0.00"));
                     }
                 } else if ((keyCode >= 47 && keyCode <= 93) || (keyCode >= 97 && keyCode <= 125) || keyCode == 8 ||
                            keyCode == 32) {
                     // Letters, digits and Space go on to the last focused search box, which then
                     // takes the focus.
                     QComboBox* c = cajas_.value(indiceBusqueda_);
                     if (!c) return;
                     c->setEditText(c->currentText() + QChar(keyCode));
                     c->setFocus();
                 }
             }},
             ManejaErrorEn(QStringLiteral("ListView1_KeyDown")));
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
    IgnoreErrors({
        [&] { ordenada_ = true; },
        [&] { columnaOrden_ = columna - 1; },
        [&] { orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder; },
        [&] { modelo_->Ordenar(columnaOrden_, orden_); },
        [&] { lista_->horizontalHeader()->setSortIndicator(columnaOrden_, orden_); },
        [&] { lista_->horizontalHeader()->setSortIndicatorShown(true); },
    });
}

// ---------------------------------------------------------------- choice

QString Lib_FrmCons3::valorDeColumna(int fila, int k) const { return k >= 1 ? modelo_->Celda(fila, k - 1) : QString(); }

void Lib_FrmCons3::CmdAceptar_Click() {
    Aceptar([&] {
        if (CheckBoxes) {
            // Without a returned field, the first column's value is collected.
            if (CampoDevuelto.isEmpty()) CampoDevuelto = modelo_->Cabeceras().value(0);
            const int k = IndiceColumna(CampoDevuelto);
            const int kc = UsaCantidades ? IndiceColumna(kCantidad) : 0;
            for (int r = 0; r < modelo_->rowCount(); ++r) {
                if (!modelo_->fila(r).marcada) continue;
                if (!Valores) Valores = NuevaColeccion();
                // Each checked row adds one value in list order; a missing returned column adds an
                // empty string.
                Valores->push_back(k < 1 ? QString() : valorDeColumna(r, k));
                // Quantities are collected only when UsaCantidades is set and the "**Cantidad**"
                // column exists.
                if (kc > 0) {
                    if (!Cantidades) Cantidades = NuevaColeccion();
                    Cantidades->push_back(valorDeColumna(r, kc));
                }
            }
            return;
        }
        const int r = FilaSeleccionada();
        if (r < 0) return;
        QString ultimo;
        if (CmpsDevueltos) {
            for (const QVariant& nombre : *CmpsDevueltos) {
                int k = IndiceColumna(nombre.toString());
                // A name with no column repeats the previous value. Example: A, X, B with no X
                // column give a, a, b.
                if (k >= 1) ultimo = valorDeColumna(r, k);
                if (!Valores) Valores = NuevaColeccion();
                Valores->push_back(ultimo);
            }
        }
        if (!Trim(CampoDevuelto).isEmpty()) {
            int k = IndiceColumna(CampoDevuelto);
            if (k >= 1) ultimo = valorDeColumna(r, k);
        }
        // ValorDevuelto is CampoDevuelto's cell; when that column is missing, it is the last value
        // from CmpsDevueltos.
        ValorDevuelto = ultimo;
    });
}

void Lib_FrmCons3::CmdTodos_Click() {
    // Each row's mark is inverted, so rows that were checked become unchecked.
    for (int r = 0; r < modelo_->rowCount(); ++r) modelo_->SetMarcada(r, !modelo_->fila(r).marcada);
}

void Lib_FrmCons3::CmdNueva_Click() {
    IgnoreErrors({
        [&] { sql = sqlOriginal_; },
        [&] { Form_Load(); },
        [&] {
            if (!cajas_.isEmpty()) cajas_[0]->setFocus();
        },
    });
}

void Lib_FrmCons3::CmdNuevo_Click() {
    IgnoreError([&] {
        const QString t = Trim(tabla_);
        auto es = [&](const char* n) { return IgualSinMayusculas(t, n); };
        // Tables without a match of their own open the general program, with the table name as its
        // parameter.
        QString programa = QStringLiteral("SHELL:V_TA_TABLAS"), parametro = tabla_;
        // Clients and suppliers share one program; its parameter is "1" for clients and "0" for
        // suppliers.
        if (es("VT_CLIENTES")) programa = QStringLiteral("SHELL:V_MA_CLIENTES"), parametro = QStringLiteral("1");
        else if (es("VT_PROVEEDORES"))
            programa = QStringLiteral("SHELL:V_MA_CLIENTES"), parametro = QStringLiteral("0");
        else if (es("V_TA_Tecnicos")) programa = QStringLiteral("SHELL:V_TA_Tecnicos"), parametro = QString();
        else if (es("V_TA_VENDEDORES")) programa = QStringLiteral("SHELL:V_TA_VENDEDORES"), parametro = QString();
        else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS"))
            programa = QStringLiteral("SHELL:V_MA_ARTICULOS"), parametro = QString();
        int32_t pid = 0;
        MenuExes(programa, parametro, pid);
    });
}

void Lib_FrmCons3::Form_KeyDown(int keyCode) {
    // The report is offered only in lookups whose statement mentions articulos.
    if (keyCode != 123 || !esArticulos_) return;
    const int r = FilaSeleccionada();
    if (r < 0) return;
    const QString codigo = valorDeColumna(r, IndiceColumna(QStringLiteral("idarticulo")));
    const QString descripcion = valorDeColumna(r, IndiceColumna(QStringLiteral("Descripcion")));
    const int resp = ui::MsgBox(QStringLiteral("Desea informar el articulo ") + Trim(codigo) + QLatin1Char(' ') +
                                    Trim(descripcion) + QStringLiteral("\r\ncomo un faltante de stock?"),
                                ui::vbYesNo + ui::vbQuestion, QStringLiteral("Atención!"));
    if (resp != ui::vbYes) return;
    RunStep(
        [&] {
            ClsConexion& cn = objConexion();
            const QString q = QLatin1String("'");
            // Every value goes through FormatoSQL: the time with "@", and the code padded to 25 by
            // CompletarAncho, with quotes.
            cn.Ejecutar(
                QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(") +
                cn.FormatoSQL(QDateTime::currentDateTime(), QStringLiteral("@")) + QLatin1Char(',') +
                cn.FormatoSQL(objUtilidades().CompletarAncho(codigo, 25), q) + QLatin1Char(',') +
                cn.FormatoSQL(Trim(descripcion), q) + QLatin1Char(',') + cn.FormatoSQL(cn.Usuario, q) +
                QLatin1Char(')'));
        },
        ManejaErrorEn(QStringLiteral("Form_KeyDown")));
}

// ---------------------------------------------------------------- events

bool Lib_FrmCons3::eventFilter(QObject* o, QEvent* e) {
    if (o == lista_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Letters and digits already match the numeric codes ListView1_KeyDown tests, so they pass
        // on unchanged.
        int code = ke->key();
        switch (code) {
        case Qt::Key_Return:
        case Qt::Key_Enter: code = 13; break;
        case Qt::Key_Insert: code = 45; break;
        case Qt::Key_Delete: code = 46; break;
        case Qt::Key_Backspace: code = 8; break;
        case Qt::Key_Space: code = 32; break;
        // The characters "-" and "." carry the codes of Insert and Delete:
        // they get the codes of their own keys, which do nothing here.
        case Qt::Key_Minus: code = 189; break;
        case Qt::Key_Period: code = 190; break;
        default:
            // Qt's special keys are all at 128 or above, so the list handles them itself.
            if (code >= 128) return QDialog::eventFilter(o, e);  // arrows and the like: the list's own
        }
        // Modifiers are packed as 1 for Shift, 2 for Control and 4 for Alt. The Insert branches
        // need exactly 1 or 0.
        int shift = (ke->modifiers() & Qt::ShiftModifier) ? 1 : 0;
        if (ke->modifiers() & Qt::ControlModifier) shift |= 2;
        if (ke->modifiers() & Qt::AltModifier) shift |= 4;
        ListView1_KeyDown(code, shift);
        // Every key mapped here is consumed, so the list does not act on it too.
        return true;
    }
    for (int i = 0; i < cajas_.size(); ++i) {
        QComboBox* c = cajas_[i];
        if (o != c && o != c->lineEdit()) continue;
        if (e->type() == QEvent::FocusIn) {
            // The focused box becomes the target of the letters typed on the list.
            indiceBusqueda_ = i;
            c->setStyleSheet(QStringLiteral("QComboBox { background-color: #00FFFF; }"));
        } else if (e->type() == QEvent::FocusOut) {
            c->setStyleSheet(QStringLiteral("QComboBox { background-color: #FFFFFF; }"));
        } else if (e->type() == QEvent::KeyPress) {
            // Keys reach the box itself (it holds the focus) or its line.
            int k = static_cast<QKeyEvent*>(e)->key();
            const int code = CodigoTeclaBusqueda(k);
            // A nonzero code from CodigoTeclaBusqueda goes to CmbSearch_KeyDown, and the key is
            // consumed.
            if (code) {
                CmbSearch_KeyDown(i, code, 0);
                return true;
            }
            if (k == Qt::Key_Return || k == Qt::Key_Enter) return true;  // no default button
        } else if (e->type() == QEvent::MouseButtonPress) {
            // Clicking a box runs its prefix search again on its current text.
            CmbSearch_Change(i);
        }
        break;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kv
