#include "salidas.h"

#include <zlib.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamReader>
#include <cerrno>
#include <map>
#include <xlsxwriter.h>

namespace kv::rep {

QString FormatoNumeroPlanilla(const QString& mascara) {
    // What the mask shows: whole digits (at least minimo), thousands, and
    // between minDec and maxDec decimals; other characters show on the page
    // neither.
    const qsizetype punto = mascara.indexOf(QLatin1Char('.'));
    const QString entera = punto >= 0 ? mascara.left(punto) : mascara;
    bool miles = false, cero = false;
    int minimo = 0;
    for (QChar c : entera) {
        if (c == QLatin1Char(',')) miles = true;
        if (c == QLatin1Char('0')) cero = true;
        if (cero && (c == QLatin1Char('0') || c == QLatin1Char('#'))) ++minimo;
    }
    int minDec = 0, maxDec = 0;
    for (QChar c : punto >= 0 ? mascara.mid(punto + 1) : QString()) {
        if (c == QLatin1Char('0')) minDec = ++maxDec;
        else if (c == QLatin1Char('#')) ++maxDec;
    }
    QString r;
    if (miles) {
        r = QString(std::max(0, 4 - minimo), QLatin1Char('#')) + QString(minimo, QLatin1Char('0'));
        r.insert(r.size() - 3, QLatin1Char(','));
    } else {
        r = minimo > 0 ? QString(minimo, QLatin1Char('0')) : QStringLiteral("#");
    }
    if (punto >= 0)
        r += QLatin1Char('.') + QString(minDec, QLatin1Char('0')) + QString(maxDec - minDec, QLatin1Char('#'));
    return r;
}

QString FormatoFechaPlanilla(const QString& mascara) {
    // The page's reading of the mask: runs of d, m, n (minutes), y, h, s;
    // "/" and ":" the regional separators; any other character as it
    // stands. A spreadsheet takes "m" after an hour as minutes, as the page.
    QString r;
    for (qsizetype i = 0; i < mascara.size();) {
        const QChar c = mascara[i].toLower();
        qsizetype n = 1;
        while (i + n < mascara.size() && mascara[i + n].toLower() == c) ++n;
        const bool dos = n >= 2;
        if (c == QLatin1Char('d')) r += QLatin1String(dos ? "dd" : "d");
        else if (c == QLatin1Char('m') || c == QLatin1Char('n')) r += QLatin1String(dos ? "mm" : "m");
        else if (c == QLatin1Char('y')) r += QLatin1String(n >= 3 ? "yyyy" : "yy");
        else if (c == QLatin1Char('h')) r += QLatin1String(dos ? "hh" : "h");
        else if (c == QLatin1Char('s')) r += QLatin1String(dos ? "ss" : "s");
        else {
            n = 1;
            const QChar x = mascara[i];
            if (x == QLatin1Char('/') || x == QLatin1Char(':') || x == QLatin1Char(' ')) r += x;
            else r += QLatin1Char('\\') + QString(x);
        }
        i += n;
    }
    return r;
}

namespace {
quint16 le16(const QByteArray& b, qsizetype p) { return quint16(uchar(b[p])) | quint16(uchar(b[p + 1])) << 8; }
quint32 le32(const QByteArray& b, qsizetype p) { return quint32(le16(b, p)) | quint32(le16(b, p + 2)) << 16; }

// Whether an XML part reads whole, fed in pieces: its root element opens
// and closes, and nothing else is wrong.
class LectorXml {
public:
    void agregar(const QByteArray& datos) {
        x_.addData(datos);
        while (!x_.atEnd()) {
            x_.readNext();
            if (x_.isStartElement()) ++nivel_, raiz_ = true;
            else if (x_.isEndElement()) --nivel_;
        }
    }
    bool entero() const {
        return raiz_ && nivel_ == 0 && (!x_.hasError() || x_.error() == QXmlStreamReader::PrematureEndOfDocumentError);
    }

private:
    QXmlStreamReader x_;
    int nivel_ = 0;
    bool raiz_ = false;
};

// The stored or deflated bytes of a zip member, inflated: false when they
// don't inflate to the size and checksum the zip's index gives, or an XML
// part doesn't read whole.
bool parteEntera(const QByteArray& zip, qsizetype desde, quint32 comprimido, quint16 metodo, quint32 tamano,
                 quint32 crc, bool xml) {
    LectorXml lector;
    uLong suma = crc32(0, nullptr, 0);
    qint64 total = 0;
    auto tomar = [&](const char* d, qsizetype n) {
        suma = crc32(suma, reinterpret_cast<const Bytef*>(d), uInt(n));
        total += n;
        if (xml) lector.agregar(QByteArray(d, n));
    };
    if (metodo == 0) {
        tomar(zip.constData() + desde, comprimido);
    } else if (metodo == Z_DEFLATED) {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + desde));
        z.avail_in = comprimido;
        QByteArray trozo(64 * 1024, '\0');
        int r = Z_OK;
        while (r == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(trozo.data());
            z.avail_out = uInt(trozo.size());
            r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_OK || r == Z_STREAM_END) tomar(trozo.constData(), trozo.size() - z.avail_out);
            if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // the data ran out midway
        }
        inflateEnd(&z);
        if (r != Z_STREAM_END) return false;
    } else {
        return false;
    }
    return total == tamano && suma == crc && (!xml || lector.entero());
}

