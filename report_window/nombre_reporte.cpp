/*
 * Resolves which report form file prints a voucher type. NombreReporte looks up TA_REPORTES first
 * by a workstation-and-user key, then by the type name, and for LiqOpg by the payment-order rows.
 * Each file it names goes through VerificarArchivoReporte, which falls back to type-derived
 * defaults, adds ".rpt" and finds the file without regard to case in the program folder. It tells
 * the operator about a missing file once per request. Afterwards the remito rule and, for
 * electronic vouchers, the electronic-form rule may replace the result and the up to four copy
 * files. AvisosDeArchivo shares the set of files already told across nested calls.
 */
#include "nombre_reporte.h"

#include "startup/archivos.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "startup/config.h"
#include "startup/errores.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

const QString kRpt = QStringLiteral(".rpt");
// The upper-case extension is used where a name is built for a case-insensitive lookup or later
// replaced by "_SINQR.RPT".
const QString kRptMayus = QStringLiteral(".RPT");

// The program folder with its trailing separator.
QString carpetaProgramaNormalizada() { return objUtilidades().NormalizarCarpeta(CarpetaPrograma()); }

// The normal file (no folder, not hidden) of a path found without regard
// to case; empty when there is none.
QString archivoNormal(const QString& ruta) {
    QString hallado = BuscarArchivoSinMayusculas(ruta);
    if (hallado.isEmpty()) return QString();
    QFileInfo fi(hallado);
    return fi.isFile() && !fi.isHidden() ? hallado : QString();
}

// The file that can be opened for reading (double quotes removed from the
// path, found without regard to case); empty when there is none. A relative
// path names a file of the program folder, never one of the folder the
// program was started from.
QString archivoLegible(const QString& ruta) {
    QString r = ruta;
    r.remove(QLatin1Char('"'));
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!r.isEmpty() && QFileInfo(r).isRelative()) r = carpetaProgramaNormalizada() + r;
    const QString hallado = BuscarArchivoSinMayusculas(r);
    return ExisteArchivo(hallado) ? hallado : QString();
}

// The area a voucher type belongs to ("Compras" for purchases).
bool esDeCompras(const QString& codigo) {
    QString sistema = ValorTexto(objConexion().ObtenerValorCampo(
        QStringLiteral("V_TA_CPTE"), codigo, QStringLiteral("SISTEMA"), QStringLiteral("Codigo"), 8));
    // The SISTEMA value is compared without regard to case; a voucher type with no row gives an
    // empty text, so it is not a purchase.
    return sistema.compare(QLatin1String("Compras"), Qt::CaseInsensitive) == 0;
}

// Values enter the SQL text only through FormatoSQL with a single-quote delimiter.
QString literal(const QString& texto) { return objConexion().FormatoSQL(texto, QStringLiteral("'")); }

void abrir(const QString& sql, RecordsetPtr& rs) {
    objConexion().AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly, -1, true);
}

// A recordset that must be there (a failed open left none behind).
Recordset& fila(const RecordsetPtr& rs) {
    // A missing recordset raises error 91, so the calling step's handler sees an ordinary error
    // rather than a null dereference.
    if (!rs) throw VbError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return *rs;
}

// A freshly opened recordset that is at BOF has no rows.
bool hayFila(const RecordsetPtr& rs) { return !fila(rs).BOF(); }

QString columna(const RecordsetPtr& rs, const QString& nombre) {
    return objUtilidades().ValorTexto(fila(rs).Field(nombre));
}

void llenar(ArchivosCopias* archivos, const QString& archivo) {
    // When no copies were requested, archivos is null and nothing is filled.
    if (archivos) archivos->fill(archivo);
}

// A bit column that holds 1 or True.
bool esVerdadero(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    double d = t.toDouble(&ok);
    // A bool column, the text "True", 1 or -1 all count as true; anything else, including null,
    // counts as false.
    return ok && (d == 1 || d == -1);
}

