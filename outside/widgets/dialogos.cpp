/*
 * The family's small modal dialogs and the functions that run them. PedirLogin and ElegirDeLista
 * each build their dialog on the stack and run it through ui::ExecDialog. They write the entered
 * or chosen value back only when the dialog is accepted, so a cancel leaves the caller's value as
 * it was. DlgLista fills a read-only, single-row-selection table from a recordset's field names
 * and rows. objUtilidadesMostrarError turns a VbError into an Abort/Retry/Ignore message box and
 * returns the button pressed.
 */
#include "dialogos.h"

#include "outside/db/conexion.h"
#include "outside/vb/seams.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

DlgLogin::DlgLogin(const DatosLogin& d, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Conexión a la base de datos"));
    auto* form = new QFormLayout;
    servidor_ = new QLineEdit(d.servidor);
    base_ = new QLineEdit(d.base);
    usuario_ = new QLineEdit(d.usuario);
    clave_ = new QLineEdit(d.clave);
    clave_->setEchoMode(QLineEdit::Password);
    servidor_->setObjectName(QStringLiteral("servidor"));
    base_->setObjectName(QStringLiteral("base"));
    usuario_->setObjectName(QStringLiteral("usuario"));
    clave_->setObjectName(QStringLiteral("clave"));
    form->addRow(QStringLiteral("Servidor:"), servidor_);
    form->addRow(QStringLiteral("Base de datos:"), base_);
    form->addRow(QStringLiteral("Usuario:"), usuario_);
    form->addRow(QStringLiteral("Contraseña:"), clave_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
    // At least as wide as its title (in the bold face title bars use), with
    // room for the title bar's icon and buttons.
    QFont negrita = font();
    negrita.setBold(true);
    // For example, a title 200 pixels wide in bold gives a minimum width of 360.
    setMinimumWidth(QFontMetrics(negrita).horizontalAdvance(windowTitle()) + 160);
    // Focus goes to the first of server or user that is blank after trimming, and otherwise to the
    // password. With a saved server and user, the cursor starts in the password field.
    if (d.servidor.trimmed().isEmpty()) servidor_->setFocus();
    else if (d.usuario.trimmed().isEmpty()) usuario_->setFocus();
    else clave_->setFocus();
}

// Every field except the password is trimmed. The password comes back exactly as typed, spaces
// included.
DatosLogin DlgLogin::datos() const {
    return {servidor_->text().trimmed(), base_->text().trimmed(), usuario_->text().trimmed(), clave_->text()};
}

bool PedirLogin(DatosLogin& d) {
    DlgLogin dlg(d);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return false;
    d = dlg.datos();
    return true;
}

DlgLista::DlgLista(const Recordset& rs, const QString& columnaCodigo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Consulta"));
    // The table is sized from RecordCount and FieldCount before filling. The cells are then filled
    // from Rows(), each value turned to text by ValorTexto.
    lista_ = new QTableWidget(rs.RecordCount(), rs.FieldCount(), this);
    lista_->setObjectName(QStringLiteral("lista"));
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (int c = 0; c < rs.FieldCount(); ++c) headers << rs.FieldName(c);
    lista_->setHorizontalHeaderLabels(headers);
    // A negative FieldIndex becomes column 0, the first field.
    colCodigo_ = std::max(0, rs.FieldIndex(columnaCodigo));
    const auto& rows = rs.Rows();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) lista_->setItem(r, c, new QTableWidgetItem(ValorTexto(rows[r][c])));
    // The first row starts selected, so OK without a click picks it.
    if (!rows.isEmpty()) lista_->selectRow(0);
    lista_->horizontalHeader()->setStretchLastSection(true);
    // A double click accepts at once; the clicked row is already the current one.
    connect(lista_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lista_);
    lay->addWidget(buttons);
    resize(520, 400);
}

QString DlgLista::elegido() const {
    int r = lista_->currentRow();
    // Returns empty when no row is current or the current row has no cell in the code column.
    if (r < 0 || !lista_->item(r, colCodigo_)) return QString();
    return lista_->item(r, colCodigo_)->text();
}

bool ElegirDeLista(const Recordset& rs, const QString& columnaCodigo, QString& elegido) {
    DlgLista dlg(rs, columnaCodigo);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return false;
    elegido = dlg.elegido();
    // On accept, returns true when a code came back or some row is current. An accepted dialog
    // over an empty recordset therefore gives false. A current row whose code cell is empty gives
    // true with an empty elegido.
    return !elegido.isEmpty() || dlg.lista()->currentRow() >= 0;
}

DlgFecha::DlgFecha(const QDate& inicial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seleccionar fecha"));
    cal_ = new QCalendarWidget(this);
    cal_->setObjectName(QStringLiteral("calendario"));
    // An invalid initial date opens the calendar on today.
    cal_->setSelectedDate(inicial.isValid() ? inicial : QDate::currentDate());
    cal_->setFirstDayOfWeek(Qt::Monday);
    // The calendar emits activated on a double click or Enter on a date, which accepts with that
    // date.
    connect(cal_, &QCalendarWidget::activated, this, [this] { accept(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cal_);
    lay->addWidget(buttons);
}

QDate DlgFecha::fecha() const { return cal_->selectedDate(); }

int objUtilidadesMostrarError(const VbError& e, const QString& rutina) {
    QString prompt = QStringLiteral("Error %1: %2").arg(e.number()).arg(e.description().trimmed());
    // The title is the error's source alone, or the source followed by " - " and the routine name
    // when one is given.
    QString title = rutina.isEmpty() ? e.source() : e.source() + QStringLiteral(" - ") + rutina;
    return ui::MsgBox(prompt, ui::vbAbortRetryIgnore | ui::vbCritical, title);
}

}  // namespace kv
