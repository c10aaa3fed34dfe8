/*
 * Shows the rows of a query as a checkable tree under one root node and returns the code, or the
 * codes, the operator picks. Each node's key is "A" plus its code, kept upper-cased in nodos_ so
 * lookups ignore case. agregar adds every node and rejects a missing parent or a repeated key. The
 * tree is built on first show by one of two builders: family rows hang under the parent code the
 * statement computes, and other rows under the node whose key is their longest prefix. Typing
 * jumps to a matching node, the search key rebuilds the tree from a narrowed statement, and
 * propagando_ keeps check changes made by the code from re-entering the check propagation.
 */
#include "lib_frmcons3tree.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "startup/errores.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
// Key of the root node. Every node key starts with it, so the root is a prefix match for any row
// in the automatic build, and a node's code is its key minus the first character.
const QString kRaiz = QStringLiteral("A");
}

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : VentanaConsulta(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);
    caja_ = new QComboBox(this);
    caja_->setObjectName(QStringLiteral("CmbSearch_0"));
    caja_->setEditable(true);
    // Typed text is never added to the list; the box only searches.
    caja_->setInsertPolicy(QComboBox::NoInsert);
    caja_->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    caja_->lineEdit()->installEventFilter(this);
    caja_->installEventFilter(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeV"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    CrearBotones(this);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {cmdAceptar_, cmdCancelar_, cmdNueva_}) botones->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(caja_);
    lay->addWidget(tree_, 1);
    lay->addLayout(botones);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(caja_, &QComboBox::editTextChanged, this, [this] { CmbSearch_Change(); });
    // Check changes made by the code itself run with propagando_ set, so only the operator's
    // clicks start propagation to the children.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* n, int) {
        if (!propagando_) TreeV_NodeCheck(n);
    });
    resize(480, 520);
}

void Lib_FrmCons3Tree::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // cargado_ limits the load to the first show; showing the dialog again keeps the tree and any
    // check marks already set.
    if (!cargado_) Form_Load();
    // The window opens on the search box, where the operator types.
    caja_->setFocus(Qt::OtherFocusReason);
}

// Every family with its parent: the greatest code that sorts before it and
// is shorter once trimmed.
QString Lib_FrmCons3Tree::SentenciaFamilias() {
    // Example: codes 01, 0101 and 0102 give 01 no parent (NULL, so it hangs from the root), and
    // give 01 as parent of both others, since 01 is the greatest shorter code below each.
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(
               " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
               "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(
               " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY "
               "IdFamilia");
}

void Lib_FrmCons3Tree::Form_Load() {
    // Set before the steps run, so the showEvent check never loads twice.
    cargado_ = true;
    // Valores starts empty on each load, and the builder is chosen by whether sql names the
    // families view, in any case.
    RunSteps({
                 [&] { Valores = NuevaColeccion(); },
                 [&] {
                     tree_->clear();
                     nodos_.clear();
                 },
                 [&] {
                     if (sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive)) ArmarTreeVFamilias();
                     else ArmarTreeVAutomatico();
                 },
             },
             ManejaErrorEn(QStringLiteral("FORM_LOAD")));
}

QTreeWidgetItem* Lib_FrmCons3Tree::prepararArbol() {
    // The root is created with propagando_ set, so giving it a check state does not fire
    // TreeV_NodeCheck.
    propagando_ = true;
    tree_->clear();
    nodos_.clear();
    auto* raiz = new QTreeWidgetItem(tree_, {QStringLiteral("Consulta...")});
    raiz->setData(0, Qt::UserRole, kRaiz);
    if (CheckBoxes) raiz->setCheckState(0, Qt::Unchecked);
    raiz->setExpanded(true);
    nodos_.insert(kRaiz, raiz);
    propagando_ = false;
    return raiz;
}