const char* const kColumnasArchivo[4] = {"Archivo", "Archivo2", "Archivo3", "Archivo4"};

}  // namespace

QDate FechaDeTexto(const QString& texto) {
    QString t = texto.trimmed();
    // An ISO date with an optional time part, such as "YYYY-MM-DD hh:mm:ss", is read by its date
    // alone. Any other text has its first word parsed as a regional short date.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})([ T].*)?$"));
    QRegularExpressionMatch m = iso.match(t);
    QDate d = m.hasMatch() ? QDate::fromString(m.captured(1), Qt::ISODate)
                           : ParseShortDate(t.section(QLatin1Char(' '), 0, 0));
    // An unreadable date raises the type-mismatch error, the same error a failed conversion gives.
    if (!d.isValid()) throw VbError(kErrTypeMismatch, QStringLiteral("No coinciden los tipos"));
    return d;
}

namespace {
// gAvisados points at gAvisadosPropios while an owning AvisosDeArchivo lives. Outside one it is
// null, and every missing file is told.
QSet<QString>* gAvisados = nullptr;  // the missing files told in the current request
QSet<QString> gAvisadosPropios;
}  // namespace

AvisosDeArchivo::AvisosDeArchivo() {
    // A nested guard finds the set already active and leaves it alone, so only the outermost owner
    // clears it when destroyed.
    if (gAvisados) return;
    gAvisadosPropios.clear();
    gAvisados = &gAvisadosPropios;
    propio_ = true;
}

AvisosDeArchivo::~AvisosDeArchivo() {
    if (!propio_) return;
    gAvisados = nullptr;
    gAvisadosPropios.clear();
}

bool AvisarArchivoFaltante(const QString& archivo) {
    if (!gAvisados) return true;
    QString clave = archivo;
    clave.remove(QLatin1Char('"'));
    // Spellings of one path share a key. "\"C:\\Rep\\A.RPT\"" loses its quotes, its backslashes
    // become slashes, and it is lower-cased, giving "c:/rep/a.rpt".
    clave = QDir::cleanPath(clave.replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed()).toLower();
    if (gAvisados->contains(clave)) return false;
    gAvisados->insert(clave);
    return true;
}

QString VerificarArchivoReporte(QString& archivo, const QString& tipoCpte) {
    const QString F = carpetaProgramaNormalizada();
    // The separators are normalised in the caller's variable as well.
    archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));

    if (archivo.isEmpty()) {
        archivo = F + tipoCpte + kRpt;
        QString hallado;
        IgnoreError([&] { hallado = archivoNormal(archivo); });
        if (!hallado.isEmpty()) {
            archivo = hallado;
        } else {
            const int n = int(tipoCpte.size());
            int corto = 0;
            // Types with a dash after two to four characters try their short form. For example,
            // "AB-X" tries F + "AB.RPT" and "ABCD-X" tries F + "ABCD.RPT"; that name is kept only
            // if it is a normal file.
            if (n == 4 && tipoCpte[2] == QLatin1Char('-')) corto = 2;
            else if (n == 5 && tipoCpte[3] == QLatin1Char('-')) corto = 3;
            else if (n == 6 && tipoCpte[4] == QLatin1Char('-')) corto = 4;
            archivo.clear();
            if (corto > 0) {
                IgnoreError([&] { archivo = archivoNormal(F + tipoCpte.left(corto) + kRptMayus); });
            } else {
                // A type without that dash pattern gets CpteCompras.RPT when its area is
                // purchases; otherwise the name stays empty.
                IgnoreError([&] {
                    if (esDeCompras(tipoCpte)) archivo = F + QStringLiteral("CpteCompras.RPT");
                });
            }
        }
        // If the name is still empty, the code before the first dash is checked. For example,
        // "ABC-XYZ" checks "ABC". The CpteCompras path is only tested for readability further
        // down.
        if (archivo.isEmpty()) {
            const QString codigo = tipoCpte.section(QLatin1Char('-'), 0, 0);
            IgnoreError([&] {
                if (esDeCompras(codigo)) archivo = F + QStringLiteral("CpteCompras.RPT");
            });
        }
    }

    // A name not ending in ".rpt" (any case) is taken as a bare name in the program folder. For
    // example, "Factura" becomes F + "Factura.rpt", and an empty name becomes F + ".rpt".
    if (archivo.trimmed().right(4).compare(kRpt, Qt::CaseInsensitive) != 0) archivo = F + archivo + kRpt;

    QString legible;
    IgnoreError([&] { legible = archivoLegible(archivo); });
    // An unreadable file is told to the operator, once per request. The type's default form
    // replaces it only when that form is readable; otherwise the unreadable path is returned.
    if (legible.isEmpty()) {
        // The type's default form is offered only when it is there.
        QString defecto;
        IgnoreError([&] { defecto = archivoLegible(F + tipoCpte + kRpt); });
        QString aviso = QStringLiteral("No se encuentra el Archivo ") + archivo + QStringLiteral(" (") + tipoCpte +
                        QStringLiteral(")") + QStringLiteral(" por favor verifique la configuración de Reportes");
        if (!defecto.isEmpty())
            aviso +=
                QStringLiteral("\r\n") + QStringLiteral(" Se tomara en su lugar el formulario ") + F + tipoCpte + kRpt;
        // The key is the missing name, taken before any replacement, so copies naming the same
        // file stay silent.
        if (AvisarArchivoFaltante(archivo))
            ui::MsgBox(aviso, ui::vbCritical | ui::vbOKOnly, QStringLiteral("Aviso al Operador"));
        if (!defecto.isEmpty()) archivo = defecto;
    } else {
        archivo = legible;
    }
    return archivo;
}

