#include "motor.h"

#include "outside/conexion.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <set>

namespace kv::rep {

QSizeF InfoReporte::tamanoPagina() const {
    QSizeF s = QPageSize(QPageSize::PageSizeId(papel)).size(QPageSize::Millimeter);
    return horizontal ? s.transposed() : s;
}

namespace {

const QString kOrigen = QStringLiteral("ClsReporte");

struct Fila {
    std::vector<QVariant> crudo;
    std::vector<Valor> v;
    bool vacia = true;
};

struct Acumulador {
    Moneda suma;
    int64_t cuenta = 0;
    Valor min, max;
};

struct Resumen {
    const Elemento* e = nullptr;
    int nivel = 0;
    Acumulador acc;
    int colSuma = -1, colCuenta = -1, colMin = -1, colMax = -1;
};

bool nombreValido(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_@#$][A-Za-z0-9_@#$ ]*$"));
    return re.match(s).hasMatch();
}

// Text that looks like a stored date ("yyyy-MM-dd" with or without a time).
Valor convertir(const QVariant& q) {
    if (q.typeId() == QMetaType::QString) {
        const QString s = q.toString();
        if ((s.size() == 10 || s.size() == 19 || s.size() == 16 || s.size() == 23) && s[4] == QLatin1Char('-') &&
            s[7] == QLatin1Char('-') && s[0].isDigit() && s[9].isDigit()) {
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid()) return Valor::deFecha(d);
        }
    }
    return Valor::deVariant(q);
}

class Generador : public Contexto {
public:
    Generador(const Definicion& d, const Pedido& p, SalidaBandas& s, bool esSub, double dx)
        : d_(d), p_(p), out_(s), cx_(p.conexion ? *p.conexion : objConexion()), esSub_(esSub), dx_(dx) {}

    void correr(Diagnostico* diag);

    Valor campo(const Nodo& ref) const override {
        auto it = col_.constFind(ref.clave());
        if (it == col_.constEnd())
            throw VbError(kErrFormulaReporte, QStringLiteral("El campo {%1} no se leyó en los datos del reporte").arg(ref.clave()), kOrigen);
        if (!fila_ || fila_->vacia) return Valor();
        return fila_->v[*it];
    }
    Valor formula(const QString& nombre, int pos) const override {
        auto it = formulas_.constFind(nombre);
        if (it == formulas_.constEnd())
            throw VbError(kErrFormulaReporte, QStringLiteral("Fórmula desconocida {@%1} en el reporte %2").arg(nombre, nombreReporte()), kOrigen);
        if (evaluando_.contains(nombre) || evaluando_.size() > 64)
            throw VbError(kErrFormulaReporte, QStringLiteral("La fórmula {@%1} se refiere a sí misma").arg(nombre), kOrigen);
        evaluando_.insert(nombre);
        struct Salir { QSet<QString>& s; QString n; ~Salir() { s.remove(n); } } salir{evaluando_, nombre};
        return Evaluar(**it, *this);
    }

private:
    QString nombreReporte() const {
        QString n = d_.archivo.isEmpty() ? QStringLiteral("(definición)") : QFileInfo(d_.archivo).fileName();
        return d_.nombre.isEmpty() ? n : n + QStringLiteral(" (subreporte ") + d_.nombre + QLatin1Char(')');
    }

    void prepararFormulas() {
        for (auto it = d_.formulas.begin(); it != d_.formulas.end(); ++it) formulas_[it.key()] = it->expr;
        bool recibe = !esSub_;
        if (esSub_)
            for (const QString& s : p_.subreportes)
                if (s.trimmed().compare(d_.nombre, Qt::CaseInsensitive) == 0) recibe = true;
        if (!recibe) return;
        for (const QString& f : p_.formulas) {
            if (f.trimmed().isEmpty()) continue;
            Asignacion a = LeerAsignacion(f);
            if (!a.valida) continue;
            QString k = a.nombre.toUpper();
            if (!formulas_.contains(k)) continue;  // unknown names are ignored
            NodoPtr n = Analizar(a.texto, QStringLiteral("la fórmula '%1' pasada al reporte").arg(a.nombre));
            formulas_[k] = n ? n : std::make_shared<Nodo>();
        }
        QStringList nombres = formulas_.keys();
        nombres.sort();
        if (auto f = RevisarFormulas(nombres, [this](const QString& k) { return formulas_.value(k).get(); }))
            throw VbError(kErrFormulaReporte, QStringLiteral("Error en el reporte %1: %2").arg(nombreReporte(), f->que), kOrigen);
    }

