// The family's small dialogs: login, pick list, date picker, error dialog.
// Every one runs through the dialog seam (seams.h).
#pragma once

#include "outside/vb/vb.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QTableWidget;
class QCalendarWidget;

namespace kv {

class Recordset;

struct DatosLogin {
    QString servidor, base, usuario, clave;
};

// Login dialog: object names "servidor", "base", "usuario", "clave".
class DlgLogin : public QDialog {
    Q_OBJECT
public:
    explicit DlgLogin(const DatosLogin& d, QWidget* parent = nullptr);
    DatosLogin datos() const;

private:
    QLineEdit *servidor_, *base_, *usuario_, *clave_;
};
bool PedirLogin(DatosLogin& d);

// Pick list over the rows of a recordset: object name "lista"; the chosen
// row's code column comes back.
class DlgLista : public QDialog {
    Q_OBJECT
public:
    DlgLista(const Recordset& rs, const QString& columnaCodigo, QWidget* parent = nullptr);
    QString elegido() const;
    QTableWidget* lista() const { return lista_; }

private:
    QTableWidget* lista_;
    int colCodigo_ = 0;
};
bool ElegirDeLista(const Recordset& rs, const QString& columnaCodigo, QString& elegido);

// Date picker: object name "calendario".
class DlgFecha : public QDialog {
    Q_OBJECT
public:
    explicit DlgFecha(const QDate& inicial, QWidget* parent = nullptr);
    QDate fecha() const;
    QCalendarWidget* calendario() const { return cal_; }

private:
    QCalendarWidget* cal_;
};

// The utility object's error dialog (Abort, Retry, Ignore) with the routine name.
int objUtilidadesMostrarError(const VbError& e, const QString& rutina);

}  // namespace kv