QVector<QVector<QVariant>> Lib_FrmCons3Tree::leerFilas(const QString& consulta) {
    RecordsetPtr rs;
    // The rows are taken out of a forward-only, read-only recordset, which is closed before
    // returning.
    objConexion().AbrirRecordset(consulta, rs, adOpenForwardOnly, adLockReadOnly, -1, true);
    QVector<QVector<QVariant>> filas = rs->Rows();
    objConexion().CerrarRecordset(rs);
    return filas;
}

QTreeWidgetItem* Lib_FrmCons3Tree::agregar(QTreeWidgetItem* padre, const QString& codigo, const QString& descripcion) {
    // Keys are stored and checked upper-cased, so codes that differ only in case collide and raise
    // the duplicate error. A null parent, from a row whose parent code was never added, raises the
    // not-found error before anything is created.
    const QString clave = kRaiz + codigo;
    if (!padre) throw VbError(35601, QStringLiteral("No se encontró el elemento: ") + clave);
    if (nodos_.contains(clave.toUpper()))
        throw VbError(35602, QStringLiteral("La clave no es única en la colección: ") + clave);
    propagando_ = true;
    // The display text is "code - description"; CmbSearch_Change splits it back at the first
    // hyphen.
    auto* n = new QTreeWidgetItem(padre, {codigo + QStringLiteral(" - ") + descripcion});
    n->setData(0, Qt::UserRole, clave);
    if (CheckBoxes) n->setCheckState(0, Qt::Unchecked);
    propagando_ = false;
    nodos_.insert(clave.toUpper(), n);
    return n;
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    QVector<QVector<QVariant>> filas;
    QTreeWidgetItem* raiz = nullptr;
    size_t i = 0;
    RunSteps({
                 [&] { sql = SentenciaFamilias(); },
                 [&] { raiz = prepararArbol(); },
                 [&] { filas = leerFilas(sql); },
                 [&] {
                     // Rows come sorted by code, so a parent, having the smaller code, is added
                     // before its children. A parent code missing from the tree leaves padre null,
                     // and agregar throws.
                     for (; i < size_t(filas.size()); ++i) {
                         const QVector<QVariant>& f = filas[i];
                         const QString codigo = ValorTexto(f.value(0));
                         const QVariant relativo = f.value(2);
                         QTreeWidgetItem* padre =
                             relativo.isNull() ? raiz : nodos_.value((kRaiz + ValorTexto(relativo)).toUpper());
                         agregar(padre, codigo, ValorTexto(f.value(1)));
                     }
                 },
             },
             ManejaErrorEn(QStringLiteral("ArmarTreeVFamilias")));
    (void)raiz;
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    QVector<QVector<QVariant>> filas;
    RunSteps({
                 [&] { prepararArbol(); },
                 [&] { filas = leerFilas(sql); },
                 [&] {
                     // orden holds every node added so far, root first. Each row takes as parent
                     // the node with the longest key that prefixes its own key, compared without
                     // case.
                     QVector<QTreeWidgetItem*> orden{nodos_.value(kRaiz)};
                     for (const QVector<QVariant>& f : filas) {
                         const QString codigo = ValorTexto(f.value(0));
                         const QString clave = kRaiz + codigo;
                         QTreeWidgetItem* padre = nullptr;
                         int largo = -1;
                         for (QTreeWidgetItem* n : orden) {
                             const QString k = n->data(0, Qt::UserRole).toString();
                             // Example: rows 1, 11, 112 and 2 give keys A1, A11, A112 and A2. A112
                             // matches A, A1 and A11, so it hangs under A11, while A2 matches only
                             // A and goes under the root. Only earlier rows are candidates, so a
                             // row whose prefix comes later lands higher up.
                             if (clave.left(k.size()).compare(k, Qt::CaseInsensitive) == 0 && k.size() > largo) {
                                 padre = n;
                                 largo = int(k.size());
                             }
                         }
                         orden.push_back(agregar(padre, codigo, ValorTexto(f.value(1))));
                     }
                 },
             },
             ManejaErrorEn(QStringLiteral("ArmarTreeVAutomatico")));
}

// Any case of the key finds the node, since nodos_ is keyed upper-case; a missing key gives
// nullptr.
QTreeWidgetItem* Lib_FrmCons3Tree::Nodo(const QString& clave) const { return nodos_.value(clave.toUpper()); }

