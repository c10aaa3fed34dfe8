/*
 * Turns report bands into a PDF. SalidaPdf opens a file that is saved only when complete and puts
 * a 600 dpi PDF writer on it. A chain is built over that writer: a Paginador lays bands out into
 * pages, an optional SalidaCopias holds the pages back, and a SalidaDispositivo paints them. Calls
 * go inicio, then bands and group openings and closings, then fin.
 */
#include "salidas.h"

#include <QPdfWriter>

namespace kv::rep {

namespace {
// Pages kept until the end, then handed on once per copy.
class SalidaCopias : public SalidaPaginas {
public:
    SalidaCopias(SalidaPaginas& destino, int copias) : destino_(destino), copias_(copias) {}
    void inicio(const InfoReporte& info) override { destino_.inicio(info); }
    void pagina(const Pagina& p) override { paginas_.push_back(p); }
    // With 2 copies of pages A and B, the device gets A, B, A, B. It is started once and finished
    // once.
    void fin() override {
        for (int i = 0; i < copias_; ++i)
            for (const Pagina& p : paginas_) destino_.pagina(p);
        destino_.fin();
    }

private:
    SalidaPaginas& destino_;
    int copias_;
    std::vector<Pagina> paginas_;
};

// PDF through a paged writer on a file saved when complete.
class SalidaPdf : public SalidaBandas {
public:
    // A copy count below 1 counts as one.
    SalidaPdf(const QString& destino, int copias) : f_(destino), copias_(std::max(1, copias)) {}
    void inicio(const InfoReporte& i) override {
        AbrirGuardado(f_, kFormatoPdf);
        escritor_ = std::make_unique<QPdfWriter>(&f_);
        escritor_->setResolution(600);
        escritor_->setTitle(i.titulo);
        escritor_->setCreator(kMarcaPrograma);  // tells the program's PDFs from other files
        dispositivo_ = std::make_unique<SalidaDispositivo>(*escritor_);
        // The copier sits between pages and device only for more than one copy.
        if (copias_ > 1) copiador_ = std::make_unique<SalidaCopias>(*dispositivo_, copias_);
        paginador_ = std::make_unique<Paginador>(copiador_ ? static_cast<SalidaPaginas&>(*copiador_) : *dispositivo_);
        paginador_->inicio(i);
    }
    void banda(const Banda& b) override { paginador_->banda(b); }
    void abrirGrupo(int nivel, const Banda& repetida) override { paginador_->abrirGrupo(nivel, repetida); }
    void cerrarGrupo(int nivel) override { paginador_->cerrarGrupo(nivel); }
    void fin() override {
        paginador_->fin();
        // Each piece is destroyed before the one it refers to: the paginador before the copier or
        // device, the device before the writer, and the writer before the file is confirmed.
        paginador_.reset();
        copiador_.reset();
        dispositivo_.reset();
        escritor_.reset();
        Confirmar(f_, kFormatoPdf);
    }

private:
    ArchivoEntero f_;
    int copias_;
    std::unique_ptr<QPdfWriter> escritor_;
    std::unique_ptr<SalidaDispositivo> dispositivo_;
    std::unique_ptr<SalidaCopias> copiador_;
    std::unique_ptr<Paginador> paginador_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaPdf(const QString& destino, int copias) {
    return std::make_unique<SalidaPdf>(destino, copias);
}

}  // namespace kv::rep
