#include "buffer.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "secciones.h"
#include "sello_buffer.h"
#include "startup/config.h"
#include "startup/letras.h"
#include "startup/sentencias.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace kv::vouchers {

namespace {

VbError listaNoValida(const QString& que, const QString& lista) {
    return VbError(kErrInvalidCall,
                   QStringLiteral("La lista de %1 no es válida (se esperan números o códigos entre comillas "
                                  "separados por comas): %2")
                       .arg(que, lista),
                   QStringLiteral("GeneraAuxiliarComprobantes"));
}

// The items of a comma-separated list written again as safe literals:
// whole numbers, and (when codigos) quoted codes. Anything else is refused.
QString listaSegura(const QString& lista, bool codigos, const QString& que, const ClsConexion& cn) {
    static const QRegularExpression numero(QStringLiteral("^\\s*(\\d{1,18})\\s*$"));
    static const QRegularExpression codigo(QStringLiteral("^\\s*'((?:[^']|'')*)'\\s*$"));
    QStringList salida;
    for (const QString& item : lista.split(QLatin1Char(','))) {
        if (auto m = numero.match(item); m.hasMatch()) {
            salida << m.captured(1);
        } else if (auto c = codigo.match(item); codigos && c.hasMatch()) {
            salida << cn.FormatoSQL(c.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")),
                                    QStringLiteral("'"));
        } else {
            throw listaNoValida(que, lista);
        }
    }
    return salida.join(QLatin1Char(','));
}

// A complement as an SQL number.
QString numeroSql(const QString& texto) { return QString::number(Val(texto), 'g', 15); }

// A voucher of the selection by its key; by its position when the key
// can't be read.
QString claveDeFila(const Recordset& fila, int posicion) {
    try {
        return fila.Text(QStringLiteral("TC")) + QLatin1Char('\x1f') + fila.Text(QStringLiteral("IDCOMPROBANTE")) +
               QLatin1Char('\x1f') + fila.Text(QStringLiteral("IDCOMPLEMENTO"));
    } catch (const VbError&) { return QString::number(posicion); }
}

// A step of the fill outside its sections: an error, whatever it is, is
// kept and passed over, and the fill goes on with the next step (unlike a
// section's statement, which the unspecified failure cuts short).
void PasoQueSigue(EstadoBuffer& e, const std::function<void()>& f) {
    try {
        f();
    } catch (const TransaccionPerdida&) { throw; } catch (...) {
        e.Guardar(AsVbError(std::current_exception()));
    }
}

// The settings of the fill, each read on its own: one that can't be read
// stays off.
AjustesBuffer leerAjustes(EstadoBuffer& e) {
    AjustesBuffer a;
    PasoQueSigue(e, [&] { a.noMostrarImportesEnOT = EsSI(CfgSinDialogo(QStringLiteral("NoMostrarImportesEnOT"))); });
    PasoQueSigue(e, [&] { a.retail = EsSI(CfgSinDialogo(QStringLiteral("RETAIL"))); });
    return a;
}

// Where the forms of a voucher type print the company logo: "NO" unless the
// logo setting of the type is "SI"; then "IZ" (left) or "CE" (centre). Read
// once per fill and setting.
class PosicionesLogo {
public:
    QString De(EstadoBuffer& e, const QString& tc) {
        const QString t = Trim(tc);
        auto es = [&](std::initializer_list<const char*> codigos) {
            for (const char* c : codigos)
                if (t.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        const QString clave = es({"FC", "NC", "ND"}) ? QStringLiteral("PrintLogo_FC_NC_ND")
                              : es({"FP", "NCFP"})   ? QStringLiteral("PrintLogo_Proforma")
                                                     : QStringLiteral("PrintLogo_Otros");
        auto it = leidas_.constFind(clave);
        if (it != leidas_.constEnd()) return *it;
        QString posicion = QStringLiteral("NO");
        PasoQueSigue(e, [&] {
            if (EsSI(Trim(CfgSinDialogo(clave))))
                posicion = EsSI(Trim(CfgSinDialogo(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA"))))
                               ? QStringLiteral("IZ")
                               : QStringLiteral("CE");
        });
        leidas_.insert(clave, posicion);
        return posicion;
    }

private:
    QHash<QString, QString> leidas_;
};

// The values of the current voucher that its sections use.
void prepararComprobante(EstadoBuffer& e, const QString& tcFill) {
    ComprobanteEnCurso& c = e.cpte;
    PasoQueSigue(e, [&] {
        const QString tc = c.Texto(QStringLiteral("TC"));
        c.clave = ClaveDe(Trim(tc).isEmpty() ? tcFill : tc, c.Texto(QStringLiteral("IDCOMPROBANTE")),
                          c.Texto(QStringLiteral("IDCOMPLEMENTO")));
        c.complemento = qlonglong(Val(c.clave.IdComplemento));
        c.condicion = QStringLiteral(" WHERE TC = ") + e.cn.FormatoSQL(c.clave.TC, QStringLiteral("'")) +
                      QStringLiteral(" AND IDCOMPROBANTE = ") +
                      e.cn.FormatoSQL(c.clave.IdComprobante, QStringLiteral("'")) +
                      QStringLiteral(" AND IDCOMPLEMENTO = ") + QString::number(c.complemento);
    });
    PasoQueSigue(e, [&] {
        RecordsetPtr rs =
            e.Leer(QStringLiteral("SELECT CAE FROM V_MV_CPTE_ELECTRONICOS WHERE TC = ? AND IDCOMPROBANTE = ?"),
                   {c.clave.TC, Trim(c.Texto(QStringLiteral("IDCOMPROBANTE")))});
        c.cae = rs->BOF() ? QString() : rs->Text(QStringLiteral("CAE"));
    });
    PasoQueSigue(e, [&] {
        static const int kCreditoAfip[] = {201, 202, 203, 206, 207, 208, 211, 212, 213};
        const double codigo = objUtilidades().ValorNumerico(c.Texto(QStringLiteral("CodCpteAfip")));
        for (int k : kCreditoAfip)
            if (codigo == k) c.facturaCredito = true;
    });
    PasoQueSigue(e, [&] {
        c.moneda = c.Texto(QStringLiteral("Moneda"));
        if (Trim(c.moneda).isEmpty()) c.moneda = QStringLiteral("1");
    });
    PasoQueSigue(e, [&] {
        QString palabra = QStringLiteral("Pesos");
        if (Val(c.moneda) > 1) {
            RecordsetPtr rs = e.Leer(QStringLiteral("SELECT Descripcion FROM ta_monedas WHERE Codigo = ?"),
                                     {objUtilidades().CompletarAncho(c.moneda, 4)});
            palabra = rs->BOF() ? QString() : rs->Text(QStringLiteral("Descripcion"));
        }
        c.importeEnLetras = ImporteEnLetras(c.Texto(QStringLiteral("Importe")), 0, palabra, QStringLiteral("Centavos"));
    });
}

}  // namespace

ResumenBuffer GeneraAuxiliarComprobantes(QString& TC, const QString& PtoVta, const QString& Numero,
                                         const QString& Letra, const QString& IdComplemento, int16_t LineasTitulo,
                                         const QString& PtoVtaHasta, const QString& NumeroHasta,
                                         const QString& LetraHasta, const QString& IdComplementoHasta,
                                         const QString& ListaIds, const QString& ListaIdComprobantes,
                                         const QString& IdTarea, bool NoBorrar, bool Desatendido) {
    ClsConexion& cn = objConexion();
    // The lists go inside IN (...): checked before anything is done.
    const QString ids = Trim(ListaIds).isEmpty() ? QString() : listaSegura(ListaIds, false, QStringLiteral("ids"), cn);
    const QString codigos = Trim(ListaIdComprobantes).isEmpty()
                                ? QString()
                                : listaSegura(ListaIdComprobantes, true, QStringLiteral("comprobantes"), cn);

    // Until this fill stamps its rows, no print of this program reads them.
    OlvidarSello(cn);
    EstadoBuffer e(cn);
    e.usuario = UsuarioBuffer();
    e.usuarioRecortado = Trim(e.usuario);
    e.lineasTitulo = LineasTitulo;
    e.idTarea = IdTarea;
    e.desatendido = Desatendido;
    e.ajustes = leerAjustes(e);
    TC = TipoComprobante4(TC);

    QString condicion;
    const QString tcLiteral = cn.FormatoSQL(TC, QStringLiteral("'"));
    if (!codigos.isEmpty()) {
        condicion = QStringLiteral(" WHERE TC = ") + tcLiteral + QStringLiteral(" AND IdComprobante IN ( ") + codigos +
                    QStringLiteral(")");
    } else if (!ids.isEmpty() && TC.compare(QLatin1String("Todo"), Qt::CaseInsensitive) == 0) {
        condicion = QStringLiteral(" WHERE ID IN(") + ids + QStringLiteral(")");
        PasoQueSigue(e, [&] {
            RecordsetPtr rs = e.Leer(QStringLiteral("SELECT TC FROM V_MV_CPTE WHERE ID = ?"),
                                     {ids.section(QLatin1Char(','), 0, 0).toLongLong()});
            if (!rs->BOF()) TC = TipoComprobante4(rs->Text(QStringLiteral("TC")));
        });
    } else if (!ids.isEmpty()) {
        condicion =
            QStringLiteral(" WHERE TC = ") + tcLiteral + QStringLiteral(" AND ID IN(") + ids + QStringLiteral(")");
    } else {
        const QString desde = Trim(PtoVta + Numero + Letra);
        QString hasta = Trim(PtoVtaHasta + NumeroHasta + LetraHasta);
        condicion = QStringLiteral(" WHERE TC = ") + tcLiteral + QStringLiteral(" AND IDCOMPROBANTE >= ") +
                    cn.FormatoSQL(desde, QStringLiteral("'")) + QStringLiteral(" AND IDCOMPLEMENTO >= ") +
                    numeroSql(IdComplemento);
        if (!desde.isEmpty() || !hasta.isEmpty()) {
            // No last voucher: the first one alone, with its complement.
            QString complementoHasta = IdComplementoHasta;
            if (hasta.isEmpty()) {
                hasta = desde;
                if (Trim(complementoHasta).isEmpty()) complementoHasta = IdComplemento;
            }
            condicion += QStringLiteral(" AND IDCOMPROBANTE <= ") + cn.FormatoSQL(hasta, QStringLiteral("'")) +
                         QStringLiteral(" AND IDCOMPLEMENTO <= ") + numeroSql(complementoHasta);
        }
    }

    // A voucher whose transaction was lost is left out and the fill begins
    // again without it, so that the buffer holds the other vouchers whole.
    ResumenBuffer resumen;
    PosicionesLogo logos;
    const size_t erroresPrevios = e.errores.size();
    QSet<QString> fallidos;                  // the vouchers left out (their key)
    std::vector<VbError> erroresDeFallidos;  // and their errors
    bool confirmado = false;
    for (bool otraVez = true; otraVez;) {
        otraVez = false;
        e.errores.erase(e.errores.begin() + qsizetype(erroresPrevios), e.errores.end());
        e.avisos.clear();
        resumen.comprobantes = 0;
        try {
            TransaccionDelBuffer transaccion(cn);
            e.enTransaccion = transaccion.activa();
            RecordsetPtr seleccion;
            PasoQueSigue(e,
                         [&] { cn.AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE ") + condicion, seleccion); });
            if (!NoBorrar)
                PasoQueSigue(e, [&] {
                    e.Ejecutar(QStringLiteral("DELETE FROM Aux_MV_Cpte WHERE USUARIO = ?"), {e.usuarioRecortado});
                });

            // A step of the whole fill that failed (the settings, the
            // selection, the deletion of the old rows) leaves no voucher whole.
            const bool pasosComunesEnteros = e.errores.empty();
            for (int posicion = 0; seleccion && !seleccion->Eof(); seleccion->MoveNext(), ++posicion) {
                const QString clave = claveDeFila(*seleccion, posicion);
                if (fallidos.contains(clave)) continue;
                const size_t erroresAntes = e.errores.size();
                try {
                    e.cpte = ComprobanteEnCurso{};
                    e.cpte.cabecera = seleccion;
                    prepararComprobante(e, TC);
                    e.ajustes.posicionLogo = logos.De(e, e.cpte.clave.TC);
                    EjecutarSeccion(e, SeccionEncabezado);
                    EjecutarSeccion(e, SeccionQR);
                    EjecutarSeccion(e, SeccionTareas);
                    EjecutarSeccion(e, SeccionInsumos);
                    if (MismoTexto(e.cpte.clave.TC, QStringLiteral("RM")) && e.ajustes.retail)
                        EjecutarSeccion(e, SeccionInsumosOrigen);
                    EjecutarSeccion(e, SeccionOtrosConceptos);
                    EjecutarSeccion(e, SeccionPie);
                    EjecutarSeccion(e, SeccionImporteEnLetras);
                    EjecutarSeccion(e, SeccionTextoEncabezado);
                } catch (const TransaccionPerdida&) {
                    fallidos.insert(clave);
                    const auto suyos = e.errores.begin() + qsizetype(erroresAntes);
                    erroresDeFallidos.insert(erroresDeFallidos.end(), suyos, e.errores.end());
                    e.errores.erase(suyos, e.errores.end());
                    // The caller's transaction is gone with everything in it.
                    if (!transaccion.propia()) throw;
                    otraVez = true;
                    break;
                }
                // Whole only when every step of its fill succeeded: a statement
                // passed over (a full disk that refused the amount in words, a
                // refused row) leaves the voucher short of something.
                if (pasosComunesEnteros && e.errores.size() == erroresAntes) ++resumen.comprobantes;
            }
            if (!otraVez) {
                transaccion.Confirmar(e.usuarioRecortado);
                confirmado = true;
            }
        } catch (const TransaccionPerdida&) {
            // Lost outside a voucher (the selection, the deletion) or with
            // the caller's transaction: nothing of the fill stays.
            resumen.comprobantes = 0;
        } catch (...) {
            // The write lock or the commit refused: nothing was written.
            e.errores.push_back(AsVbError(std::current_exception()));
            resumen.comprobantes = 0;
        }
        e.enTransaccion = false;
    }
    e.errores.insert(e.errores.end(), erroresDeFallidos.begin(), erroresDeFallidos.end());
    // What the operator must be told, now that the database is free.
    if (confirmado)
        for (const QString& aviso : std::as_const(e.avisos)) ui::MsgBox(aviso);
    gCampos = ListaCampos(1);
    resumen.errores = std::move(e.errores);
    return resumen;
}

ResumenBuffer GeneraAuxiliarComprobante(QString& TC, const QString& IdComprobante, const QString& IdComplemento) {
    const QString id = Trim(IdComprobante);
    return GeneraAuxiliarComprobantes(TC, Mid(id, 1, 4), Mid(id, 5, 8), Mid(id, 13, 1), IdComplemento, 3, QString(),
                                      QString(), QString(), QString(), QString(), QString(), QString(), false, true);
}

}  // namespace kv::vouchers