void Lib_FrmCons3Tree::CmbSearch_KeyDown(int keyCode) {
    // These four codes hand the focus to the tree for navigation; every other code except 116 is
    // ignored.
    if (keyCode == 40 || keyCode == 38 || keyCode == 34 || keyCode == 33) {
        tree_->setFocus();
        return;
    }
    if (keyCode != 116) return;
    // After the statement is rewritten, the box is emptied and Form_Load rebuilds the tree from
    // the new sql, which also resets Valores.
    IgnoreErrors({
        [&] { sqlCola_.clear(); },
        [&] {
            // sql is split at its first "order by" so the new condition goes before the ordering.
            // When there is none, the whole statement is the base and the tail stays empty.
            int p = InStr(sql, QStringLiteral("order by"), true);
            sqlBase_ = p > 0 ? Left(sql, p - 1) : sql;
            if (p > 0) sqlCola_ = Mid(sql, p);
        },
        [&] {
            // The joiner depends on a "where" anywhere in sql, the ordering tail included. Since
            // sql keeps every earlier condition, each new search narrows the previous one by
            // adding another Descripcion like clause.
            const QString union_ = sql.contains(QLatin1String("where"), Qt::CaseInsensitive)
                                       ? QStringLiteral(" and ")
                                       : QStringLiteral(" where ");
            // The operator's text reaches the statement as a safe literal.
            sql = sqlBase_ + union_ + QStringLiteral("Descripcion like ") +
                  objConexion().FormatoSQL(QLatin1Char('%') + caja_->currentText() + QLatin1Char('%'),
                                           QStringLiteral("'")) +
                  QLatin1Char(' ') + sqlCola_;
        },
        [&] { caja_->setEditText(QString()); },
        [&] { sqlBase_ = sql; },
        [&] { Form_Load(); },
    });
}

void Lib_FrmCons3Tree::CmbSearch_Change() {
    IgnoreError([&] {
        // Walks every node in display order, root first, and selects the first whose code or
        // description starts with the typed text, ignoring case. An empty box matches the root at
        // once.
        const QString texto = caja_->currentText();
        QTreeWidgetItemIterator it(tree_);
        for (; *it; ++it) {
            const QString t = (*it)->text(0);
            int guion = t.indexOf(QLatin1Char('-'));
            // Text without a hyphen, such as the root's, has an empty code and is matched on its
            // whole text as the description.
            const QString codigo = guion < 0 ? QString() : Trim(t.left(guion));
            const QString desc = Trim(guion < 0 ? t : t.mid(guion + 1));
            if (codigo.startsWith(texto, Qt::CaseInsensitive) || desc.startsWith(texto, Qt::CaseInsensitive)) {
                tree_->setCurrentItem(*it);
                tree_->scrollToItem(*it);
                return;
            }
        }
    });
}

