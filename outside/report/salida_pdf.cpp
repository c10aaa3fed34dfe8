#include "salidas.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace kv::rep {

namespace {
// PDF through a paged writer on a file saved when complete.
class SalidaPdf : public SalidaBandas {
public:
    explicit SalidaPdf(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        AbrirGuardado(f_);
        escritor_ = std::make_unique<QPdfWriter>(&f_);
        escritor_->setResolution(600);
        escritor_->setTitle(i.titulo);
        escritor_->setCreator(QStringLiteral("kvfamily"));
        dispositivo_ = std::make_unique<SalidaDispositivo>(*escritor_);
        paginador_ = std::make_unique<Paginador>(*dispositivo_);
        paginador_->inicio(i);
    }
    void banda(const Banda& b) override { paginador_->banda(b); }
    void abrirGrupo(int nivel, const Banda& repetida) override { paginador_->abrirGrupo(nivel, repetida); }
    void cerrarGrupo(int nivel) override { paginador_->cerrarGrupo(nivel); }
    void fin() override {
        paginador_->fin();
        paginador_.reset();
        dispositivo_.reset();
        escritor_.reset();
        Confirmar(f_);
    }

private:
    QSaveFile f_;
    std::unique_ptr<QPdfWriter> escritor_;
    std::unique_ptr<SalidaDispositivo> dispositivo_;
    std::unique_ptr<Paginador> paginador_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaPdf(const QString& destino) { return std::make_unique<SalidaPdf>(destino); }

}  // namespace kv::rep