// The first part of a zip that is not whole (the index itself, a member);
// empty when every part is.
QString parteIncompleta(const QByteArray& zip) {
    // The end record (no comment) points at the index; each entry of the
    // index at its member.
    const qsizetype fin = zip.size() - 22;
    if (fin < 0 || !zip.mid(fin).startsWith("PK\x05\x06") || le16(zip, fin + 20) != 0)
        return QStringLiteral("el final del archivo");
    const quint16 entradas = le16(zip, fin + 10);
    const qsizetype indice = le32(zip, fin + 16);
    if (entradas == 0 || indice + qsizetype(le32(zip, fin + 12)) != fin) return QStringLiteral("el índice del archivo");
    qsizetype p = indice;
    for (int i = 0; i < entradas; ++i) {
        if (p + 46 > fin || le32(zip, p) != 0x02014b50) return QStringLiteral("el índice del archivo");
        const quint16 metodo = le16(zip, p + 10);
        const quint32 crc = le32(zip, p + 16), comprimido = le32(zip, p + 20), tamano = le32(zip, p + 24);
        const quint16 largoNombre = le16(zip, p + 28);
        const qsizetype local = le32(zip, p + 42);
        const QString nombre = QString::fromUtf8(zip.mid(p + 46, largoNombre));
        p += 46 + largoNombre + le16(zip, p + 30) + le16(zip, p + 32);
        if (p > fin || local + 30 > indice || le32(zip, local) != 0x04034b50) return nombre;
        const qsizetype datos = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const bool xml = nombre.endsWith(QLatin1String(".xml")) || nombre.endsWith(QLatin1String(".rels"));
        if (datos + qsizetype(comprimido) > indice || !parteEntera(zip, datos, comprimido, metodo, tamano, crc, xml))
            return nombre;
    }
    return QString();
}

