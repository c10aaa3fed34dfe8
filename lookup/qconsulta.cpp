/*
 * Works out, from a table's name alone, which columns a lookup shows and returns, then runs the
 * lookup and hands back the operator's choice. Reglas builds an ordered list of Regla once.
 * ColumnasPorNombre applies the first rule whose predicate accepts the name, so exact names must
 * stay ahead of the prefix rules that would also match them. QConsulta runs the rules and then
 * either sends a select to the objConsulta() dispatcher or returns at once. When the dispatcher
 * runs, `codigo` stops holding a column name and holds the chosen value.
 */
#include "qconsulta.h"

#include "lib_clscons3.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/textos.h"
#include "startup/errores.h"

#include <QFileInfo>
#include <functional>
#include <vector>

namespace kv {

namespace {

// "ID" + the name after the first occurrence of the prefix, a final S removed when asked.
QString Derivado(const QString& tabla, const QString& prefijo, bool quitarS) {
    // The prefix is searched without regard to case, and the name goes on after its first
    // occurrence; with no occurrence the whole name is kept. Example: "V_TA_Rubros" with "V_TA_"
    // and quitarS gives "Rubros", then "Rubro", then "IDRubro".
    int p = tabla.indexOf(prefijo, 0, Qt::CaseInsensitive);
    QString r = tabla.mid(p < 0 ? 0 : p + prefijo.size());
    if (quitarS && r.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) r.chop(1);
    return QStringLiteral("ID") + r;
}

// How a rule recognises a table.
struct Regla {
    // Decides whether the rule applies to a table name; every rule in Reglas sets one.
    std::function<bool(const QString&)> aplica{};
    // Description, code (empty: derived by codigoDe) and third column.
    QString descripcion{}, codigo{}, tercera{};
    // When set, these take the place of `codigo` and `descripcion` in ColumnasPorNombre.
    std::function<QString(const QString&)> codigoDe{};
    std::function<QString(const QString&)> descripcionDe{};  // when it depends on the table
    QString renombrar{};                                     // new table name, when set
    bool sinCambios = false;
};

// Matches any of the listed names through IgualSinMayusculas. The names are converted once and
// captured by value, so the lambda outlives the initializer list.
std::function<bool(const QString&)> Uno(std::initializer_list<const char*> nombres) {
    QStringList l;
    for (const char* n : nombres) l << QString::fromLatin1(n);
    return [l](const QString& t) {
        for (const QString& n : l)
            if (IgualSinMayusculas(t, n)) return true;
        return false;
    };
}
// The first three characters must match `tres`; when `seis` is given, the first six must also
// match one of its entries. Example: "MA_CLIENTES" passes Empieza("MA_", {"MA_CLI"}) but fails
// Empieza("MA_", {"MA_PRO"}).
std::function<bool(const QString&)> Empieza(const char* tres, std::initializer_list<const char*> seis = {}) {
    QString p3 = QString::fromLatin1(tres);
    QStringList p6;
    for (const char* s : seis) p6 << QString::fromLatin1(s);
    return [p3, p6](const QString& t) {
        if (!IgualSinMayusculas(t.left(3), p3)) return false;
        if (p6.isEmpty()) return true;
        for (const QString& s : p6)
            if (IgualSinMayusculas(t.left(6), s)) return true;
        return false;
    };
}
// Listed exceptions are checked first and win over the derived name. Example: "V_TA_Cajas" gives
// "IDCajas", where Derivado would give "IDCaja".
std::function<QString(const QString&)> Deriva(
    const char* prefijo, bool quitarS, std::initializer_list<std::pair<const char*, const char*>> excepciones = {}) {
    QString p = QString::fromLatin1(prefijo);
    std::vector<std::pair<QString, QString>> ex;
    for (auto& e : excepciones) ex.emplace_back(QString::fromLatin1(e.first), QString::fromLatin1(e.second));
    return [p, quitarS, ex](const QString& t) {
        for (auto& e : ex)
            if (IgualSinMayusculas(t, e.first)) return e.second;
        return Derivado(t, p, quitarS);
    };
}
// Drops the first five characters regardless of what they are. Example: "P_TA_Grupos" gives
// "IDGrupo". The `conservar` table keeps its final S: "P_TA_Areas" gives "IDAreas".
std::function<QString(const QString&)> DesdeSexto(bool quitarS, const char* conservar = nullptr) {
    QString c = conservar ? QString::fromLatin1(conservar) : QString();
    return [quitarS, c](const QString& t) {
        QString r = t.mid(5);
        if (quitarS && !(!c.isEmpty() && IgualSinMayusculas(t, c)) && r.endsWith(QLatin1Char('S'), Qt::CaseInsensitive))
            r.chop(1);
        return QStringLiteral("ID") + r;
    };
}

const std::vector<Regla>& Reglas() {
    // A function-local static, so the list is built on the first call only and shared by every
    // later lookup.
    static const std::vector<Regla> r = [] {
        // The two spellings differ only in case and go into the SQL as column names as they stand.
        const QString D = QStringLiteral("DESCRIPCION"), d = QStringLiteral("Descripcion");
        std::vector<Regla> v;
        // Members in declaration order: aplica, descripcion, codigo, tercera, codigoDe,
        // descripcionDe, renombrar. This rule also sends the lookup to "VT_TA_Cpte".
        v.push_back({Uno({"TA_COMPROBANTES", "V_TA_Cpte"}),
                     d,
                     QStringLiteral("Codigo"),
                     QString(),
                     {},
                     {},
                     QStringLiteral("VT_TA_Cpte")});
        v.push_back({Uno({"V_TA_PERCEPCION"}), D, QStringLiteral("IDPERCEPCION"), QString()});
        v.push_back({Uno({"V_TA_RETENCIONES"}), D, QStringLiteral("IDRETENCION"), QString()});
        v.push_back({Uno({"V_TA_UNIDADNEGOCIO"}), D, QStringLiteral("CODIGO"), QString()});
        v.push_back({Uno({"V_ta_PoliticaPrecios"}), d, QStringLiteral("codigo"), QString()});
        v.push_back({Uno({"V_TA_CATEGORIAARTICULO"}), D, QStringLiteral("idcategoria"), QString()});
        // `codigo` is left empty because Deriva supplies it; the description column is chosen per
        // table.
        v.push_back(
            {Uno({"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito", "V_TA_Tecnicos",
                  "V_TA_Tareas", "V_TA_Unidad", "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock", "V_TA_CPRA_VTA",
                  "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"}),
             D, QString(), QString(),
             Deriva("V_TA_", true,
                    {{"V_TA_CPRA_VTA", "IDCOND_CPRA_VTA"}, {"V_TA_TipoArticulo", "IDTIPO"}, {"V_TA_Cajas", "IDCajas"}}),
             [](const QString& t) {
                 return IgualSinMayusculas(t, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE")
                                                                               : QStringLiteral("DESCRIPCION");
             }});
        // The code column comes from the name after its fifth character; the company table reads
        // "NombreEmpresa" instead of "Descripcion".
        v.push_back({Uno({"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion", "P_TA_CentroMedico",
                          "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial",
                          "P_TA_MotivoEgreso", "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS",
                          "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"}),
                     d, QString(), QString(), DesdeSexto(true, "P_TA_Areas"), [](const QString& t) {
                         return IgualSinMayusculas(t, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa")
                                                                                       : QStringLiteral("Descripcion");
                     }});
        v.push_back({Uno({"P_SINDICATOS"}), d, QStringLiteral("IdSindicato"), QString()});
        // Without quitarS the S stays, so this gives "IDFunciones".
        v.push_back({Uno({"P_TA_Funciones"}), D, QString(), QString(), DesdeSexto(false)});
        // These exact TA_ names must precede the generic TA_ rule further down, which would
        // otherwise claim them with CODIGO.
        v.push_back({Uno({"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros"}), D,
                     QString(), QString(), Deriva("TA_", true, {{"TA_TipoArticulo", "IDTIPO"}})});
        v.push_back({Uno({"P_MA_Clientes"}), QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), QString()});
        v.push_back({Uno({"TA_Cpte"}), D, QStringLiteral("CODIGO"), D});
        v.push_back({Uno({"V_TA_VENDEDORES"}), QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"),
                     QStringLiteral("NOMBRE")});
        v.push_back({Uno({"V_MA_ARTICULOS"}), D, QString(), D, Deriva("V_MA_", true)});
        v.push_back({Uno({"V_MV_COTIZAR"}), QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"),
                     QStringLiteral("COT_OBSERVACIONES")});
        v.push_back({Uno({"MA_ARTICULOS"}), D, QString(), D, Deriva("MA_", true)});
        v.push_back(
            {Uno({"MA_MODELOS"}), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")});
        v.push_back(
            {Uno({"MA_CHOFERES"}), QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES")});
        v.push_back(
            {Uno({"MA_DESTINATARIOS"}), QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")});
        v.push_back({Uno({"MA_VEHICULOS"}), QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"),
                     QStringLiteral("PATENTE"), QStringLiteral("MODELO")});
        v.push_back({Uno({"MV_EJERCICIOS"}), D, QStringLiteral("PERIODO"), D});
        v.push_back({Uno({"TA_USUARIOS"}), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QString()});
        // Catches any TA_ table not named earlier, for example TA_Cpte and TA_USUARIOS are taken
        // by their own rules first.
        v.push_back({Empieza("TA_"), D, QStringLiteral("CODIGO"), D});
        // Exact MA_ names above (articles, models, drivers, recipients, vehicles) have already
        // been taken; these five six-letter prefixes share one column set.
        v.push_back({Empieza("MA_", {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE"}), QStringLiteral("Razon_Social"),
                     QStringLiteral("Codigo"), QStringLiteral("Razon_Social")});
        v.push_back({Empieza("MA_", {"MA_CLI"}), QStringLiteral("Razon_Social"), QStringLiteral("Codigo"),
                     QStringLiteral("Codigo_sucursal")});
        // Any remaining MA_ table; it must stay after the two prefix rules above, which it also
        // matches.
        v.push_back({Empieza("MA_"), d, QStringLiteral("Codigo"), d});
        v.push_back(
            {Empieza("[MA", {"[MA_CA"}), QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre")});
        v.push_back(
            {Empieza("MV_", {"MV_PRO"}), QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO")});
        return v;
    }();
    return r;
}

}  // namespace

// Only the first matching rule applies; all three columns are overwritten from it, so a rule with
// an empty third column clears `tercera`. With no match nothing changes.
void ColumnasPorNombre(QString& tabla, QString& descripcion, QString& codigo, QString& tercera) {
    for (const Regla& r : Reglas()) {
        if (!r.aplica(tabla)) continue;
        descripcion = r.descripcionDe ? r.descripcionDe(tabla) : r.descripcion;
        codigo = r.codigoDe ? r.codigoDe(tabla) : r.codigo;
        tercera = r.tercera;
        if (!r.renombrar.isEmpty()) tabla = r.renombrar;
        return;
    }
}

void QConsulta(QString& tabla, QString& descripcion, QString& codigo, QString& tercera, bool avanzada,
               const QString& filtro) {
    ColumnasPorNombre(tabla, descripcion, codigo, tercera);
    // Whether the file "consultas.kvs" exists in the program folder selects the first branch
    // below.
    const QString archivo = objUtilidades().NormalizarCarpeta(CarpetaPrograma()) + QStringLiteral("consultas.kvs");
    const QString exe = NombreEjecutable();
    // The three executables named here never take that branch even when the file exists.
    const bool conDefiniciones = QFileInfo(archivo).isFile() && !IgualSinMayusculas(exe, QStringLiteral("kvtrans")) &&
                                 !IgualSinMayusculas(exe, QStringLiteral("kto")) &&
                                 !IgualSinMayusculas(exe, QStringLiteral("duvrel"));
    Lib_ClsCons3& c = objConsulta();
    Coleccion ninguna;
    QString clave, campo, where, opcional;
    bool arbol = false;
    if (conDefiniciones) {
        // Tables arriving under these two names as given have their code column forced, whatever
        // the rules set.
        if (IgualSinMayusculas(tabla, QStringLiteral("VT_CLIENTES")) ||
            IgualSinMayusculas(tabla, QStringLiteral("VT_PROVEEDORES")))
            codigo = QStringLiteral("CODIGO");
        // Example: descripcion "DESCRIPCION", codigo "IDRubro", tabla "TA_Rubros", filtro "where
        // X" give "select DESCRIPCION,IDRubro from TA_Rubros where X".
        opcional = QStringLiteral("select ") + descripcion + QLatin1Char(',') + codigo + QStringLiteral(" from ") +
                   tabla + QLatin1Char(' ') + filtro;
        where = filtro;
        c.CampoDevuelto = codigo;
        // The table name goes first; the built select travels in `opcional` and the filter in
        // `where`.
        c.ConsultaSearch(tabla, ninguna, clave, campo, where, opcional, arbol);
    } else if (avanzada) {
        // An empty description becomes " * ", giving "select  * ,<codigo> from ...".
        if (Trim(descripcion).isEmpty()) descripcion = QStringLiteral(" * ");
        c.CampoDevuelto = codigo;
        c.ConsultaSearch(QStringLiteral("select ") + descripcion + QLatin1Char(',') + codigo +
                             QStringLiteral(" from ") + tabla + QLatin1Char(' ') + filtro,
                         ninguna, clave, campo, where, opcional, arbol);
    } else {
        // Neither branch applies: the dispatcher is not run and `codigo` keeps the column name the
        // rules gave it.
        return;
    }
    const QString v = ValorTexto(c.ValorDevuelto);
    // The chosen value replaces the column name in `codigo`; when nothing was chosen it is empty.
    codigo = v.isEmpty() ? QString() : v;
}

}  // namespace kv
