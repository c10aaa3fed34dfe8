/*
 * Keeps the entries of a remote directory listing and turns single lines of a server's listing
 * answer into entries. LeerLineaMLSD and LeerLineaLIST fill an EntradaListado from one line and
 * accept it only when NombreSeguro approves the name. The result can then go into a cDirList
 * through Add, which refuses an exact duplicate name, and be looked up by 1-based position or by
 * name. Names keep the server's bytes: NombreDeBytes holds each byte of a non-UTF-8 name as
 * U+DC80..U+DCFF, BytesDeNombre turns it back byte for byte, and NombreVisible reads those bytes
 * through the Windows code page for display.
 */
#include "cdirlist.h"

#include "outside/vb/paginacodigos.h"
#include "outside/vb/vb.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>

namespace kv::ftp {

// The cells follow the order A C D H N O R S T, not bit order: a read-only directory gives " - "
// twice, then " D ", then " - " four times, " R ", " - " twice.
QString cDirItem::TextoAtributos() const {
    auto celda = [](bool on, const char* letra) {
        return on ? QStringLiteral(" %1 ").arg(QLatin1String(letra)) : QStringLiteral(" - ");
    };
    return celda(Archive, "A") + celda(Compressed, "C") + celda(Directory, "D") + celda(Hidden, "H") +
           celda(Normal, "N") + celda(Offline, "O") + celda(ReadOnly, "R") + celda(System, "S") + celda(Temporary, "T");
}

QString cDirItem::TextoNombre() const { return NombreVisible(Filename); }

namespace {
// The characters that stand for the bytes of a name that is not UTF-8.
constexpr char16_t kByteBajo = 0xDC80, kByteAlto = 0xDCFF;
bool esByte(QChar c) { return c.unicode() >= kByteBajo && c.unicode() <= kByteAlto; }
}  // namespace

QString NombreDeBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (!utf8.hasError()) return texto;
    texto.clear();
    texto.reserve(bytes.size());
    // Once any byte is invalid, the whole name is held by bytes, so even its valid multibyte
    // characters become byte characters; bytes 41 F1 6F give "A", U+DCF1, "o".
    for (char b : bytes) texto += uchar(b) < 0x80 ? QChar(uchar(b)) : QChar(char16_t(0xDC00 + uchar(b)));
    return texto;
}

QByteArray BytesDeNombre(const QString& nombre) {
    // A name with no byte characters is plain text, and its UTF-8 is already its bytes.
    if (std::none_of(nombre.begin(), nombre.end(), esByte)) return nombre.toUtf8();
    QByteArray b;
    b.reserve(nombre.size());
    for (qsizetype i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre[i];
        // A pair is encoded together, because encoding one surrogate alone would not give the
        // character's four bytes.
        if (c.isHighSurrogate() && i + 1 < nombre.size() && nombre[i + 1].isLowSurrogate())
            b += QStringView(nombre).mid(i++, 2).toUtf8();  // a character beyond the first plane
        else if (esByte(c)) b += char(c.unicode() - 0xDC00);
        else b += QString(c).toUtf8();
    }
    return b;
}

QString NombreVisible(const QString& nombre) {
    if (std::none_of(nombre.begin(), nombre.end(), esByte)) return nombre;
    return DeCodigos(BytesDeNombre(nombre), QLatin1String(kPaginaWindows));
}

void cDirList::Add(int32_t a, const QDateTime& creacion, const QDateTime& acceso, const QDateTime& escritura,
                   int64_t tamano, const QString& nombre) {
    // The comparison is exact and case-sensitive, so "README" and "readme" both fit; each Add
    // scans every entry, so filling n entries costs about n² comparisons.
    for (const cDirItem& it : items_)
        if (it.Filename == nombre)
            throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"),
                          QStringLiteral("cDirList"));
    cDirItem it;
    // Each flag is true when its bit is set in the mask; bits outside these nine are ignored.
    it.ReadOnly = a & kAttrReadOnly;
    it.Hidden = a & kAttrHidden;
    it.System = a & kAttrSystem;
    it.Directory = a & kAttrDirectory;
    it.Archive = a & kAttrArchive;
    it.Normal = a & kAttrNormal;
    it.Temporary = a & kAttrTemporary;
    it.Compressed = a & kAttrCompressed;
    it.Offline = a & kAttrOffline;
    it.CreationTime = creacion;
    it.LastAccessTime = acceso;
    it.LastWriteTime = escritura;
    it.FileSize = tamano;
    it.Filename = nombre;
    items_.push_back(std::move(it));
}

