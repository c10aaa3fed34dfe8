/*
 * Turns a print request into report output: Imprimir builds a rep::Pedido from the driver's
 * formula list and the call's arguments, lets Observador see it (and possibly stop it), resolves
 * the report file and wraps it in a band source with fuenteDe. The source is a function that the
 * chosen destination runs: a printer, a file export, a PDF for mail, or a Paginador that fills a
 * preview window. On SQLite, leerVerificado puts VerificarLectura and the data read in one read
 * transaction. A shared wait on the connection covers the reads and ends before any window is
 * shown. The request's own state lives in formulas_, vistaModal_, vistaMaximizada_ and Copias, and
 * IniciarPedido clears it.
 */
#include "reporte.h"

#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/report/definicion.h"
#include "outside/report/salida.h"
#include "outside/report/vista_previa.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <optional>

namespace kv {

namespace {
// Origin name given to every VbError this file raises.
const QString kOrigen = QStringLiteral("ClsReporte");

// These three sort a filter's Tipo code into date, text or number. A code found in none of them is
// refused by ArmarFormulaSeleccion.
bool esFecha(int t) { return t == 7 || t == 133 || t == 135; }
bool esTexto(int t) { return t == 129 || t == 130 || t == 200 || t == 201 || t == 202 || t == 203 || t == 8; }
bool esNumero(int t) {
    return t == 2 || t == 3 || t == 4 || t == 5 || t == 6 || t == 14 || t == 16 || t == 17 || t == 18 || t == 19 ||
           t == 20 || t == 21 || t == 131;
}

// Gives the absolute path only when the case-blind search finds a regular file. A directory gives
// empty, so ResolverArchivo goes on to the next candidate.
QString buscarSinMayusculas(const QString& ruta) {
    QString f = BuscarArchivoSinMayusculas(ruta);
    return !f.isEmpty() && QFileInfo(f).isFile() ? QFileInfo(f).absoluteFilePath() : QString();
}

// The tables a definition reads: its source and joins, its query's text,
// and its subreports'.
void tablasDe(const rep::Definicion& d, QStringList& tablas) {
    // Source and join names are trimmed and upper-cased, a query goes in as its text, null
    // subreports are skipped, and duplicates are kept.
    if (!d.origen.trimmed().isEmpty()) tablas << d.origen.trimmed().toUpper();
    if (!d.consulta.trimmed().isEmpty()) tablas << d.consulta;
    for (const rep::Union& u : d.uniones) tablas << u.vista.trimmed().toUpper();
    for (const auto& [nombre, sub] : d.subreportes)
        if (sub) tablasDe(*sub, tablas);
}

using Verificacion = std::function<void(ClsConexion&, const QStringList&)>;

// A read of a report's data under a check: on SQLite both in one read
// transaction (unless the caller is inside one of its own already).
void leerVerificado(ClsConexion& cx, const Verificacion& verificar, const QStringList& tablas,
                    const std::function<void()>& leer) {
    // Opens its own transaction only on a connected SQLite connection with none open. Otherwise
    // the check and the read run inside the caller's transaction, or inside none.
    const bool propia = cx.motor() == ClsConexion::Motor::SQLite && cx.Conectado() && !cx.TransaccionAbierta();
    if (propia) cx.Ejecutar(QStringLiteral("BEGIN"));
    try {
        verificar(cx, tablas);
        leer();
    } catch (...) {
        // Rolls back only when the transaction is still open, and swallows rollback errors so the
        // original exception is what propagates.
        if (propia && cx.TransaccionAbierta()) IgnoreError([&] { cx.Ejecutar(QStringLiteral("ROLLBACK")); });
        throw;
    }
    if (propia && cx.TransaccionAbierta()) {
        // Nothing was written: a read that can't end is given up.
        try {
            // A failed commit is followed by a rollback whose error is ignored, so the read's
            // result still stands.
            cx.Ejecutar(QStringLiteral("COMMIT"));
        } catch (...) {
            IgnoreError([&] { cx.Ejecutar(QStringLiteral("ROLLBACK")); });
        }
    }
}

// A saved report is read as it is, with no check. A definition is parsed here, so a bad file fails
// before any destination starts, and its table list is built once. Each call of the returned
// source runs the check and the read again. The check applies only when both verificar and
// pedido.conexion are set.
rep::FuenteBandas fuenteDe(const QString& archivo, const rep::Pedido& pedido,
                           const Verificacion& verificar = Verificacion()) {
    if (rep::EsReporteGuardado(archivo))
        return [archivo](rep::SalidaBandas& s) { rep::LeerReporteGuardado(archivo, s); };
    rep::DefinicionPtr def = rep::LeerDefinicion(archivo);
    if (verificar && pedido.conexion) {
        QStringList tablas;
        tablasDe(*def, tablas);
        return [def, pedido, verificar, tablas](rep::SalidaBandas& s) {
            leerVerificado(*pedido.conexion, verificar, tablas, [&] { rep::GenerarReporte(*def, pedido, s); });
        };
    }
    return [def, pedido](rep::SalidaBandas& s) { rep::GenerarReporte(*def, pedido, s); };
}
}  // namespace

void ClsReporte::AsignarPropiedad(const QString& nombre, const QVariant& valor) {
    // Keys are trimmed and upper-cased, so " printfiletype" and "PrintFileType" are the same
    // entry.
    propiedades_[nombre.trimmed().toUpper()] = valor;
}

QVariant ClsReporte::Propiedad(const QString& nombre) const { return propiedades_.value(nombre.trimmed().toUpper()); }

void ClsReporte::Formulas(const QStringList& lista, int cantidad) {
    // The observer sees the list and the count as given, before the filtering below.
    if (Observador) {
        LlamadaReporte l;
        l.tipo = LlamadaReporte::Formulas;
        l.lista = lista;
        l.numero = cantidad;
        Observador(l);
    }
    formulas_.clear();
    // A count of zero or less, or one past the end, takes all. With 4 entries, cantidad 2 keeps
    // the first two and cantidad 9 keeps all 4. Blank entries are dropped and the rest are stored
    // untrimmed.
    int n = cantidad <= 0 || cantidad > lista.size() ? int(lista.size()) : cantidad;
    for (int i = 0; i < n; ++i)
        if (!lista[i].trimmed().isEmpty()) formulas_ << lista[i];
}

void ClsReporte::AjusteSiNoA(bool v) {
    if (Observador) {
        LlamadaReporte l;
        l.tipo = LlamadaReporte::AjustePrevio;
        l.numero = v ? 1 : 0;
        Observador(l);
    }
    vistaModal_ = v;
}

// Unlike AjusteSiNoA, this is never reported to the observer.
void ClsReporte::AjusteSiNoB(bool v) { vistaMaximizada_ = v; }

void ClsReporte::AjusteNumerico(int v) {
    if (Observador) {
        LlamadaReporte l;
        l.tipo = LlamadaReporte::AjustePosterior;
        l.numero = v;
        Observador(l);
    }
    // espera_ outlives the request, because IniciarPedido doesn't reset it. The call then ends the
    // request.
    espera_ = v;
    IniciarPedido();
}

// Destination, printer, named properties and espera_ stay as they are.
void ClsReporte::IniciarPedido() {
    formulas_.clear();
    vistaModal_ = false;
    vistaMaximizada_ = false;
    Copias = 1;
}

QString ClsReporte::TextoFormula(const QString& valor) { return rep::LiteralFormula(rep::Valor::texto(valor)); }

QStringList ClsReporte::Impresoras() { return rep::ColasDeImpresion(); }

QString ClsReporte::BuscarImpresora(const QString& nombre, QString* motivo) {
    return rep::BuscarColaDeImpresion(nombre, motivo);
}

void ClsReporte::ArmarFormulaSeleccion(std::vector<FiltroReporte>& filtros, QString& formula, QString& mensaje) const {
    formula.clear();
    mensaje.clear();
    QStringList partes;
    // Requires "{VIEW.FIELD}": braces, a view name with no dot or brace, a dot, then the field.
    // "{V.F}" matches and "{F}" doesn't.
    static const QRegularExpression reCampo(QStringLiteral("^\\{\\s*[^{}.]+\\.[^{}]+\\}$"));
    for (FiltroReporte& f : filtros) {
        // The bounds are trimmed in place, so the caller's vector keeps the trimmed text. A filter
        // with both bounds empty is skipped before its field is checked.
        f.Desde = f.Desde.trimmed();
        f.Hasta = f.Hasta.trimmed();
        QString campo = f.Campo.trimmed();
        if (f.Desde.isEmpty() && f.Hasta.isEmpty()) continue;
        if (!reCampo.match(campo).hasMatch()) {
            mensaje = QStringLiteral("El campo del filtro no es válido: %1").arg(campo);
            formula.clear();
            return;
        }
        // The text after the first dot, without the closing brace: "{V.CAMPO}" gives "CAMPO", used
        // only in messages.
        QString nombre = campo.mid(campo.indexOf(QLatin1Char('.')) + 1).chopped(1).trimmed();
        rep::Valor desde, hasta;
        if (esFecha(f.Tipo)) {
            for (int i = 0; i < 2; ++i) {
                const QString& t = i == 0 ? f.Desde : f.Hasta;
                if (t.isEmpty()) continue;
                QDate d = ParseShortDate(t);
                if (!d.isValid()) {
                    mensaje = QStringLiteral("La fecha %1 (%2) no es válida.")
                                  .arg(i == 0 ? QStringLiteral("desde") : QStringLiteral("hasta"), t);
                    formula.clear();
                    return;
                }
                (i == 0 ? desde : hasta) = rep::Valor::deFecha(d);
            }
            // Bounds are ordered only when both are given. One bound alone makes a one-sided
            // range.
            if (!desde.esNulo() && !hasta.esNulo() && desde.fecha > hasta.fecha) {
                mensaje =
                    QStringLiteral("La fecha desde (%1) es posterior a la fecha hasta (%2).").arg(f.Desde, f.Hasta);
                formula.clear();
                return;
            }
        } else if (esNumero(f.Tipo)) {
            for (int i = 0; i < 2; ++i) {
                const QString& t = i == 0 ? f.Desde : f.Hasta;
                if (t.isEmpty()) continue;
                Moneda m;
                bool valido = false;
                try {
                    valido = Moneda::parseRegional(t, m);
                } catch (const VbError&) {
                    // Out of range: told as a number that is not valid.
                }
                if (!valido) {
                    mensaje = QStringLiteral("El valor %1 de %2 (%3) no es un número válido.")
                                  .arg(i == 0 ? QStringLiteral("desde") : QStringLiteral("hasta"), nombre, t);
                    formula.clear();
                    return;
                }
                (i == 0 ? desde : hasta) = rep::Valor::numero(m);
            }
            if (!desde.esNulo() && !hasta.esNulo() && desde.num > hasta.num) {
                mensaje = QStringLiteral("El valor desde (%1) es mayor que el valor hasta (%2) en %3.")
                              .arg(f.Desde, f.Hasta, nombre);
                formula.clear();
                return;
            }
        } else if (esTexto(f.Tipo)) {
            if (!f.Desde.isEmpty()) desde = rep::Valor::texto(f.Desde);
            if (!f.Hasta.isEmpty()) hasta = rep::Valor::texto(f.Hasta);
            // Order is decided by sql::CompareText. The literal is built from the text as typed.
            if (!desde.esNulo() && !hasta.esNulo() && sql::CompareText(f.Desde, f.Hasta) > 0) {
                mensaje = QStringLiteral("El valor desde (%1) es mayor que el valor hasta (%2) en %3.")
                              .arg(f.Desde, f.Hasta, nombre);
                formula.clear();
                return;
            }
        } else {
            mensaje = QStringLiteral("El tipo de dato %1 del filtro %2 no se puede usar en una selección.")
                          .arg(f.Tipo)
                          .arg(campo);
            formula.clear();
            return;
        }
        // Both bounds are inclusive. A Desde of "10" and an empty Hasta on {V.X} add only "{V.X}
        // >= " plus the literal of 10. All parts of all filters are joined with AND.
        if (!desde.esNulo()) partes << QStringLiteral("%1 >= %2").arg(campo, rep::LiteralFormula(desde));
        if (!hasta.esNulo()) partes << QStringLiteral("%1 <= %2").arg(campo, rep::LiteralFormula(hasta));
    }
    formula = partes.join(QStringLiteral(" AND "));
}

QString ClsReporte::ResolverArchivo(const QString& reporte) const {
    QString r = reporte.trimmed();
    // Quotes are removed and backslashes become slashes before any path test.
    r.remove(QLatin1Char('"'));
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (r.isEmpty()) return QString();
    QStringList candidatos;
    QString carpeta = RutaReportes.trimmed();
    carpeta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!carpeta.isEmpty() && !carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    // A relative report folder is taken inside the program folder.
    if (!carpeta.isEmpty() && QFileInfo(carpeta).isRelative()) carpeta = CarpetaPrograma() + carpeta;
    // A relative name is a file of the report folder or of the program
    // folder, never one of the folder the program was started from.
    if (QFileInfo(r).isAbsolute()) {
        candidatos << r;
    } else {
        if (!carpeta.isEmpty()) candidatos << carpeta + r;
        candidatos << CarpetaPrograma() + r;
    }
    // Candidates are tried in order, each as written and then with ".rpt" when it has no suffix.
    // "ventas" with RutaReportes "rep" tries CarpetaPrograma()+"rep/ventas", then the same with
    // ".rpt", then CarpetaPrograma()+"ventas" and "ventas.rpt".
    for (const QString& c : candidatos) {
        QString f = buscarSinMayusculas(c);
        if (!f.isEmpty()) return f;
        if (QFileInfo(c).suffix().isEmpty()) {
            f = buscarSinMayusculas(c + QStringLiteral(".rpt"));
            if (!f.isEmpty()) return f;
        }
    }
    return QString();
}

void ClsReporte::Imprimir(const QString& reporte, const QStringList& camposOrden, const QString& seleccion,
                          const QString& conexion, const QString& formula1, const QString& formula2,
                          const QString& formula3, const QString& formula4, const QString& formula5,
                          const QString& subreporte1, const QString& subreporte2, const QString& subreporte3) {
    // Blanks pass through unchanged; the Pedido overload filters them.
    Imprimir(Pedido{reporte,
                    camposOrden,
                    seleccion,
                    conexion,
                    {formula1, formula2, formula3, formula4, formula5},
                    {subreporte1, subreporte2, subreporte3}});
}

void ClsReporte::Imprimir(const Pedido& p) {
    const QString& reporte = p.reporte;
    // The data is read through the program's connection manager, not through the connect string.
    rep::Pedido pedido;
    // The driver's list comes first and the non-blank call formulas follow it, so a call formula
    // is the later one of its name.
    pedido.formulas = formulas_;
    for (const QString& f : p.formulas)
        if (!f.trimmed().isEmpty()) pedido.formulas << f;
    pedido.seleccion = p.seleccion;
    pedido.orden = p.camposOrden;
    for (const QString& s : p.subreportes)
        if (!s.trimmed().isEmpty()) pedido.subreportes << s.trimmed();
    if (Observador) {
        LlamadaReporte l;
        l.tipo = LlamadaReporte::Imprimir;
        l.reporte = reporte;
        l.camposOrden = p.camposOrden;
        l.seleccion = p.seleccion;
        l.conexion = p.conexion;
        l.formulas = QStringList(p.formulas.begin(), p.formulas.end());
        l.subreportes = QStringList(p.subreportes.begin(), p.subreportes.end());
        l.formulasEnVigor = rep::FormulasEnVigor(pedido.formulas);
        l.destino = Destino;
        l.impresora = NombreImpresora;
        l.driver = DriverImpresora;
        l.puerto = PuertoImpresora;
        l.copias = Copias;
        // A true return stops the print before the file is resolved, so an observed request needs
        // no report file.
        if (Observador(l)) return;
    }
    QString archivo = ResolverArchivo(reporte);
    if (archivo.isEmpty())
        throw VbError(rep::kErrArchivoReporte, QStringLiteral("No se encontró el reporte: %1").arg(reporte), kOrigen);
    pedido.conexion = Conexion ? Conexion : &objConexion();
    // The reads of this print wait for a locked database once in all, and
    // at most espera_ seconds of the wait of a run around it; the windows
    // shown afterwards (the preview, the mail) are no part of it.
    std::optional<ClsConexion::EsperaCompartida> espera;
    // Held in an optional so mail and screen can end the wait with reset() before their windows or
    // hooks. The other destinations end it on return.
    espera.emplace(*pedido.conexion, espera_);
    // VerificarLectura is copied into the source here, so a later change doesn't reach this print.
    rep::FuenteBandas fuente = fuenteDe(archivo, pedido, VerificarLectura);

    switch (Destino) {
    case DestinoImpresora:
        // The last argument is true only when ImpresoraDeDatos is non-empty and equal to the
        // printer name.
        rep::ImprimirBandas(fuente, NombreImpresora, Copias,
                            !ImpresoraDeDatos.isEmpty() && NombreImpresora == ImpresoraDeDatos);
        return;
    case DestinoArchivo: {
        bool ok = false;
        // "31" gives 31. Empty or non-numeric text falls back to kFormatoReporte.
        int tipo = Propiedad(QStringLiteral("PrintFileType")).toString().trimmed().toInt(&ok);
        if (!ok) tipo = rep::kFormatoReporte;
        rep::ExportarBandas(fuente, Propiedad(QStringLiteral("PrintFileName")).toString().trimmed(), tipo);
        return;
    }
    case DestinoMail: {
        QString pdf = ArchivoTemporal
                          ? ArchivoTemporal(QStringLiteral(".pdf"))
                          : QDir::temp().filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
        rep::ExportarBandas(fuente, pdf, rep::kFormatoPdf);
        // The wait ends once the PDF is written, before the mail hook, which may block.
        espera.reset();
        QString titulo = QFileInfo(archivo).completeBaseName();
        if (EnviarPorMail) EnviarPorMail(pdf, titulo);
        else if (!ui::OpenWithDesktop(pdf))
            throw VbError(
                rep::kErrExportacion,
                QStringLiteral("No se pudo abrir el reporte para enviarlo: %1").arg(QDir::toNativeSeparators(pdf)),
                kOrigen);
        return;
    }
    default: {
        // The screen: a preview window.
        auto* vista = new rep::VistaPrevia();
        vista->setAttribute(Qt::WA_DeleteOnClose);
        try {
            rep::Paginador p(*vista);
            fuente(p);
        } catch (...) {
            delete vista;
            throw;
        }
        espera.reset();
        if (vistaMaximizada_) vista->setWindowState(vista->windowState() | Qt::WindowMaximized);
        if (vistaModal_) {
            // A modal preview is owned by the unique_ptr and deleted after ExecDialog returns. A
            // modeless one deletes itself when closed.
            vista->setAttribute(Qt::WA_DeleteOnClose, false);
            std::unique_ptr<rep::VistaPrevia> dueno(vista);
            ui::ExecDialog(*vista);
        } else {
            ui::ShowWindow(*vista);
        }
        return;
    }
    }
}

// Function-local static, created on first call and shared by every caller.
ClsReporte& objReporte() {
    static ClsReporte r;
    return r;
}

bool EsErrorImpresora(const VbError& e) { return e.number() == rep::kErrImpresora; }

// The name is used as the path directly, without ResolverArchivo. The export runs with no check,
// no observer and the connection's default shared wait.
void ExportarArchivoReporte(const QString& reporte, const QString& destino, int formato) {
    rep::Pedido pedido;
    pedido.conexion = &objConexion();
    const ClsConexion::EsperaCompartida espera(objConexion());
    rep::ExportarBandas(fuenteDe(reporte, pedido), destino, formato);
}

}  // namespace kv
