#include "salidas.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kv::rep {

namespace {
// The first line of a saved report; version 1 (before the masks of numbers
// and dates were kept) is still read.
const QByteArray kMarca = "KVREPORTE-GUARDADO 2\n";
const QByteArray kMarcaVersion1 = "KVREPORTE-GUARDADO 1\n";

QDataStream& operator<<(QDataStream& s, const Banda& b) {
    s << qint32(b.tipo) << b.grupo << b.alto << b.nuevaPaginaDespues << quint32(b.items.size());
    for (const Item& it : b.items)
        s << quint8(it.clase) << it.marcas << it.alineacion << it.r << it.texto << it.fuente << it.tam << it.grosor
          << it.color << it.fondo << it.numero << it.imagen << it.formato;
    return s;
}
// Reads a band of a file of the given version.
void leerBanda(QDataStream& s, Banda& b, int version) {
    qint32 tipo = 0;
    quint32 n = 0;
    s >> tipo >> b.grupo >> b.alto >> b.nuevaPaginaDespues >> n;
    b.tipo = TipoSeccion(tipo);
    if (n > 100000) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    b.items.resize(n);
    for (Item& it : b.items) {
        quint8 c = 0;
        s >> c >> it.marcas >> it.alineacion >> it.r >> it.texto >> it.fuente >> it.tam >> it.grosor >> it.color >>
            it.fondo >> it.numero >> it.imagen;
        if (version >= 2) s >> it.formato;
        it.clase = Item::Clase(c);
    }
}

class SalidaGuardada : public SalidaBandas {
public:
    explicit SalidaGuardada(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        AbrirGuardado(f_);
        f_.write(kMarca);
        s_.setDevice(&f_);
        s_.setVersion(QDataStream::Qt_6_0);
        std::vector<double> cols = i.columnas;
        s_ << i.titulo << qint32(i.papel) << i.horizontal << i.margenes << i.encabezadoPagina << i.piePagina
           << QList<double>(cols.begin(), cols.end()) << i.fechaImpresion;
    }
    void banda(const Banda& b) override { s_ << quint8(1) << b; }
    void fin() override {
        s_ << quint8(0);
        if (s_.status() != QDataStream::Ok) FalloArchivo(f_.fileName(), f_.errorString());
        Confirmar(f_);
    }

private:
    QSaveFile f_;
    QDataStream s_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaGuardada(const QString& destino) {
    return std::make_unique<SalidaGuardada>(destino);
}

bool EsReporteGuardado(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray marca = f.read(kMarca.size());
    return marca == kMarca || marca == kMarcaVersion1;
}

void LeerReporteGuardado(const QString& archivo, SalidaBandas& salida) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(kErrArchivoReporte,
                      QStringLiteral("No se puede abrir el reporte %1: %2").arg(archivo, f.errorString()), kOrigen);
    auto roto = [&]() {
        return VbError(
            kErrArchivoReporte,
            QStringLiteral("El reporte guardado %1 está dañado o incompleto").arg(QDir::toNativeSeparators(archivo)),
            kOrigen);
    };
    const QByteArray marca = f.read(kMarca.size());
    if (marca != kMarca && marca != kMarcaVersion1) throw roto();
    const int version = marca == kMarca ? 2 : 1;
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    InfoReporte i;
    qint32 papel = 0;
    QList<double> cols;
    s >> i.titulo >> papel >> i.horizontal >> i.margenes;
    leerBanda(s, i.encabezadoPagina, version);
    leerBanda(s, i.piePagina, version);
    s >> cols >> i.fechaImpresion;
    i.papel = papel;
    i.columnas.assign(cols.begin(), cols.end());
    if (s.status() != QDataStream::Ok) throw roto();
    salida.inicio(i);
    for (;;) {
        quint8 marca = 2;
        s >> marca;
        if (s.status() != QDataStream::Ok || marca > 1) throw roto();
        if (marca == 0) break;
        Banda b;
        leerBanda(s, b, version);
        if (s.status() != QDataStream::Ok) throw roto();
        salida.banda(b);
    }
    salida.fin();
}

}  // namespace kv::rep
