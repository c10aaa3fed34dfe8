/*
 * Implements the notice box as a fixed-size modal dialog. Its title and label come from the public
 * fields, and a single-shot timer hides it after Espera seconds. The first show runs Form_Load
 * once, which centres the box and copies the fields to the window. Each window activation restarts
 * the timer, and any hide stops it. "&Aceptar" stops the timer, clears the box and accepts it.
 * MostrarAviso fills a stack instance and runs it through ui::ExecDialog.
 */
#include "aviso.h"

#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kv {

FrmMsgBox::FrmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("Aviso al operador"));
    // The fixed client size comes from the twips layout kCliente in aviso.h, so the box has no
    // resizing.
    setFixedSize(Pixeles(aviso::kCliente.width), Pixeles(aviso::kCliente.height));
    LblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    LblMensaje->setWordWrap(true);
    LblMensaje->setAlignment(Qt::AlignCenter);
    LblMensaje->setGeometry(EnPixeles(aviso::kEtiqueta));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(EnPixeles(aviso::kBoton));
    CmdAceptar->setDefault(true);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    // The timed wait runs inside the event loop of the modal show: the
    // program stays responsive and "&Aceptar" can end it early.
    espera_ = new QTimer(this);
    espera_->setSingleShot(true);
    // The timeout hides the box instead of accepting it; event() then sees the Hide and stops the
    // timer.
    connect(espera_, &QTimer::timeout, this, [this] { hide(); });
}

bool FrmMsgBox::Esperando() const { return espera_->isActive(); }

void FrmMsgBox::Form_Load() {
    // A failed centring is passed over, so the title and message below are still set.
    IgnoreErrors({
        [this] { CentrarEnPantalla(*this, aviso::kCliente); },
    });
    setWindowTitle(Titulo);
    LblMensaje->setText(Mensaje);
}

void FrmMsgBox::Form_Activate() {
    // Each activation starts a new wait of the full length.
    if (Espera > 0) espera_->start(int(Espera) * 1000);
}

void FrmMsgBox::CmdAceptar_Click() {
    // The timer is stopped first so that a timeout still pending cannot hide the box after it has
    // been accepted.
    espera_->stop();
    IgnoreErrors({
        [this] { setWindowTitle(QStringLiteral("ATENCION")); },
        [this] { LblMensaje->clear(); },
        [this] { done(QDialog::Accepted); },
    });
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    LblMensaje->setText(Mensaje);
    LblMensaje->repaint();
}

void FrmMsgBox::showEvent(QShowEvent* e) {
    // cargado_ lets Form_Load run only on the first show, even if the same box is shown again.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
    // Activation is requested so the box takes focus; when the WindowActivate arrives, event()
    // starts the timed wait.
    activateWindow();
}

bool FrmMsgBox::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    // Every hide, whether from the timer, the button or elsewhere, stops a running wait, so
    // Esperando turns false.
    if (e->type() == QEvent::Hide) espera_->stop();
    return QDialog::event(e);
}

void MostrarAviso(const QString& mensaje, const QString& titulo, int16_t espera) {
    // The fields are set before the modal show so that Form_Load copies them to the window.
    FrmMsgBox aviso;
    aviso.Mensaje = mensaje;
    aviso.Titulo = titulo;
    aviso.Espera = espera;
    ui::ExecDialog(aviso);
}

}  // namespace kv
