/*
 * Writes a report's information and its stream of band and group records to a binary file behind a
 * text header naming its format version, and reads such a file back by replaying the same calls
 * into any SalidaBandas. SalidaGuardada opens its ArchivoEntero in inicio through AbrirGuardado,
 * writes one tagged record per call, and commits the file only in fin through Confirmar.
 * leerGuardado checks the header, reads the report information, then reads tagged records until
 * kFin. It raises kErrArchivoReporte on any stream error or unknown tag. Files of versions 1 to
 * kVersion are read, and fields that older versions lack are skipped.
 */
#include "salidas.h"

#include "outside/vb/errconv.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

namespace kv::rep {

namespace {
// Saved reports by version: 1 the bands; 2 adds the masks of numbers and
// dates; 3 adds the groups (what their continuation pages repeat) and the
// bands kept with the one before. Every version is still read.
const QByteArray kMarca = "KVREPORTE-GUARDADO 3\n";
// versionDe reads exactly kMarca.size() bytes, so an older header matches only while its number
// has as many digits as kVersion's.
constexpr int kVersion = 3;

// Records after the report's information.
enum : quint8 { kFin = 0, kBanda = 1, kAbrirGrupo = 2, kCerrarGrupo = 3 };

int versionDe(const QByteArray& inicio) {
    for (int v = 1; v <= kVersion; ++v)
        if (inicio == "KVREPORTE-GUARDADO " + QByteArray::number(v) + '\n') return v;
    return 0;
}

QDataStream& operator<<(QDataStream& s, const Banda& b) {
    // The field order is the file format: leer reads the same order, skipping conAnterior before
    // version 3 and formato before version 2.
    s << qint32(b.tipo) << b.grupo << b.alto << b.nuevaPaginaDespues << b.conAnterior << quint32(b.items.size());
    for (const Item& it : b.items)
        s << quint8(it.clase) << it.marcas << it.alineacion << it.r << it.texto << it.fuente << it.tam << it.grosor
          << it.color << it.fondo << it.numero << it.imagen << it.formato;
    return s;
}
// Reads a band written by a file of the given version.
QDataStream& leer(QDataStream& s, Banda& b, int version) {
    qint32 tipo = 0;
    quint32 n = 0;
    s >> tipo >> b.grupo >> b.alto >> b.nuevaPaginaDespues;
    if (version >= 3) s >> b.conAnterior;
    s >> n;
    b.tipo = TipoSeccion(tipo);
    // A corrupt count above 100000 marks the stream as damaged instead of resizing to it; the
    // caller sees the non-Ok status and raises its damaged-file error.
    if (n > 100000) {
        s.setStatus(QDataStream::ReadCorruptData);
        return s;
    }
    b.items.resize(n);
    for (Item& it : b.items) {
        quint8 c = 0;
        s >> c >> it.marcas >> it.alineacion >> it.r >> it.texto >> it.fuente >> it.tam >> it.grosor >> it.color >>
            it.fondo >> it.numero >> it.imagen;
        if (version >= 2) s >> it.formato;
        it.clase = Item::Clase(c);
    }
    return s;
}

class SalidaGuardada : public SalidaBandas {
public:
    explicit SalidaGuardada(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        AbrirGuardado(f_, kFormatoReporte);
        f_.write(kMarca);
        s_.setDevice(&f_);
        // The reader sets the same fixed stream version, so the encoding of strings and numbers
        // does not depend on the Qt the program runs with.
        s_.setVersion(QDataStream::Qt_6_0);
        std::vector<double> cols = i.columnas;
        // The page header and footer bands go through operator<< with every current field, and the
        // columns are copied into a QList for the stream.
        s_ << i.titulo << qint32(i.papel) << i.horizontal << i.margenes << i.encabezadoPagina << i.piePagina
           << QList<double>(cols.begin(), cols.end()) << i.fechaImpresion;
    }
    void banda(const Banda& b) override { s_ << quint8(kBanda) << b; }
    void abrirGrupo(int nivel, const Banda& repetida) override {
        s_ << quint8(kAbrirGrupo) << qint32(nivel) << repetida;
    }
    void cerrarGrupo(int nivel) override { s_ << quint8(kCerrarGrupo) << qint32(nivel); }
    void fin() override {
        s_ << quint8(kFin);
        // A failed write is raised here, before Confirmar could put an incomplete file in
        // destino's place.
        if (s_.status() != QDataStream::Ok) FalloArchivo(f_.fileName(), f_.fallo() ? f_.motivo() : f_.errorString());
        Confirmar(f_, kFormatoReporte);
    }

private:
    ArchivoEntero f_;
    QDataStream s_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaGuardada(const QString& destino) {
    return std::make_unique<SalidaGuardada>(destino);
}

bool EsReporteGuardado(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) && versionDe(f.read(kMarca.size())) > 0;
}

namespace {
void leerGuardado(const QString& archivo, SalidaBandas& salida) {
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
    // A header that matches no version from 1 to kVersion (for example, a file of another kind) is
    // reported as damaged before anything reaches salida.
    const int version = versionDe(f.read(kMarca.size()));
    if (version == 0) throw roto();
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    InfoReporte i;
    qint32 papel = 0;
    QList<double> cols;
    s >> i.titulo >> papel >> i.horizontal >> i.margenes;
    leer(s, i.encabezadoPagina, version);
    leer(s, i.piePagina, version);
    s >> cols >> i.fechaImpresion;
    i.papel = papel;
    i.columnas.assign(cols.begin(), cols.end());
    if (s.status() != QDataStream::Ok) throw roto();
    salida.inicio(i);
    for (;;) {
        // Only an Ok read is acted on; the status check below catches a file that ends without its
        // kFin record.
        quint8 marca = 0xff;
        s >> marca;
        if (s.status() != QDataStream::Ok) throw roto();
        if (marca == kFin) break;
        qint32 nivel = 0;
        Banda b;
        switch (marca) {
        case kBanda: leer(s, b, version); break;
        case kAbrirGrupo: leer(s >> nivel, b, version); break;
        case kCerrarGrupo: s >> nivel; break;
        default: throw roto();
        }
        // Group records need a level of at least 1 and exist only from version 3: for example, tag
        // 2 in a version 2 file means the file is damaged.
        if (s.status() != QDataStream::Ok || (marca != kBanda && (nivel < 1 || version < 3))) throw roto();
        if (marca == kBanda) salida.banda(b);
        else if (marca == kAbrirGrupo) salida.abrirGrupo(nivel, b);
        else salida.cerrarGrupo(nivel);
    }
    salida.fin();
}
}  // namespace

// Memory that runs out midway is the usual error.
void LeerReporteGuardado(const QString& archivo, SalidaBandas& salida) {
    MemoriaComoError([&] { leerGuardado(archivo, salida); });
}

}  // namespace kv::rep
