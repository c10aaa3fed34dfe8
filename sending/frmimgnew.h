// The image viewer: one image file shown fitted into the window and centred,
// fitted again whenever the window is resized (never enlarged beyond the
// picture's own size). The caller sets pImagen, shows it modally and
// deletes it when it closes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

namespace kv {

class CuadroImagen;

class FrmImgNew : public QDialog {
    Q_OBJECT
public:
    explicit FrmImgNew(QWidget* parent = nullptr);

    // The image to show: a path, relative ones to the program folder.
    QString pImagen;

    // Paints the picture into the box, fitted and centred.
    void Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Loads the image (run when the window is first shown). A picture that
    // can't be loaded goes to the error dialog: Retry loads again, Ignore and
    // Abort leave the window empty.
    void Form_Load();
    void Form_Resize();

    CuadroImagen* Picture1;
    QImage Image1;
    bool cargado_ = false;
};

}  // namespace kv