void cDirList::Clear() { items_.clear(); }

const cDirItem& cDirList::Item(int index) const {
    if (index < 1 || index > Count())
        throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QStringLiteral("cDirList"));
    return items_[size_t(index - 1)];
}

const cDirItem* cDirList::Buscar(const QString& key) const {
    // The exact name first; otherwise the one name that differs only in
    // case (none when several do).
    const cDirItem* parecido = nullptr;
    // An exact match returns at once, even after case-only matches were counted.
    int parecidos = 0;
    for (const cDirItem& it : items_) {
        if (it.Filename == key) return &it;
        if (it.Filename.compare(key, Qt::CaseInsensitive) == 0) {
            parecido = &it;
            ++parecidos;
        }
    }
    // With entries "Readme" and "README", the key "readme" matches both only by case, so the
    // result is null.
    return parecidos == 1 ? parecido : nullptr;
}

const cDirItem& cDirList::Item(const QString& key) const {
    if (const cDirItem* it = Buscar(key)) return *it;
    throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                  QStringLiteral("cDirList"));
}

QDateTime FileTimeToLocalDate(int64_t fileTime) {
    // 11644473600 seconds lie between 1 January 1601 and 1 January 1970.
    const int64_t ms = fileTime / 10000 - int64_t(11644473600) * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

bool NombreSeguro(const QString& nombre) {
    // "a/b" and a name holding a tab are refused, because both fail this test or the loop below.
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..")) return false;
    for (QChar c : nombre)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

namespace {

// The single check that every entry from either reader must pass.
bool aceptable(EntradaListado& e) { return NombreSeguro(e.nombre); }

int32_t atributosArchivo(bool soloLectura) { return kAttrNormal | (soloLectura ? kAttrReadOnly : 0); }

}  // namespace

bool LeerLineaMLSD(const QString& lineaEntera, EntradaListado& e) {
    QString linea = lineaEntera;
    while (linea.endsWith(u'\r') || linea.endsWith(u'\n')) linea.chop(1);
    // The facts end at the first space; everything after it, spaces included, is the name.
    const int sp = linea.indexOf(u' ');
    if (sp < 0) return false;
    // The entry is reset only after a space was found, so a line without a space leaves `e`
    // untouched.
    e = EntradaListado();
    e.nombre = linea.mid(sp + 1);
    QString tipo;
    QString perm;
    bool conPerm = false;
    // Fact names compare case-insensitively; facts without "=" and unknown facts are skipped.
    for (const QString& hecho : linea.left(sp).split(u';', Qt::SkipEmptyParts)) {
        const int eq = hecho.indexOf(u'=');
        if (eq < 0) continue;
        const QString clave = hecho.left(eq).toLower();
        const QString valor = hecho.mid(eq + 1);
        if (clave == QLatin1String("type")) {
            tipo = valor.toLower();
        } else if (clave == QLatin1String("size")) {
            e.tamano = valor.toLongLong();
        } else if (clave == QLatin1String("modify")) {
            // Only the first 14 digits are read, so fractional seconds such as ".123" are dropped;
            // the time is taken as UTC.
            QDateTime t = QDateTime::fromString(valor.left(14), QStringLiteral("yyyyMMddHHmmss"));
            t.setTimeSpec(Qt::UTC);
            if (t.isValid()) e.modificado = t.toLocalTime();
        } else if (clave == QLatin1String("perm")) {
            perm = valor.toLower();
            conPerm = true;
        }
    }
    // The listed directory itself and its parent are not entries.
    if (tipo == QLatin1String("cdir") || tipo == QLatin1String("pdir")) return false;
    if (tipo == QLatin1String("dir")) {
        e.atributos = kAttrDirectory;
        e.tamano = 0;
    } else {
        // Read-only only when a perm fact exists and grants neither write nor append: "perm=r" is
        // read-only, while a missing perm fact leaves the file writable.
        e.atributos = atributosArchivo(conPerm && !perm.contains(u'w') && !perm.contains(u'a'));
    }
    return aceptable(e);
}

bool LeerLineaLIST(const QString& lineaEntera, EntradaListado& e, const QDateTime& ahora) {
    QString linea = lineaEntera;
    while (linea.endsWith(u'\r') || linea.endsWith(u'\n')) linea.chop(1);
    e = EntradaListado();
    // Regular expressions take valid text only: the bytes of a name that is
    // not UTF-8 are matched as another character, and the name is taken
    // from the line itself, at the same place.
    const QString crudo = linea;
    // Each replacement is one character for one, so a match's positions in `linea` still point
    // into `crudo`.
    for (QChar& c : linea)
        if (esByte(c)) c = QChar(0xE000);
    const auto nombreEn = [&](const QRegularExpressionMatch& m, int n) { return crudo.mid(m.capturedStart(n)); };
    // DOS style: 01-31-24  10:15AM  <DIR>  name   or   01-31-24  10:15AM  1234 name
    static const QRegularExpression dos(
        QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{2,4})\s+(\d{1,2}):(\d{2})([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    QRegularExpressionMatch m = dos.match(linea);
    if (m.hasMatch()) {
        int anio = m.captured(3).toInt();
        // The two-digit year pivots at 70: "69" gives 2069, "70" gives 1970.
        if (m.captured(3).size() == 2) anio += anio < 70 ? 2000 : 1900;
        int hora = m.captured(4).toInt();
        const QString ampm = m.captured(6).toUpper();
        // 12-hour times: 1PM gives 13, 12PM stays 12, and 12AM gives 0.
        if (ampm == QLatin1String("PM") && hora < 12) hora += 12;
        if (ampm == QLatin1String("AM") && hora == 12) hora = 0;
        // A DOS line's time is taken as UTC and then shown in local time.
        QDateTime t(QDate(anio, m.captured(1).toInt(), m.captured(2).toInt()), QTime(hora, m.captured(5).toInt()),
                    Qt::UTC);
        if (t.isValid()) e.modificado = t.toLocalTime();
        if (m.captured(7) == QLatin1String("<DIR>")) {
            e.atributos = kAttrDirectory;
        } else {
            e.atributos = atributosArchivo(false);
            e.tamano = m.captured(7).toLongLong();
        }
        e.nombre = nombreEn(m, 8);
        return aceptable(e);
    }
    // Unix style: perms links owner group size month day (time|year) name
    static const QRegularExpression unix_(QStringLiteral(
        R"(^([bcdlps-])([rwxsStT-]{9})\S*\s+\d+\s+(?:\S+\s+){1,2}?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.+)$)"));
    m = unix_.match(linea);
    if (!m.hasMatch()) return false;
    static const QStringList meses = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                      QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                      QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                      QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // An unknown month gives −1 + 1 = 0, so no date is set.
    const int mes = int(meses.indexOf(m.captured(4).toLower())) + 1;
    const int dia = m.captured(5).toInt();
    const QString horaOAnio = m.captured(6);
    if (mes > 0) {
        QDateTime t;
        if (horaOAnio.contains(u':')) {
            const QTime hora =
                QTime::fromString(horaOAnio.size() == 4 ? u'0' + horaOAnio : horaOAnio, QStringLiteral("HH:mm"));
            const QDateTime hoyUtc = ahora.toUTC();
            t = QDateTime(QDate(hoyUtc.date().year(), mes, dia), hora, Qt::UTC);
            // With `ahora` on 2024-01-10, "Dec 31 10:00" would fall on 2024-12-31, more than a day
            // ahead, so it becomes 2023-12-31.
            if (t.isValid() && t > hoyUtc.addDays(1)) t = t.addYears(-1);
            if (t.isValid()) t = t.toLocalTime();
        } else {
            // No time of day: the day the server shows, wherever the operator is.
            t = QDateTime(QDate(horaOAnio.toInt(), mes, dia), QTime(0, 0), Qt::LocalTime);
        }
        if (t.isValid()) e.modificado = t;
    }
    QString nombre = nombreEn(m, 7);
    const QChar tipo = m.captured(1).at(0);
    if (tipo == u'l') {
        // A symbolic link's name ends before " -> target".
        const int flecha = int(nombre.indexOf(QLatin1String(" -> ")));
        if (flecha >= 0) nombre = nombre.left(flecha);
    }
    e.nombre = nombre;
    if (tipo == u'd') {
        e.atributos = kAttrDirectory;
    } else {
        // The second permission character is the owner's write bit: "r--" gives read-only.
        e.atributos = atributosArchivo(m.captured(2).at(1) != u'w');
        e.tamano = m.captured(3).toLongLong();
    }
    return aceptable(e);
}

}  // namespace kv::ftp