// A voucher is electronic when V_MV_CPTE_ELECTRONICOS has a row for tc and the trimmed id. Its
// fecha_CPTE is kept as text for the QR date comparison.
DatosElectronico VerificarComprobanteElectronico(const QString& tc, const QString& idComprobante) {
    DatosElectronico datos;
    RecordsetPtr rs;
    abrir(QStringLiteral("select * from V_MV_CPTE_ELECTRONICOS WHERE TC=") + literal(tc) +
              QStringLiteral(" AND IDCOMPROBANTE=") + literal(idComprobante.trimmed()),
          rs);
    if (hayFila(rs)) {
        datos.electronico = true;
        datos.fechaComprobante = columna(rs, QStringLiteral("fecha_CPTE"));
    }
    objConexion().CerrarRecordset(rs);
    return datos;
}

void ReglaRemito(const QString& tc, const QString& idComprobante, QString& resultado, ArchivosCopias* archivos) {
    // The rule applies only to RM vouchers whose id ends in "R".
    if (tc.trimmed().compare(QLatin1String("RM"), Qt::CaseInsensitive) != 0) return;
    if (idComprobante.right(1).compare(QLatin1String("R"), Qt::CaseInsensitive) != 0) return;

    // The business unit comes from the voucher's row and is brought to width 4 by CompletarAncho
    // before it is looked up.
    const QString unidad = ValorTexto(objConexion().ObtenerValorCampo(
        QStringLiteral("V_MV_CPTE"), idComprobante, QStringLiteral("UNEGOCIO"), QStringLiteral("IDCOMPROBANTE"), 8,
        QStringLiteral(" TC='RM' AND IDCOMPROBANTE=") + literal(idComprobante)));
    if (unidad.trimmed().isEmpty()) return;

    RecordsetPtr rs;
    abrir(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO=") +
              literal(objUtilidades().CompletarAncho(unidad, 4)),
          rs);
    const QString formulario = QStringLiteral("RM-R.rpt");
    if (hayFila(rs)) {
        const QString ruta = columna(rs, QStringLiteral("ruta_reporte")).trimmed();
        if (!ruta.isEmpty()) {
            // The unit's own folder decides, even when its form is missing.
            const QString hallado = archivoLegible(objUtilidades().NormalizarCarpeta(ruta) + formulario);
            if (!hallado.isEmpty()) llenar(archivos, hallado);
            return;
        }
    }
    // Without a unit folder, the configured electronic-forms folder is used, but only when it is
    // set and holds a readable RM-R.rpt; then the result and the copies take it.
    const QString configurada = Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"));
    if (configurada.trimmed().isEmpty()) return;
    const QString hallado = archivoLegible(objUtilidades().NormalizarCarpeta(configurada) + formulario);
    if (hallado.isEmpty()) return;
    resultado = hallado;
    llenar(archivos, hallado);
}

