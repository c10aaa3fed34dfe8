#include "salidas.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace kv::rep {

namespace {
class SalidaXlsx : public SalidaBandas {
public:
    explicit SalidaXlsx(const QString& destino) : destino_(destino) {
        temporal_ = QFileInfo(destino).absolutePath() + QStringLiteral("/.~") +
                    QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    }
    ~SalidaXlsx() override {
        if (libro_) workbook_close(libro_);
        if (!hecho_) QFile::remove(temporal_);
    }
    void inicio(const InfoReporte& i) override {
        info_ = i;
        if (!QFileInfo(QFileInfo(destino_).absolutePath()).isDir())
            FalloArchivo(destino_, QStringLiteral("la carpeta no existe"));
        libro_ = workbook_new(temporal_.toUtf8().constData());
        if (!libro_) FalloArchivo(destino_, QStringLiteral("no se pudo crear la planilla"));
        hoja_ = workbook_add_worksheet(libro_, nullptr);
        cols_ = i.columnas;
        if (cols_.empty()) cols_.push_back(0);
        double ancho = i.tamanoPagina().width() - i.margenes.left() - i.margenes.right();
        for (size_t c = 0; c < cols_.size(); ++c) {
            double w = (c + 1 < cols_.size() ? cols_[c + 1] : ancho) - cols_[c];
            worksheet_set_column(hoja_, lxw_col_t(c), lxw_col_t(c), std::max(4.0, w / 2.0), nullptr);
        }
        banda(i.encabezadoPagina);
    }
    void banda(const Banda& b) override {
        std::map<int, std::vector<const Item*>> lineas;
        for (const Item& it : b.items)
            if (it.clase == Item::Texto && !it.texto.isEmpty()) lineas[qRound(it.r.y())].push_back(&it);
        for (auto& [y, items] : lineas) {
            if (fila_ >= 1048575)
                throw VbError(kErrExportacion,
                              QStringLiteral("El reporte tiene más filas de las que admite una planilla"), kOrigen);
            for (const Item* it : items) {
                auto c = std::upper_bound(cols_.begin(), cols_.end(), it->r.x() + 0.25);
                lxw_col_t col = lxw_col_t(c == cols_.begin() ? 0 : (c - cols_.begin()) - 1);
                lxw_format* f = formato(*it);
                lxw_error e;
                if (it->tiene(Item::EsNumero)) e = worksheet_write_number(hoja_, fila_, col, it->numero, f);
                else {
                    QString t = it->tiene(Item::NumeroPagina) ? QStringLiteral("1") : it->texto;
                    e = worksheet_write_string(hoja_, fila_, col, t.toUtf8().constData(), f);
                }
                if (e != LXW_NO_ERROR)
                    throw VbError(
                        kErrExportacion,
                        QStringLiteral("Error al escribir la planilla: %1").arg(QString::fromUtf8(lxw_strerror(e))),
                        kOrigen);
            }
            ++fila_;
        }
    }
    void fin() override {
        banda(info_.piePagina);
        lxw_error e = workbook_close(libro_);
        libro_ = nullptr;
        if (e != LXW_NO_ERROR) FalloArchivo(destino_, QString::fromUtf8(lxw_strerror(e)));
        QFile::remove(destino_);
        if (!QFile::rename(temporal_, destino_))
            FalloArchivo(destino_, QStringLiteral("no se pudo reemplazar el archivo"));
        hecho_ = true;
    }

private:
    lxw_format* formato(const Item& it) {
        int clave = (it.tiene(Item::Negrita) ? 1 : 0) | (it.tiene(Item::Cursiva) ? 2 : 0) |
                    (it.tiene(Item::EsNumero) ? 4 : 0) | ((it.alineacion & Qt::AlignRight) ? 8 : 0) |
                    ((it.alineacion & Qt::AlignHCenter) ? 16 : 0) |
                    (it.tiene(Item::EsNumero) && it.numero != std::floor(it.numero) ? 32 : 0);
        auto f = formatos_.find(clave);
        if (f != formatos_.end()) return f->second;
        lxw_format* x = workbook_add_format(libro_);
        if (clave & 1) format_set_bold(x);
        if (clave & 2) format_set_italic(x);
        if (clave & 4) format_set_num_format(x, (clave & 32) ? "#,##0.00" : "#,##0.####");
        if (clave & 8) format_set_align(x, LXW_ALIGN_RIGHT);
        if (clave & 16) format_set_align(x, LXW_ALIGN_CENTER);
        formatos_[clave] = x;
        return x;
    }
    QString destino_, temporal_;
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    std::vector<double> cols_;
    std::map<int, lxw_format*> formatos_;
    lxw_row_t fila_ = 0;
    InfoReporte info_;
    bool hecho_ = false;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaPlanilla(const QString& destino) {
    return std::make_unique<SalidaXlsx>(destino);
}

}  // namespace kv::rep
