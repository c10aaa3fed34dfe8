// The report window "Control de Quevandil por Proveedor": report type, date
// range and supplier range, and the toolbar that runs the report.
#pragma once

#include "outside/vb/errconv.h"

#include <QRadioButton>
#include <QVector>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kv {

class TBarRep;

// The path of the report file of the last "MENSAJE" request.
extern QString gArchivoExportado;

// Where the report file of a "MENSAJE" request goes on to, with the
// window's title as subject (wired by the program to the sending window,
// shown modally); it returns the file it made of the report file (the PDF
// attached), or an empty text. Once it returns both temporary files are
// removed. Unset: the report file stays in the temporary folder.
extern std::function<QString(const QString& archivo, const QString& asunto)> gEnviarArchivo;

class Rp_Quevandil : public QWidget {
    Q_OBJECT
public:
    explicit Rp_Quevandil(QWidget* parent = nullptr);

    // The load: start-up of the program (connection, settings, skin).
    void Form_Load();
    // The unload: ends the program.
    void Form_Unload();

    void TBarRep1_ButtonClick(const QString& key);
    void ConsultarCampo();
    // The report request: ranges, selection formula, formulas, report file,
    // print to the destination the toolbar chose.
    void ImprimirReporte();

    QVector<QLineEdit*>& txtfields() { return txtfields_; }
    QRadioButton* OptTipoRep(int i) const { return opt_[i]; }
    TBarRep* toolbar() const { return tbar_; }
    int campoRecordado() const { return indice_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void txtfields_GotFocus(int index);
    void txtfields_LostFocus(int index);
    void txtfields_KeyDown(int index, int keyCode);
    void txtfields_KeyPress(int index, int& keyAscii);
    void txtfields_MouseDown(int index, int button);
    // Errors of the handlers: the error dialog (Retry repeats the handler,
    // Cancel leaves it); the window stays open.
    static ErrorReporter reportador(const QString& rutina);
    // A field's event: true when it is consumed.
    bool manejarEventoCampo(int index, QEvent* e);

    TBarRep* tbar_;
    QRadioButton* opt_[2];
    QVector<QLineEdit*> txtfields_;
    int indice_ = 0;
    bool cerrando_ = false;
};

}  // namespace kv