void ReglaFormulariosElectronicos(const DatosElectronico& datos, const QString& nombre, const QString& idComprobante,
                                  QString& resultado, ArchivosCopias* archivos) {
    if (!datos.electronico) return;
    // Without configuration, a fixed QR start is used.
    QString inicioQR = Cfg(QStringLiteral("FechaInicioeFacQR")).trimmed();
    if (inicioQR.isEmpty()) inicioQR = QStringLiteral("01/03/2021");

    QString carpeta;
    if (!idComprobante.trimmed().isEmpty()) {
        RecordsetPtr rs;
        // The unit is matched by its PDV, left-trimmed in SQL, against the first four characters
        // of the id.
        abrir(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)=") +
                  literal(idComprobante.left(4).trimmed()),
              rs);
        // A unit's report folder is used only when its usaefc column is true; otherwise the
        // configured folder below applies.
        if (hayFila(rs) && esVerdadero(fila(rs).Field(QStringLiteral("usaefc"))))
            carpeta = columna(rs, QStringLiteral("ruta_reporte")).trimmed();
    }
    if (carpeta.isEmpty()) carpeta = Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")).trimmed();
    if (carpeta.isEmpty()) return;

    // For example, nombre "FC-A" gives folder + "eFC-A.RPT". A voucher dated before the QR start
    // uses "eFC-A_SINQR.RPT" instead.
    QString archivo = objUtilidades().NormalizarCarpeta(carpeta) + QStringLiteral("e") + nombre + kRptMayus;
    // An unreadable date on either side raises the type-mismatch error, and this step fails.
    if (FechaDeTexto(inicioQR) > FechaDeTexto(datos.fechaComprobante))
        archivo.replace(kRptMayus, QStringLiteral("_SINQR.RPT"), Qt::CaseInsensitive);
    // The electronic form goes through VerificarArchivoReporte, so a missing one is told and falls
    // back to the type's default form.
    resultado = VerificarArchivoReporte(archivo, nombre);
    llenar(archivos, resultado);
}

