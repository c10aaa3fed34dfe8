#include "utilidades.h"

#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "outside/widgets/dialogos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStandardPaths>
#include <QTextStream>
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
}  // namespace

QString ClsIni::Resolver(const QString& archivo) {
    QString a = archivo;
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!a.contains(QLatin1Char('/'))) a = CarpetaPrograma() + a;
    return BuscarArchivoSinMayusculas(a);
}

QString ClsIni::LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& porDefecto) const {
    QString path = Resolver(archivo);
    if (path.isEmpty()) return porDefecto;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return porDefecto;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // "|" and blanks inside section names are literal.
            inSection = t.mid(1, t.size() - 2).compare(seccion, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        int eq = t.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (t.left(eq).trimmed().compare(clave.trimmed(), Qt::CaseInsensitive) == 0) {
            // The whole text after the first "=", blanks around it trimmed;
            // a value written in double quotes reads without them.
            const QString valor = t.mid(eq + 1).trimmed();
            return entreComillas(valor) ? valor.mid(1, valor.size() - 2) : valor;
        }
    }
    return porDefecto;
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
    if (path.isEmpty()) {
        path = archivo;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.contains(QLatin1Char('/'))) path = CarpetaPrograma() + path;
    }
    QStringList lines;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream in(&f);
            while (!in.atEnd()) lines << in.readLine();
        }
    }
    int secStart = -1, insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            if (secStart >= 0) {
                insertAt = i;
                break;
            }
            if (t.mid(1, t.size() - 2).compare(seccion, Qt::CaseInsensitive) == 0) secStart = i;
            continue;
        }
        if (secStart >= 0) {
            int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed().compare(clave, Qt::CaseInsensitive) == 0) {
                lines[i] = clave + QLatin1Char('=') + valor;
                secStart = -2;
                break;
            }
        }
    }
    if (secStart == -1) {
        lines << QLatin1Char('[') + seccion + QLatin1Char(']') << clave + QLatin1Char('=') + valor;
    } else if (secStart >= 0) {
        if (insertAt < 0) insertAt = lines.size();
        lines.insert(insertAt, clave + QLatin1Char('=') + valor);
    }
    // Whole or not at all: a file cut short by a full disk would lose the
    // sections after the cut.
    return GuardarArchivoEntero(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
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