    bool constante(const Nodo* n, int prof = 0) const {
        if (!n) return true;
        if (prof > 64) return false;
        QSet<QString> c, f;
        Referencias(n, c, f);
        if (!c.isEmpty()) return false;
        for (const QString& k : f) {
            auto it = formulas_.constFind(k);
            if (it == formulas_.constEnd() || !constante(it->get(), prof + 1)) return false;
        }
        return true;
    }

    bool enOrigen(const QString& vista) const {
        if (!d_.consulta.trimmed().isEmpty()) return true;
        if (vista == d_.origen) return true;
        for (const Union& u : d_.uniones)
            if (u.vista == vista) return true;
        return false;
    }
    QString columnaSql(const Nodo& ref) const {
        if (!nombreValido(ref.vista) || !nombreValido(ref.campo))
            throw VbError(kErrFormulaReporte, QStringLiteral("Nombre de campo no válido {%1}").arg(ref.clave()), kOrigen);
        if (!enOrigen(ref.vista)) {
            QStringList vistas{d_.origen};
            for (const Union& u : d_.uniones) vistas << u.vista;
            throw VbError(kErrFormulaReporte, QStringLiteral("El campo {%1} no pertenece a los datos del reporte %2 (vistas: %3)")
                                                  .arg(ref.clave(), nombreReporte(), vistas.join(QStringLiteral(", "))), kOrigen);
        }
        if (!d_.consulta.trimmed().isEmpty()) return QStringLiteral("[Q].[%1]").arg(ref.campo);
        return QStringLiteral("[%1].[%2]").arg(ref.vista, ref.campo);
    }
    TraduccionSql traduccion() const {
        TraduccionSql t;
        t.columna = [this](const Nodo& n) -> std::optional<QString> { return columnaSql(n); };
        t.literal = [this](const Valor& v) -> QString {
            switch (v.tipo) {
            case Valor::Texto: return cx_.FormatoSQL(v.txt, QStringLiteral("'"));
            case Valor::Numero: return cx_.FormatoSQL(v.num.toInvariant(), QStringLiteral("#"));
            case Valor::Fecha: return cx_.FormatoSQL(v.fecha, QStringLiteral("@"));
            case Valor::Logico: return v.b ? QStringLiteral("1") : QStringLiteral("0");
            case Valor::Nulo: return QStringLiteral("NULL");
            }
            return QStringLiteral("NULL");
        };
        if (cx_.motor() == ClsConexion::Motor::SQLite) t.cotejo = QStringLiteral(" COLLATE KV");
        return t;
    }

    int nivelDe(const Seccion& s, const Elemento& e) const {
        if (e.grupo >= 0) return e.grupo;
        if (s.tipo == TipoSeccion::EncabezadoGrupo || s.tipo == TipoSeccion::PieGrupo) return s.grupo;
        return 0;
    }
    static bool esResumen(TipoElemento t) {
        return t == TipoElemento::Suma || t == TipoElemento::Cuenta || t == TipoElemento::Promedio ||
               t == TipoElemento::Minimo || t == TipoElemento::Maximo;
    }

    // Fields used by a node, following the formulas it names.
    void camposDe(const Nodo* n, QSet<QString>& campos, std::vector<NodoPtr>* nodos = nullptr, int prof = 0) {
        if (!n || prof > 64) return;
        if (n->clase == Nodo::Campo) {
            if (!campos.contains(n->clave())) {
                campos.insert(n->clave());
                camposNodo_[n->clave()] = n;
            }
        }
        if (n->clase == Nodo::RefFormula) {
            auto it = formulas_.constFind(n->nombre);
            if (it != formulas_.constEnd() && !visitadas_.contains(n->nombre)) {
                visitadas_.insert(n->nombre);
                camposDe(it->get(), campos, nodos, prof + 1);
                visitadas_.remove(n->nombre);
            }
        }
        for (const auto& h : n->hijos) camposDe(h.get(), campos, nodos, prof);
    }