void Lib_FrmCons3Tree::CmdAceptar_Click() {
    // The branches compare an upper-cased copy, but the original CampoDevuelto names the column
    // read from the found record.
    const QString campo = CampoDevuelto.toUpper();
    auto buscar = [](const QString& tabla, const QString& codigo, const QString& columna, const QString& devuelto,
                     QString& valor) {
        RecordsetPtr rs;
        // buscar returns false when BuscarRegistro finds no record, and leaves valor untouched.
        if (!objConexion().BuscarRegistro(tabla, codigo, columna, rs, 8, QString(), -1)) return false;
        valor = objUtilidades().ValorTexto(rs->Field(devuelto));
        return true;
    };
    Aceptar([&] {
        // With check boxes, every checked node of the whole tree contributes, in display order.
        // IDFAMILIA and CODIGO keep the trimmed code itself, IDPOSICION keeps only codes found in
        // MA_POSICIONES, and any other field adds nothing.
        if (CheckBoxes) {
            QTreeWidgetItemIterator it(tree_);
            for (; *it; ++it) {
                if ((*it)->checkState(0) != Qt::Checked) continue;
                // The key minus its leading "A" is the code; for the root this is empty.
                const QString codigo = (*it)->data(0, Qt::UserRole).toString().mid(1);
                if (!Valores) Valores = NuevaColeccion();
                if (campo == QLatin1String("IDFAMILIA") || campo == QLatin1String("CODIGO")) {
                    Valores->push_back(Trim(codigo));
                } else if (campo == QLatin1String("IDPOSICION")) {
                    QString v;
                    if (buscar(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"), CampoDevuelto, v))
                        Valores->push_back(v);
                }
            }
            return;
        }
        QTreeWidgetItem* n = tree_->currentItem();
        // Without a current node, the pick fails with error 91.
        if (!n) throw VbError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
        const QString codigo = n->data(0, Qt::UserRole).toString().mid(1);
        QString v;
        // A field outside these three leaves ValorDevuelto as it was; a code that is not found
        // returns an empty string.
        if (campo == QLatin1String("IDFAMILIA")) {
            ValorDevuelto =
                buscar(QStringLiteral("@admin_V_TA_FAMILIAS"), codigo, QStringLiteral("IDFAMILIA"), CampoDevuelto, v)
                    ? v
                    : QString();
        } else if (campo == QLatin1String("IDPOSICION")) {
            ValorDevuelto =
                buscar(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"), CampoDevuelto, v)
                    ? v
                    : QString();
        } else if (campo == QLatin1String("CODIGO")) {
            // TA_CCOSTO is tried first, and MA_CUENTAS only when the code is not found there.
            if (buscar(QStringLiteral("TA_CCOSTO"), codigo, QStringLiteral("CODIGO"), CampoDevuelto, v))
                ValorDevuelto = v;
            else if (buscar(QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("CODIGO"), CampoDevuelto, v))
                ValorDevuelto = v;
            else ValorDevuelto = QString();
        }
    });
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
    // Rebuilds from the current sql, keeping any condition added by the search key. Unlike
    // Form_Load, it leaves Valores as it is.
    IgnoreError([&] {
        tree_->clear();
        nodos_.clear();
        if (sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive)) ArmarTreeVFamilias();
        else ArmarTreeVAutomatico();
    });
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem* nodo) {
    if (!nodo) return;
    // propagando_ stops the setCheckState calls below from re-entering through itemChanged; the
    // recursion does the propagation instead.
    propagando_ = true;
    std::function<void(QTreeWidgetItem*, int)> bajar = [&](QTreeWidgetItem* padre, int nivel) {
        // Every descendant up to six levels below the clicked node takes its state, and deeper
        // nodes keep theirs. Example: nivel 1 sets the children, nivel 6 sets the sixth
        // generation, and nivel 7 returns at once.
        if (nivel > 6) return;
        for (int i = 0; i < padre->childCount(); ++i) {
            padre->child(i)->setCheckState(0, padre->checkState(0));
            bajar(padre->child(i), nivel + 1);
        }
    };
    bajar(nodo, 1);
    propagando_ = false;
}

void Lib_FrmCons3Tree::Form_Unload() {
    // The nodes and the key map are cleared together so Nodo never returns a deleted item. Any
    // error is shown to the operator rather than raised.
    try {
        tree_->clear();
        nodos_.clear();
    } catch (...) {
        ui::MsgBox(AsVbError(std::current_exception()).description(), ui::vbCritical,
                   QStringLiteral("Aviso al Operador"));
    }
}

bool Lib_FrmCons3Tree::eventFilter(QObject* o, QEvent* e) {
    // Keys reach the box itself (it holds the focus) or its line.
    if ((o == caja_ || o == caja_->lineEdit()) && e->type() == QEvent::KeyPress) {
        int k = static_cast<QKeyEvent*>(e)->key();
        // A zero code means the key is not one the search handles, and it goes on to the default
        // handling; any other code is consumed here.
        const int code = CodigoTeclaBusqueda(k);
        if (code) {
            CmbSearch_KeyDown(code);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kv
