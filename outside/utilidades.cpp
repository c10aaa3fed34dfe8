#include "utilidades.h"

#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/vb/paginacodigos.h"
#include "outside/vb/seams.h"
#include "outside/widgets/dialogos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

// ------------------------------------------------------------ files

QString BuscarArchivoSinMayusculas(const QString& rutaDada) {
    QString ruta = rutaDada;
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (ruta.isEmpty()) return QString();
    if (QFileInfo::exists(ruta)) return ruta;
    QStringList parts = ruta.split(QLatin1Char('/'));
    QString cur = ruta.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty()) continue;
        QDir dir(cur);
        QString next = dir.filePath(p);
        if (!QFileInfo::exists(next)) {
            bool found = false;
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    next = dir.filePath(e);
                    found = true;
                    break;
                }
            if (!found) return QString();
        }
        cur = next;
    }
    return ruta.startsWith(QLatin1String("./")) || QFileInfo(ruta).isAbsolute() ? cur : QDir::cleanPath(cur);
}

// ------------------------------------------------------------ ClsUtilidades

QString ClsUtilidades::NormalizarCarpeta(const QString& carpeta) const {
    QString c = carpeta;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

double ClsUtilidades::ValorNumerico(const QString& texto) const { return CDbl(texto); }

long ClsUtilidades::ValorEntero(const QString& texto) const { return CLng(std::trunc(Val(texto))); }

QString ClsUtilidades::AlinearIzquierda(const QString& texto, int ancho) const {
    return texto.left(ancho).leftJustified(ancho, QLatin1Char(' '));
}

QString ClsUtilidades::AlinearDerecha(const QString& texto, int ancho) const {
    return texto.rightJustified(ancho, QLatin1Char(' '));
}

QString ClsUtilidades::TextoCampoFijo(const QString& campo) const {
    QString t = campo.left(campo.indexOf(QChar(0)));
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

QString ClsUtilidades::CompletarAncho(const QString& texto, int ancho) const {
    if (ancho < 0) return texto.trimmed();
    return texto.trimmed().left(ancho).rightJustified(ancho, QLatin1Char(' '));
}

QString ClsUtilidades::QuitarCaracter(const QString& texto, const QString& c1, const QString& c2) const {
    QString t = texto;
    if (!c1.isEmpty()) t.remove(c1);
    if (!c2.isEmpty()) t.remove(c2);
    return t;
}

QString ClsUtilidades::Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const {
    if (buscar.isEmpty()) return texto;
    QString t = texto;
    return t.replace(buscar, reemplazo);
}

int ClsUtilidades::ContarPalabras(const QString& texto) const {
    return int(texto.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

void ClsUtilidades::SeleccionarFecha(QString& fecha, QWidget* padre) const {
    DlgFecha dlg(ParseShortDate(fecha), padre);
    if (ui::ExecDialog(dlg) == QDialog::Accepted) fecha = ShortDate(dlg.fecha());
    else fecha.clear();
}

int ClsUtilidades::MostrarError(const VbError& e, const QString& rutina) const {
    return objUtilidadesMostrarError(e, rutina);
}

QString ClsUtilidades::LimpiarTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const ushort u = c.unicode();
        if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 127) continue;
        r += c;
    }
    return Trim(r);
}

void ClsUtilidades::PrepararFormulario(QWidget* form, int) const {
    // Nothing to prepare beyond what the window sets itself.
    Q_UNUSED(form);
}
void ClsUtilidades::AbrirFormulario(QWidget* form, const QString&) const { Q_UNUSED(form); }
void ClsUtilidades::CerrarFormulario(QWidget* form, const QString&) const { Q_UNUSED(form); }

// ------------------------------------------------------------ ClsEquipo

QString ClsEquipo::NombreEquipo() const {
    if (!qEnvironmentVariableIsEmpty("KV_EQUIPO")) return qEnvironmentVariable("KV_EQUIPO");
    char buf[256] = {0};
    if (gethostname(buf, sizeof buf - 1) != 0) return QStringLiteral("EQUIPO");
    return QString::fromLocal8Bit(buf).section(QLatin1Char('.'), 0, 0);
}

QString ClsEquipo::NombreUsuario() const {
    if (!qEnvironmentVariableIsEmpty("KV_USUARIO")) return qEnvironmentVariable("KV_USUARIO");
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    // Without them (a service, a cron job): the login user of the process.
    if (u.isEmpty())
        if (const struct passwd* pw = ::getpwuid(::getuid())) u = QString::fromLocal8Bit(pw->pw_name);
    return u;
}

// A folder of this user's own under the system's temporary folder, that no
// other local user can read (mode 0700). When that name is taken by someone
// else, a fresh private folder is made for the run instead.
QString ClsEquipo::CarpetaTemporal() const {
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) base = QStringLiteral("/tmp");
    const QString privada = base + QStringLiteral("/kestrova-") + QString::number(::getuid());
    const QByteArray ruta = QFile::encodeName(privada);
    ::mkdir(ruta.constData(), 0700);
    struct stat st {};
    if (::lstat(ruta.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        if ((st.st_mode & 077) != 0) ::chmod(ruta.constData(), 0700);
        return privada;
    }
    static QString propia;
    if (propia.isEmpty() || !QFileInfo(propia).isDir()) {
        QByteArray plantilla = QFile::encodeName(privada + QStringLiteral("-XXXXXX"));
        propia = ::mkdtemp(plantilla.data()) ? QFile::decodeName(plantilla) : QString();
    }
    return propia;
}

QString CarpetaTemporalPrograma() {
    QString c = Trim(qEnvironmentVariable("TEMP"));
    if (c.isEmpty()) c = Trim(qEnvironmentVariable("TMP"));
    if (c.isEmpty()) c = objEquipo().CarpetaTemporal();
    c = objUtilidades().NormalizarCarpeta(c);
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

long ClsEquipo::AbrirArchivo(const QString& archivo) const { return ui::OpenWithDesktop(archivo) ? 33 : 2; }

// ------------------------------------------------------------ ClsIni

namespace {
bool entreComillas(const QString& valor) {
    return valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"'));
}

constexpr char kBom[] = "\xEF\xBB\xBF";

// The code page of an INI file: UTF-8 when its bytes are valid UTF-8 and
// hold more than ASCII (or begin with a BOM), the workstations' code page
// when they are not; a file of plain ASCII (or none) is either.
enum class Pagina { Cualquiera, Utf8, Windows };

// One line of the file: its bytes and its own line end ("\r\n", "\n", or
// nothing for a last line without one).
struct LineaIni {
    QByteArray bytes, fin;
};

struct ArchivoIni {
    QByteArray bom;
    Pagina pagina = Pagina::Cualquiera;
    QList<LineaIni> lineas;

    QString texto(qsizetype i) const {
        return pagina == Pagina::Windows ? DeCodigos(lineas[i].bytes) : QString::fromUtf8(lineas[i].bytes);
    }
    QByteArray bytes() const {
        QByteArray b = bom;
        for (const LineaIni& l : lineas) b += l.bytes + l.fin;
        return b;
    }
};

ArchivoIni PartirIni(const QByteArray& datos) {
    ArchivoIni a;
    QByteArrayView resto(datos);
    if (resto.startsWith(kBom)) {
        a.bom = kBom;
        resto = resto.sliced(a.bom.size());
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString comoUtf8 = utf8(resto);
    if (utf8.hasError()) a.pagina = Pagina::Windows;
    else if (!a.bom.isEmpty() || std::any_of(resto.begin(), resto.end(), [](char c) { return uchar(c) >= 0x80; }))
        a.pagina = Pagina::Utf8;
    while (!resto.isEmpty()) {
        const qsizetype nl = resto.indexOf('\n');
        LineaIni l;
        l.bytes = (nl < 0 ? resto : resto.first(nl)).toByteArray();
        if (nl >= 0) {
            l.fin = "\n";
            if (l.bytes.endsWith('\r')) {
                l.bytes.chop(1);
                l.fin = "\r\n";
            }
        }
        a.lineas << l;
        resto = nl < 0 ? QByteArrayView() : resto.sliced(nl + 1);
    }
    return a;
}

// Where a key is in the file: the line of its value (-1 when absent), and
// where a new key goes: after the last line of the first section of that
// name that is neither blank nor a comment (-1 when there is no such
// section). Sections and keys without regard to case; lines that begin
// with ";" or "#" are comments; a key may be in any section of that name.
struct UbicacionIni {
    qsizetype valor = -1, nueva = -1;
};

UbicacionIni UbicarIni(const ArchivoIni& a, const QString& seccion, const QString& clave) {
    UbicacionIni u;
    bool enSeccion = false, primera = false;
    for (qsizetype i = 0; i < a.lineas.size(); ++i) {
        const QString t = a.texto(i).trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // "|" and blanks inside section names are literal.
            enSeccion = t.mid(1, t.size() - 2).compare(seccion, Qt::CaseInsensitive) == 0;
            primera = enSeccion && u.nueva < 0;
            if (primera) u.nueva = i + 1;
            continue;
        }
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
        if (primera) u.nueva = i + 1;
        if (!enSeccion) continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (u.valor < 0 && eq >= 0 && t.left(eq).trimmed().compare(clave.trimmed(), Qt::CaseInsensitive) == 0)
            u.valor = i;
    }
    return u;
}

// The value of a key's line: the whole text after the first "=", blanks
// around it trimmed; a value written in double quotes reads without them.
QString ValorIni(const QString& linea) {
    const QString t = linea.trimmed();
    const QString valor = t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
    return entreComillas(valor) ? valor.mid(1, valor.size() - 2) : valor;
}

// The text in the code page; false when the page lacks one of its characters.
bool CodificarIni(const QString& texto, Pagina pagina, QByteArray& bytes) {
    if (pagina == Pagina::Utf8) {
        bytes = texto.toUtf8();
        return true;
    }
    bytes = ACodigos(texto);
    return DeCodigos(bytes) == texto;
}

// The file named: "\\" read as "/", a bare name in the program folder.
QString RutaIni(const QString& archivo) {
    QString ruta = archivo;
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ruta.contains(QLatin1Char('/')) ? ruta : CarpetaPrograma() + ruta;
}
}  // namespace

QString ClsIni::Resolver(const QString& archivo) { return BuscarArchivoSinMayusculas(RutaIni(archivo)); }

QString ClsIni::LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& porDefecto) const {
    QString path = Resolver(archivo);
    if (path.isEmpty()) return porDefecto;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return porDefecto;
    const ArchivoIni a = PartirIni(f.readAll());
    const qsizetype i = UbicarIni(a, seccion, clave).valor;
    return i < 0 ? porDefecto : ValorIni(a.texto(i));
}

bool ClsIni::EscribirValor(const QString& archivo, const QString& seccion, const QString& clave,
                           const QString& valorDado) const {
    // A value is one line; one that reading would change (blanks at either
    // end, double quotes around it) is written in double quotes.
    if (valorDado.contains(QLatin1Char('\n')) || valorDado.contains(QLatin1Char('\r'))) return false;
    const QString valor = valorDado != valorDado.trimmed() || entreComillas(valorDado)
                              ? QLatin1Char('"') + valorDado + QLatin1Char('"')
                              : valorDado;
    QString path = Resolver(archivo);
    if (path.isEmpty()) path = RutaIni(archivo);
    // A file that is there but can't be read is never replaced by a new one.
    QFile f(path);
    if (f.exists() && !f.open(QIODevice::ReadOnly)) return false;
    const ArchivoIni original = PartirIni(f.isOpen() ? f.readAll() : QByteArray());
    f.close();
    const UbicacionIni u = UbicarIni(original, seccion, clave);
    // New lines end as the file's first line does (CRLF in a file that has none).
    QByteArray fin = "\r\n";
    for (const LineaIni& l : original.lineas)
        if (!l.fin.isEmpty()) {
            fin = l.fin;
            break;
        }
    // Only the key's line changes, or its line (and its section's) is added;
    // in the file's own code page, the workstations' one for a file of plain
    // ASCII unless the value needs UTF-8.
    const QList<Pagina> paginas =
        original.pagina == Pagina::Cualquiera ? QList{Pagina::Windows, Pagina::Utf8} : QList{original.pagina};
    for (Pagina pagina : paginas) {
        ArchivoIni a = original;
        QByteArray linea, cabecera;
        if (!CodificarIni(clave + QLatin1Char('=') + valor, pagina, linea) ||
            !CodificarIni(QLatin1Char('[') + seccion + QLatin1Char(']'), pagina, cabecera))
            continue;
        if (u.valor >= 0) {
            a.lineas[u.valor].bytes = linea;
        } else {
            const qsizetype donde = u.nueva >= 0 ? u.nueva : a.lineas.size();
            if (donde > 0 && a.lineas[donde - 1].fin.isEmpty()) a.lineas[donde - 1].fin = fin;
            a.lineas.insert(donde, LineaIni{linea, fin});
            if (u.nueva < 0) a.lineas.insert(donde, LineaIni{cabecera, fin});
        }
        // Refused when the file would no longer read in its code page (or
        // the value not as given).
        const QByteArray despues = a.bytes();
        const ArchivoIni leido = PartirIni(despues);
        const UbicacionIni v = UbicarIni(leido, seccion, clave);
        if ((leido.pagina != pagina && leido.pagina != Pagina::Cualquiera) || v.valor < 0 ||
            ValorIni(leido.texto(v.valor)) != valorDado)
            continue;
        // Whole or not at all: a file cut short by a full disk would lose the
        // sections after the cut.
        return GuardarArchivoEntero(path, despues);
    }
    return false;
}

ClsUtilidades& objUtilidades() {
    static ClsUtilidades u;
    return u;
}
ClsEquipo& objEquipo() {
    static ClsEquipo e;
    return e;
}

QString ClaveEquipoUsuario() { return objEquipo().NombreEquipo() + QLatin1Char('|') + objEquipo().NombreUsuario(); }
ClsIni& objIni() {
    static ClsIni i;
    return i;
}

}  // namespace kv