class SalidaXlsx : public SalidaBandas {
public:
    explicit SalidaXlsx(const QString& destino) : destino_(destino) {
        // A link is followed: the file it names is the one replaced.
        const QFileInfo enlace(destino);
        if (enlace.isSymLink() && enlace.exists()) destino_ = enlace.canonicalFilePath();
        temporal_ = QFileInfo(destino_).absolutePath() + QStringLiteral("/.~") +
                    QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    }
    ~SalidaXlsx() override {
        if (libro_) workbook_close(libro_);
        QFile::remove(temporal_);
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
        // Columns as wide as on the page (a character is about 2 mm); set at
        // the end, when the numbers and dates that must fit are known.
        double ancho = i.tamanoPagina().width() - i.margenes.left() - i.margenes.right();
        anchos_.clear();
        for (size_t c = 0; c < cols_.size(); ++c)
            anchos_.push_back(std::max(4.0, ((c + 1 < cols_.size() ? cols_[c + 1] : ancho) - cols_[c]) / 2.0));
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
                if (it->tiene(Item::EsNumero)) {
                    e = worksheet_write_number(hoja_, fila_, col, it->numero, f);
                    caber(col, it->texto.size());
                } else if (esFecha(*it)) {
                    const QDate d = QDate::fromJulianDay(qint64(it->numero));
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    e = worksheet_write_datetime(hoja_, fila_, col, &dt, f);
                    // the reader's short date may be longer than the page's
                    caber(col, it->formato.isEmpty() ? std::max<qsizetype>(it->texto.size(), 10) : it->texto.size());
                } else {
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
        for (size_t c = 0; c < anchos_.size(); ++c)
            worksheet_set_column(hoja_, lxw_col_t(c), lxw_col_t(c), anchos_[c], nullptr);
        errno = 0;
        lxw_error e = workbook_close(libro_);
        const int error = errno;
        libro_ = nullptr;
        if (e != LXW_NO_ERROR) FalloArchivo(destino_, MotivoDeEscritura(error, QString::fromUtf8(lxw_strerror(e))));
        guardar();
    }

private:
    // The library writes the spreadsheet to a temporary file without telling
    // every failed write (the parts it keeps in temporary files are zipped
    // as far as they were written): the spreadsheet is saved only when each
    // of its parts reads whole. It goes to its place through a file saved
    // only whole, with the program's mark as the comment of the zip's end
    // record (its last 22 bytes, a comment length of 0 in the last two), so
    // that it can be told from spreadsheets the program did not write.
    void guardar() {
        QFile hecha(temporal_);
        if (!hecha.open(QIODevice::ReadOnly)) FalloArchivo(destino_, hecha.errorString());
        const QByteArray zip = hecha.readAll();
        hecha.close();
        QFile::remove(temporal_);
        const QString parte = parteIncompleta(zip);
        if (!parte.isEmpty())
            FalloArchivo(destino_, QStringLiteral("la planilla quedó incompleta (%1): no queda espacio en el disco o "
                                                  "el archivo supera el tamaño que el sistema permite escribir")
                                       .arg(parte));
        const QByteArray marca = kMarcaPrograma.toLatin1();
        ArchivoEntero f(destino_);
        AbrirGuardado(f, kFormatoXls);
        f.write(zip.left(zip.size() - 2));
        f.write(QByteArray(1, char(marca.size())) + '\0' + marca);
        Confirmar(f, kFormatoXls);
    }
    // Numbers and dates don't spill into the next cell as texts do: their
    // column takes the characters they show, and one to spare.
    void caber(lxw_col_t col, qsizetype caracteres) {
        if (col < anchos_.size()) anchos_[col] = std::max(anchos_[col], double(caracteres + 1));
    }
    // A date a spreadsheet can hold (from 1900 on); others stay texts.
    static bool esFecha(const Item& it) {
        return it.tiene(Item::EsFecha) && QDate::fromJulianDay(qint64(it.numero)).year() >= 1900;
    }
    // The cell format of an item: its style and, for numbers and dates, the
    // spreadsheet form of its mask.
    lxw_format* formato(const Item& it) {
        const int estilo = (it.tiene(Item::Negrita) ? 1 : 0) | (it.tiene(Item::Cursiva) ? 2 : 0) |
                           ((it.alineacion & Qt::AlignRight) ? 8 : 0) | ((it.alineacion & Qt::AlignHCenter) ? 16 : 0);
        QString numero;  // empty: none; "14": the reader's short date
        if (it.tiene(Item::EsNumero))
            numero = it.formato.isEmpty() ? QStringLiteral("General") : FormatoNumeroPlanilla(it.formato);
        else if (esFecha(it)) numero = it.formato.isEmpty() ? QStringLiteral("14") : FormatoFechaPlanilla(it.formato);
        const auto clave = std::make_pair(estilo, numero);
        auto f = formatos_.find(clave);
        if (f != formatos_.end()) return f->second;
        lxw_format* x = workbook_add_format(libro_);
        if (estilo & 1) format_set_bold(x);
        if (estilo & 2) format_set_italic(x);
        if (numero == QLatin1String("14")) format_set_num_format_index(x, 14);
        else if (!numero.isEmpty()) format_set_num_format(x, numero.toUtf8().constData());
        if (estilo & 8) format_set_align(x, LXW_ALIGN_RIGHT);
        if (estilo & 16) format_set_align(x, LXW_ALIGN_CENTER);
        formatos_[clave] = x;
        return x;
    }
    QString destino_, temporal_;
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    std::vector<double> cols_;
    std::vector<double> anchos_;  // of each column, in characters
    std::map<std::pair<int, QString>, lxw_format*> formatos_;
    lxw_row_t fila_ = 0;
    InfoReporte info_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaPlanilla(const QString& destino) {
    return std::make_unique<SalidaXlsx>(destino);
}

}  // namespace kv::rep