QString NombreReporte(const QString& tipoCpte, const QString& dato, ArchivosCopias* archivos,
                      const QString& idComprobante) {
    QString resultado;
    const AvisosDeArchivo avisos;  // the copies that name the same missing file tell it once
    const ErrorReporter reportar = ManejaErrorEn(QStringLiteral("NombreReporte$"));
    auto paso = [&](const Step& s) { return RunStep(s, reportar); };

    const QString nombre = tipoCpte;
    const qsizetype guion = tipoCpte.indexOf(QLatin1Char('-'));
    // tc is the text before the first dash: "FC-A" gives "FC". A name without a dash, such as
    // "LiqOpg", gives an empty tc.
    const QString tc = guion >= 0 ? tipoCpte.left(guion) : QString();

    DatosElectronico electronico;
    if (!paso([&] { electronico = VerificarComprobanteElectronico(tc, idComprobante); })) return resultado;

    QString clave = tipoCpte;
    // With an empty dato, the first search uses the workstation-user key plus "|" plus the type,
    // so a station-specific row wins. The plain type name is the fallback search.
    if (dato.trimmed().isEmpty()) clave = ClaveEquipoUsuario() + QLatin1Char('|') + tipoCpte;

    RecordsetPtr rs;
    auto buscar = [&](const QString& k) {
        // Each search reopens rs over the same variable; the key is trimmed before it is quoted.
        abrir(QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = ") + literal(k.trimmed()), rs);
    };
    auto verificar = [&](const QString& archivo) {
        QString a = archivo;
        return VerificarArchivoReporte(a, nombre);
    };
    // Copies k = 1..4 from the columns of the row, each checked.
    auto copiasDeLaFila = [&]() -> bool {
        if (!archivos) return true;
        // Every copy column is checked, and an empty one becomes the type's default form through
        // VerificarArchivoReporte.
        for (int k = 0; k < 4; ++k)
            if (!paso([&] { (*archivos)[k] = verificar(columna(rs, QLatin1String(kColumnasArchivo[k]))); }))
                return false;
        return true;
    };

    bool encontrado = false;
    if (!paso([&] { buscar(clave); })) return resultado;
    bool filaClave = false;
    if (!paso([&] { filaClave = hayFila(rs); })) return resultado;
    if (filaClave) {
        if (!paso([&] { resultado = verificar(columna(rs, QStringLiteral("Archivo"))); })) return resultado;
        if (!copiasDeLaFila()) return resultado;
        encontrado = true;
    } else {
        if (!paso([&] { buscar(nombre); })) return resultado;
        bool filaNombre = false;
        if (!paso([&] { filaNombre = hayFila(rs); })) return resultado;
        if (filaNombre) {
            if (!paso([&] { resultado = verificar(columna(rs, QStringLiteral("Archivo"))); })) return resultado;
            if (archivos) {
                if (!paso([&] { (*archivos)[0] = verificar(columna(rs, QStringLiteral("Archivo"))); }))
                    return resultado;
                for (int k = 1; k < 4; ++k) {
                    // An empty column repeats the copy before it.
                    if (!paso([&] {
                            // In a row found by type name, copy k falls back to copy k-1. For
                            // example, with only Archivo and Archivo2 set, copies 3 and 4 repeat
                            // copy 2.
                            const QString valor = columna(rs, QLatin1String(kColumnasArchivo[k]));
                            (*archivos)[k] = valor.isEmpty() ? (*archivos)[k - 1] : verificar(valor);
                        }))
                        return resultado;
                }
            }
            encontrado = true;
        } else if (nombre.compare(QLatin1String("LiqOpg"), Qt::CaseInsensitive) == 0) {
            if (!paso([&] {
                    abrir(QStringLiteral(
                              "SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = 'OPG-X' OR NOMBRE = 'PG-X' "),
                          rs);
                }))
                return resultado;
            bool filaPago = false;
            if (!paso([&] { filaPago = hayFila(rs); })) return resultado;
            if (filaPago) {
                if (!paso([&] { fila(rs).MoveFirst(); })) return resultado;
                if (!paso([&] { resultado = verificar(columna(rs, QStringLiteral("Archivo"))); })) return resultado;
                if (!copiasDeLaFila()) return resultado;
                encontrado = true;
            }
        }
    }
    // When no row matched, the result and all four copies are the type's default form, found
    // through the empty-name path.
    if (!encontrado) {
        if (!paso([&] { resultado = verificar(QString()); })) return resultado;
        if (archivos)
            for (int k = 0; k < 4; ++k)
                if (!paso([&] { (*archivos)[k] = verificar(QString()); })) return resultado;
    }

    // The two rules run after the lookup and may override what it chose; each one returns early
    // when it does not apply.
    if (!paso([&] { ReglaRemito(tc, idComprobante, resultado, archivos); })) return resultado;
    if (electronico.electronico &&
        !paso([&] { ReglaFormulariosElectronicos(electronico, nombre, idComprobante, resultado, archivos); }))
        return resultado;

    // rs can be null here when the last open left no recordset, so it is closed only when present.
    if (rs) rs->Close();
    rs.reset();
    return resultado;
}

}  // namespace kv