    QString desde() const {
        if (!d_.consulta.trimmed().isEmpty()) return QStringLiteral("(%1) Q").arg(d_.consulta);
        QString s = QStringLiteral("[%1]").arg(d_.origen);
        TraduccionSql t = traduccion();
        for (const Union& u : d_.uniones) {
            auto c = CondicionSql(*u.condicion, t);
            if (!c)
                throw VbError(kErrDefinicionReporte, QStringLiteral("Error en el reporte %1, línea %2: la condición de la unión con %3 debe comparar campos")
                                                         .arg(nombreReporte()).arg(u.linea).arg(u.vista), kOrigen);
            s += QStringLiteral(" %1 JOIN [%2] ON %3").arg(u.izquierda ? QStringLiteral("LEFT") : QStringLiteral("INNER"), u.vista, *c);
        }
        return s;
    }

    Banda construir(const Seccion& s);
    void emitir(TipoSeccion t, int grupo);
    void subreporte(const Elemento& e);
    void acumular();
    Valor resultado(const Resumen& r) const;
    void leerFila(QSqlQuery& q, Fila& f);

    const Definicion& d_;
    const Pedido& p_;
    SalidaBandas& out_;
    ClsConexion& cx_;
    bool esSub_;
    double dx_;
    QHash<QString, NodoPtr> formulas_;
    mutable QSet<QString> evaluando_;
    QSet<QString> visitadas_;
    QHash<QString, const Nodo*> camposNodo_;
    QHash<QString, int> col_;
    std::vector<Resumen> resumenes_;
    QHash<const Elemento*, int> idxResumen_;
    std::vector<NodoPtr> residuo_;
    bool agrupado_ = false;
    int colFilas_ = -1;
    const Fila* fila_ = nullptr;
    QHash<QString, QByteArray> imagenes_;
    QDateTime ahora_ = QDateTime::currentDateTime();
    std::vector<Banda> pendientes_;  // subreport bands of the band being emitted
};

Valor Generador::resultado(const Resumen& r) const {
    switch (r.e->tipo) {
    case TipoElemento::Suma: return Valor::numero(r.acc.suma);
    case TipoElemento::Cuenta: return Valor::numero(Moneda::fromInt(r.acc.cuenta));
    case TipoElemento::Promedio:
        if (r.acc.cuenta == 0) return Valor();
        return Valor::numero(Moneda::fromRaw(r.acc.suma.raw() / r.acc.cuenta));
    case TipoElemento::Minimo: return r.acc.min;
    case TipoElemento::Maximo: return r.acc.max;
    default: return Valor();
    }
}

void Generador::acumular() {
    for (Resumen& r : resumenes_) {
        Acumulador& a = r.acc;
        auto minmax = [&](const Valor& v) {
            if (v.esNulo()) return;
            auto c1 = a.min.esNulo() ? std::optional<int>(-1) : Comparar(v, a.min);
            if (c1 && *c1 < 0) a.min = v;
            auto c2 = a.max.esNulo() ? std::optional<int>(1) : Comparar(v, a.max);
            if (c2 && *c2 > 0) a.max = v;
        };
        if (agrupado_) {
            if (r.colSuma >= 0) a.suma += fila_->v[r.colSuma].num;
            if (r.colCuenta >= 0) a.cuenta += fila_->v[r.colCuenta].num.raw() / Moneda::kScale;
            if (r.colMin >= 0) minmax(fila_->v[r.colMin]);
            if (r.colMax >= 0) minmax(fila_->v[r.colMax]);
            continue;
        }
        if (!r.e->expr) { ++a.cuenta; continue; }
        Valor v = Evaluar(*r.e->expr, *this);
        if (v.esNulo()) continue;
        ++a.cuenta;
        if (r.e->tipo == TipoElemento::Suma || r.e->tipo == TipoElemento::Promedio) {
            if (v.tipo != Valor::Numero)
                throw VbError(kErrFormulaReporte, QStringLiteral("Error en el reporte %1, línea %2: la suma es de un valor que no es un número")
                                                      .arg(nombreReporte()).arg(r.e->linea), kOrigen);
            a.suma += v.num;
        }
        if (r.e->tipo == TipoElemento::Minimo || r.e->tipo == TipoElemento::Maximo) minmax(v);
    }
}

Banda Generador::construir(const Seccion& s) {
    Banda b;
    b.tipo = s.tipo;
    b.grupo = s.grupo;
    b.alto = s.alto;
    b.nuevaPaginaDespues = s.nuevaPaginaDespues;
    b.items.reserve(s.elementos.size());
    for (const Elemento& e : s.elementos) {
        if (e.suprimir && EsVerdadero(Evaluar(*e.suprimir, *this))) continue;
        if (e.tipo == TipoElemento::Subreporte) {
            subreporte(e);
            continue;
        }
        Item it;
        it.r = e.r.translated(dx_, 0);
        it.fuente = e.estilo.fuente;
        it.tam = float(e.estilo.tam);
        it.grosor = float(e.estilo.grosor);
        it.color = e.estilo.color.rgba();
        it.fondo = e.estilo.fondo.isValid() ? e.estilo.fondo.rgba() : 0;
        it.alineacion = e.estilo.alineacion;
        it.marcas = (e.estilo.negrita ? Item::Negrita : 0) | (e.estilo.cursiva ? Item::Cursiva : 0) |
                    (e.estilo.subrayado ? Item::Subrayado : 0) | (e.estilo.multilinea ? Item::Multilinea : 0) |
                    (e.estilo.borde ? Item::Borde : 0);
        auto poner = [&](const Valor& v) {
            it.texto = v.mostrar(e.estilo.formato);
            if (v.tipo == Valor::Numero) {
                it.marcas |= Item::EsNumero;
                it.numero = v.num.toDouble();
            }
        };
        switch (e.tipo) {
        case TipoElemento::Texto: it.texto = e.texto; break;
        case TipoElemento::Campo: poner(Evaluar(*e.expr, *this)); break;
        case TipoElemento::Especial:
            if (e.texto == QLatin1String("PAGINA")) { it.marcas |= Item::NumeroPagina; it.texto = QStringLiteral("1"); }
            else if (e.texto == QLatin1String("FECHAIMPRESION")) it.texto = ShortDate(ahora_.date());
            else if (e.texto == QLatin1String("HORAIMPRESION")) it.texto = ahora_.toString(QStringLiteral("HH:mm"));
            else it.texto = d_.titulo;
            break;
        case TipoElemento::Suma: case TipoElemento::Cuenta: case TipoElemento::Promedio:
        case TipoElemento::Minimo: case TipoElemento::Maximo:
            poner(resultado(resumenes_[idxResumen_.value(&e)]));
            break;
        case TipoElemento::Linea: it.clase = Item::Linea; break;
        case TipoElemento::Caja: it.clase = Item::Caja; break;
        case TipoElemento::Imagen: {
            it.clase = Item::Imagen;
            if (e.expr) {
                auto c = col_.constFind(e.expr->clave());
                if (fila_ && !fila_->vacia && c != col_.constEnd()) it.imagen = fila_->crudo[*c].toByteArray();
            } else {
                auto f = imagenes_.constFind(e.texto);
                if (f == imagenes_.constEnd()) {
                    QString ruta = QFileInfo(e.texto).isAbsolute() ? e.texto : d_.carpeta + QLatin1Char('/') + e.texto;
                    QFile a(ruta);
                    if (!a.open(QIODevice::ReadOnly))
                        throw VbError(kErrArchivoReporte, QStringLiteral("Error en el reporte %1, línea %2: no se puede abrir la imagen %3")
                                                              .arg(nombreReporte()).arg(e.linea).arg(ruta), kOrigen);
                    f = imagenes_.insert(e.texto, a.readAll());
                }
                it.imagen = *f;
            }
            if (it.imagen.isEmpty()) continue;
            break;
        }
        case TipoElemento::Subreporte: break;
        }
        b.items.push_back(std::move(it));
    }
    return b;
}

void Generador::emitir(TipoSeccion t, int grupo) {
    for (const Seccion& s : d_.secciones) {
        if (s.tipo != t || s.grupo != grupo) continue;
        if (s.suprimir && EsVerdadero(Evaluar(*s.suprimir, *this))) continue;
        pendientes_.clear();
        Banda b = construir(s);
        std::vector<Banda> subs;
        subs.swap(pendientes_);
        if (b.alto > 0) out_.banda(b);
        for (const Banda& x : subs) out_.banda(x);
    }
}

// A subreport's bands follow the band that holds it.
class SalidaSub : public SalidaBandas {
public:
    explicit SalidaSub(std::vector<Banda>& destino) : destino_(destino) {}
    void inicio(const InfoReporte&) override {}
    void banda(const Banda& b) override { destino_.push_back(b); }
    void fin() override {}
private:
    std::vector<Banda>& destino_;
};

void Generador::subreporte(const Elemento& e) {
    auto it = d_.subreportes.find(e.texto.toUpper());
    if (it == d_.subreportes.end()) return;
    Pedido p;
    p.formulas = p_.formulas;
    p.subreportes = p_.subreportes;
    p.conexion = &cx_;
    QStringList cond;
    for (const auto& [sub, principal] : e.enlaces) {
        Valor v = Evaluar(*principal, *this);
        cond << (v.esNulo() ? QStringLiteral("IsNull({%1})").arg(sub->clave()) : QStringLiteral("{%1} = %2").arg(sub->clave(), LiteralFormula(v)));
    }
    p.seleccion = cond.join(QStringLiteral(" AND "));
    std::vector<Banda> bandas;
    SalidaSub s(bandas);
    Generador g(*it->second, p, s, true, dx_ + e.r.x());
    g.correr(nullptr);
    for (Banda& b : bandas) pendientes_.push_back(std::move(b));
}

void Generador::leerFila(QSqlQuery& q, Fila& f) {
    const int n = int(col_.size()) + int(resumenes_.size()) * 4 + 1;
    f.crudo.resize(n);
    f.v.resize(n);
    int cols = q.record().count();
    for (int i = 0; i < cols && i < n; ++i) {
        f.crudo[i] = q.value(i);
        f.v[i] = convertir(f.crudo[i]);
    }
    f.vacia = false;
}

void Generador::correr(Diagnostico* diag) {
    prepararFormulas();
    // Selection: the definition's and the caller's, split at their ANDs.
    std::vector<NodoPtr> partes;
    Conjunciones(d_.seleccion, partes);
    if (!esSub_ || !p_.seleccion.trimmed().isEmpty())
        Conjunciones(Analizar(p_.seleccion, esSub_ ? QStringLiteral("el enlace del subreporte %1").arg(d_.nombre)
                                                   : QStringLiteral("la fórmula de selección")), partes);
    TraduccionSql t = traduccion();
    QStringList where;
    for (const NodoPtr& n : partes) {
        // Every field named must belong to the data (a clear error otherwise).
        QSet<QString> cs, fs;
        Referencias(n.get(), cs, fs);
        std::optional<QString> c;
        if (fs.isEmpty()) c = CondicionSql(*n, t);
        if (c) where << QStringLiteral("(%1)").arg(*c);
        else residuo_.push_back(n);
    }
    // The details are left out for this run: grouping and sums go to SQL.
    bool detalleSuprimido = true;
    for (const Seccion& s : d_.secciones)
        if (s.tipo == TipoSeccion::Detalle && s.alto > 0 &&
            !(s.suprimir && constante(s.suprimir.get()) && EsVerdadero(Evaluar(*s.suprimir, *this))))
            detalleSuprimido = false;
    // Summaries.
    for (const Seccion& s : d_.secciones)
        for (const Elemento& e : s.elementos)
            if (esResumen(e.tipo)) {
                Resumen r;
                r.e = &e;
                r.nivel = nivelDe(s, e);
                idxResumen_[&e] = int(resumenes_.size());
                resumenes_.push_back(r);
            }
    std::vector<QString> exprResumen(resumenes_.size());
    agrupado_ = detalleSuprimido && residuo_.empty();
    auto buscarFormula = [this](const QString& n) -> NodoPtr { return formulas_.value(n); };
    if (agrupado_)
        for (size_t i = 0; i < resumenes_.size() && agrupado_; ++i) {
            const Elemento& e = *resumenes_[i].e;
            if (!e.expr) { exprResumen[i] = QStringLiteral("*"); continue; }
            auto s = ExpresionSql(*e.expr, t, buscarFormula);
            if (!s) agrupado_ = false;
            else exprResumen[i] = *s;
        }
    // Fields read.
    QSet<QString> campos;
    std::vector<QString> grupoCol;
    for (const Orden& g : d_.grupos) camposDe(g.campo.get(), campos);
    QSet<QString> deGrupo = campos;
    for (const Seccion& s : d_.secciones) {
        if (agrupado_ && s.tipo == TipoSeccion::Detalle) continue;
        camposDe(s.suprimir.get(), campos);
        for (const Elemento& e : s.elementos) {
            camposDe(e.suprimir.get(), campos);
            if (!(agrupado_ && esResumen(e.tipo))) camposDe(e.expr.get(), campos);
            for (const auto& l : e.enlaces) camposDe(l.second.get(), campos);
        }
    }
    for (const NodoPtr& n : residuo_) camposDe(n.get(), campos);
    std::vector<Orden> orden;
    if (!agrupado_) {
        for (const QString& o : p_.orden) {
            QString x = o.trimmed();
            if (x.isEmpty()) continue;
            Orden od;
            if (x.startsWith(QLatin1Char('-'))) { od.descendente = true; x = x.mid(1); }
            else if (x.startsWith(QLatin1Char('+'))) x = x.mid(1);
            od.campo = Analizar(x, QStringLiteral("el campo de orden %1").arg(o));
            if (!od.campo || od.campo->clase != Nodo::Campo)
                throw VbError(kErrFormulaReporte, QStringLiteral("El campo de orden no es de la forma {VISTA.CAMPO}: %1").arg(o), kOrigen);
            orden.push_back(od);
        }
        orden.insert(orden.end(), d_.orden.begin(), d_.orden.end());
    }
    // SELECT list.
    QStringList select, groupBy, orderBy;
    QStringList claves(campos.begin(), campos.end());
    claves.sort();
    for (const Orden& g : d_.grupos) {
        QString c = columnaSql(*g.campo);
        orderBy << c + (g.descendente ? QStringLiteral(" DESC") : QString());
        if (agrupado_) groupBy << c;
    }
    for (const Orden& o : orden) orderBy << columnaSql(*o.campo) + (o.descendente ? QStringLiteral(" DESC") : QString());
    for (const QString& k : claves) {
        QString c = columnaSql(*camposNodo_.value(k));
        col_[k] = int(select.size());
        select << (agrupado_ && !deGrupo.contains(k) ? QStringLiteral("MIN(%1)").arg(c) : c);
    }
    if (agrupado_) {
        for (size_t i = 0; i < resumenes_.size(); ++i) {
            Resumen& r = resumenes_[i];
            const QString& x = exprResumen[i];
            auto agregar = [&](const QString& f) { select << f; return int(select.size()) - 1; };
            switch (r.e->tipo) {
            case TipoElemento::Suma: r.colSuma = agregar(QStringLiteral("SUM(%1)").arg(x)); break;
            case TipoElemento::Cuenta: r.colCuenta = agregar(QStringLiteral("COUNT(%1)").arg(x)); break;
            case TipoElemento::Promedio:
                r.colSuma = agregar(QStringLiteral("SUM(%1)").arg(x));
                r.colCuenta = agregar(QStringLiteral("COUNT(%1)").arg(x));
                break;
            case TipoElemento::Minimo: r.colMin = agregar(QStringLiteral("MIN(%1)").arg(x)); break;
            case TipoElemento::Maximo: r.colMax = agregar(QStringLiteral("MAX(%1)").arg(x)); break;
            default: break;
            }
        }
        colFilas_ = int(select.size());
        select << QStringLiteral("COUNT(*)");
    }
    if (select.isEmpty()) select << QStringLiteral("1");
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), desde());
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!groupBy.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", "));
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    if (diag) { diag->sql = sql; diag->agrupadoEnSql = agrupado_; diag->filas = 0; }

    QSqlQuery q;
    try {
        q = cx_.Consulta(sql);
    } catch (const VbError& e) {
        throw VbError(e.number(), QStringLiteral("Error al leer los datos del reporte %1: %2").arg(nombreReporte(), e.description()), kOrigen);
    }

    const int G = int(d_.grupos.size());
    std::vector<int> colGrupo;
    for (const Orden& g : d_.grupos) colGrupo.push_back(col_.value(g.campo->clave()));
    Fila filas[2];
    int actual = 0;
    bool hayPrevia = false;
    auto siguiente = [&](Fila& f) -> bool {
        for (;;) {
            if (!q.next()) {
                if (q.lastError().isValid())
                    throw VbError(kErrDatosReporte, QStringLiteral("Error al leer los datos del reporte %1: %2").arg(nombreReporte(), q.lastError().text()), kOrigen);
                return false;
            }
            leerFila(q, f);
            if (agrupado_ && f.v[colFilas_].num.raw() == 0) continue;  // aggregate of no rows
            if (!residuo_.empty()) {
                const Fila* antes = fila_;
                fila_ = &f;
                bool pasa = true;
                for (const NodoPtr& n : residuo_)
                    if (!EsVerdadero(Evaluar(*n, *this))) { pasa = false; break; }
                fila_ = antes;
                if (!pasa) continue;
            }
            return true;
        }
    };

    Fila vacia;
    bool hay = siguiente(filas[actual]);
    fila_ = hay ? &filas[actual] : &vacia;
    // Page header and footer: evaluated once, on the first row.
    InfoReporte info;
    info.titulo = d_.titulo;
    info.papel = d_.papel;
    info.horizontal = d_.horizontal;
    info.margenes = d_.margenes;
    info.fechaImpresion = ahora_;
    std::set<double> xs;
    for (const Seccion& s : d_.secciones)
        for (const Elemento& e : s.elementos)
            if (e.tipo != TipoElemento::Linea && e.tipo != TipoElemento::Caja && e.tipo != TipoElemento::Subreporte)
                xs.insert(std::round(e.r.x() * 2) / 2);
    info.columnas.assign(xs.begin(), xs.end());
    if (!esSub_) {
        auto pagina = [&](TipoSeccion t, Banda& destino) {
            for (const Seccion& s : d_.secciones) {
                if (s.tipo != t) continue;
                if (s.suprimir && EsVerdadero(Evaluar(*s.suprimir, *this))) continue;
                Banda b = construir(s);
                for (Item& it : b.items) { it.r.translate(0, destino.alto); destino.items.push_back(std::move(it)); }
                destino.alto += s.alto;
                destino.tipo = t;
            }
        };
        pagina(TipoSeccion::EncabezadoPagina, info.encabezadoPagina);
        pagina(TipoSeccion::PiePagina, info.piePagina);
    }
    out_.inicio(info);
    emitir(TipoSeccion::EncabezadoReporte, 0);
    long n = 0;
    while (hay) {
        Fila& f = filas[actual];
        int desdeNivel = 1;
        if (hayPrevia) {
            const Fila& prev = filas[1 - actual];
            desdeNivel = G + 1;
            for (int g = 0; g < G; ++g) {
                auto c = Comparar(prev.v[colGrupo[g]], f.v[colGrupo[g]]);
                bool igual = c ? *c == 0 : (prev.v[colGrupo[g]].esNulo() && f.v[colGrupo[g]].esNulo());
                if (!igual) { desdeNivel = g + 1; break; }
            }
            fila_ = &prev;
            for (int g = G; g >= desdeNivel; --g) emitir(TipoSeccion::PieGrupo, g);
            for (Resumen& r : resumenes_)
                if (r.nivel >= desdeNivel) r.acc = Acumulador();
        }
        fila_ = &f;
        for (int g = desdeNivel; g <= G; ++g) emitir(TipoSeccion::EncabezadoGrupo, g);
        acumular();
        if (!agrupado_) emitir(TipoSeccion::Detalle, 0);
        ++n;
        hayPrevia = true;
        actual = 1 - actual;
        hay = siguiente(filas[actual]);
        if (!hay) actual = 1 - actual;
    }
    if (hayPrevia) {
        fila_ = &filas[actual];
        for (int g = G; g >= 1; --g) emitir(TipoSeccion::PieGrupo, g);
    } else {
        fila_ = &vacia;
    }
    emitir(TipoSeccion::PieReporte, 0);
    out_.fin();
    if (diag) diag->filas = n;
}

}  // namespace

void GenerarReporte(const Definicion& def, const Pedido& pedido, SalidaBandas& salida, Diagnostico* diag) {
    Generador g(def, pedido, salida, false, 0);
    g.correr(diag);
}

}  // namespace kv::rep
