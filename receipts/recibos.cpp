#include "recibos.h"

#include "cuentas.h"
#include "recibo_textos.h"

#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "vouchers/clave.h"
#include "vouchers/fila_impresion.h"
#include "vouchers/sello_buffer.h"
#include "vouchers/tipos.h"

#include <functional>
#include <optional>

namespace kv {

namespace {

const QString kRutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");

// The operator chose to leave the routine.
struct Salir {};

// The fill's transaction ended under a failing statement (an I/O error, a
// full disk): everything it wrote is gone, and nothing more is written.
struct TransaccionPerdida {};

bool Fin(const RecordsetPtr& rs) { return !rs || rs->Eof(); }

// Error 401 and a statement the engine refuses go on with the next
// statement silently; any other error asks the operator.
int Reportar(const VbError& e) {
    if (e.number() == 401 || e.number() == kErrSentenciaSql) return 5;
    return ManejaError(e, 18, kRutina);
}

class Recibo {
public:
    Recibo(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
           const QString& cuenta, QStringList& parametros, long copias, long items)
        : cn_(objConexion()),
          tc_(tc),
          tc4_(vouchers::TipoComprobante4(tc)),
          sucursal_(sucursal),
          numero_(numero),
          letra_(letra),
          id_(sucursal + numero + letra),
          cuenta_(cuenta),
          parametros_(parametros),
          copias_(copias),
          items_(items) {}

    void Generar();
    ResumenRecibo resumen;
    // The statements run inside the fill's transaction (SQLite): an error
    // after which the engine is no longer inside it ends the fill.
    bool enTransaccion = false;

private:
    // One statement under the routine's error trap; every error is kept.
    void S(const Step& paso) {
        const bool sigue = RunStep(paso, [this](const VbError& e) {
            resumen.errores.push_back(e);
            // Nothing to retry or go on with: the rows written are gone.
            if (enTransaccion && !cn_.TransaccionAbierta()) throw TransaccionPerdida{};
            return Reportar(e);
        });
        if (!sigue) throw Salir{};
    }
    // A condition under the trap; one that fails and is passed over is false.
    bool Si(const std::function<bool()>& condicion) {
        bool r = false;
        S([&] { r = condicion(); });
        return r;
    }
    QString CondicionCuenta() const {
        const QString c = Trim(cuenta_);
        return c.isEmpty() ? QString() : QStringLiteral(" AND CUENTA = ") + LiteralTexto(c) + QLatin1Char(' ');
    }
    RecordsetPtr Leer(const QString& sql) {
        RecordsetPtr rs;
        cn_.AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly);
        return rs;
    }
    // A column of the row being built; an empty text is stored as such, not as Null.
    void Columna(const char* nombre, const QVariant& valor) { fila_.Columna(QLatin1String(nombre), valor); }
    // Writes the row being built.
    void EscribirFila() {
        S([&] { fila_.Insertar(cn_); });
    }
    QString Asiento(const char* campo) const { return Obj(rsAst_).Text(QLatin1String(campo)); }

    void NuevaFila();
    void PasoDelBucle();
    void LadoIzquierdo();
    void OrigenFechaImporte(const QString& tipoOrigen, const QString& suc, const QString& num, const QString& let,
                            const QString& descripcion);
    void Saldo(const QString& tipoOrigen, const QString& suc, const QString& num, const QString& let);
    void PasoDePago();
    bool Clasificar();
    void ImporteDelMedio();
    void OtrosComprobantes();
    void Relleno();
    void Copias();
    void RetencionesDelEncabezado();
    void Parametros();

    ClsConexion& cn_;
    const QString tc_, tc4_, sucursal_, numero_, letra_, id_, cuenta_;
    QStringList& parametros_;
    const long copias_, items_;

    vouchers::FilaImpresion fila_;
    RecordsetPtr rsApl_, rsAst_;
    RecordsetPtr principal_, companero_;
    long nApl_ = 0, nAst_ = 0;
    bool aplicacionesMandan_ = true;
    bool incluirCuitLibrador_ = false;
    QString cuentaDescuento_, concepto_, descripcionCuenta_, textoMedioPago_;
    bool esCuentaPropia_ = false;
    TotalesRecibo tot_;
    // The amounts the current row prints on its left side.
    Moneda filaImporte_, filaAplicado_, filaSaldo_;
};

void Recibo::Generar() {
    // Settings and accounts.
    S([&] { incluirCuitLibrador_ = MismoTexto(Cfg(QStringLiteral("IncluirCuitLibrador")), QStringLiteral("SI")); });
    S([&] {
        QString retIVA, retIB, retGan;
        ObtenerCuentasIVA(retIVA, retIB, retGan, cuentaDescuento_, EsTipoCobranza(tc_));
    });
    // The workstation's old rows go.
    S([&] { cn_.EjecutarConValores(QStringLiteral("DELETE AUX_MV_CPTE WHERE USUARIO = ?"), {gSeccionIni}); });
    // Applications, grouped by account and origin voucher.
    S([&] {
        rsApl_ = Leer(
            QStringLiteral("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, TC_PRINT, "
                           "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION "
                           " WHERE TC_PRINT = ") +
            LiteralTexto(tc4_) + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + LiteralTexto(id_) +
            QStringLiteral(" GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, "
                           "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN"));
    });
    S([&] { nApl_ = Fin(rsApl_) ? 0 : Obj(rsApl_).RecordCount(); });
    // Accounting entries.
    S([&] {
        rsAst_ = Leer(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ") + LiteralTexto(tc4_) +
                      QStringLiteral(" AND SUCURSAL = ") + LiteralTexto(sucursal_) + QStringLiteral(" AND NUMERO = ") +
                      LiteralTexto(numero_) + QStringLiteral(" AND LETRA = ") + LiteralTexto(letra_));
    });
    S([&] { nAst_ = Fin(rsAst_) ? 0 : Obj(rsAst_).RecordCount(); });

    if (rsApl_) rsApl_->MoveFirst();
    if (rsAst_) rsAst_->MoveFirst();
    if (nApl_ == 0 && nAst_ == 0) {
        resumen.sinMovimientos = true;
        return;
    }
    aplicacionesMandan_ = nApl_ >= nAst_;
    principal_ = aplicacionesMandan_ ? rsApl_ : rsAst_;
    companero_ = aplicacionesMandan_ ? rsAst_ : rsApl_;

    while (!Fin(principal_)) PasoDelBucle();

    OtrosComprobantes();
    Relleno();
    Copias();
    RetencionesDelEncabezado();
    Parametros();
}

void Recibo::NuevaFila() {
    fila_ = vouchers::FilaImpresion({{QStringLiteral("Usuario"), gSeccionIni},
                                     {QStringLiteral("TC"), tc_},
                                     {QStringLiteral("IdComprobante"), id_},
                                     {QStringLiteral("IdComplemento"), QStringLiteral("0")},
                                     {QStringLiteral("Tipo"), QStringLiteral("1")}});
}

void Recibo::PasoDelBucle() {
    NuevaFila();
    filaImporte_ = filaAplicado_ = filaSaldo_ = Moneda();
    if (aplicacionesMandan_ || !Fin(rsApl_)) LadoIzquierdo();
    // The amount applied and the running totals of what the row prints.
    if (!Fin(rsApl_))
        S([&] {
            const ImporteImpreso aplicado =
                ImprimirImporte(ImporteDeCampo(Obj(rsApl_).Field(QStringLiteral("Importe"))));
            Columna("COLUMNA3", aplicado.texto);
            filaAplicado_ = aplicado.valor;
        });
    tot_.importeCpte += filaImporte_;
    tot_.importeAplicado += filaAplicado_;
    tot_.saldo += filaSaldo_;
    // The means of payment, the row, and the next step.
    if (!Fin(rsAst_)) PasoDePago();
    EscribirFila();
    if (!Fin(principal_)) principal_->MoveNext();
    if (!Fin(principal_) && !Fin(companero_)) companero_->MoveNext();
}

void Recibo::LadoIzquierdo() {
    QVariant tco, suc, num, let;
    S([&] {
        const Recordset& a = Obj(rsApl_);
        tco = a.Field(QStringLiteral("Tco_Origen"));
        suc = a.Field(QStringLiteral("SUCURSAL_ORIGEN"));
        num = a.Field(QStringLiteral("numero_Origen"));
        let = a.Field(QStringLiteral("LETRA_ORIGEN"));
    });
    const bool nulo = tco.isNull() || suc.isNull() || num.isNull() || let.isNull();
    const QString descripcion =
        ValorTexto(tco) + QLatin1Char('-') + ValorTexto(suc) + ValorTexto(num) + ValorTexto(let);
    S([&] { Columna("COLUMNA2", nulo ? QVariant() : QVariant(descripcion)); });
    const QString tipoOrigen = vouchers::TipoComprobante4(ValorTexto(tco));
    OrigenFechaImporte(tipoOrigen, ValorTexto(suc), ValorTexto(num), ValorTexto(let), descripcion);
    Saldo(tipoOrigen, ValorTexto(suc), ValorTexto(num), ValorTexto(let));
}

// Date and amount of the origin voucher: from the voucher headers (purchase
// vouchers for the purchase area when the applications drive), else from its
// accounting entries.
void Recibo::OrigenFechaImporte(const QString& tipoOrigen, const QString& suc, const QString& num, const QString& let,
                                const QString& descripcion) {
    QString tabla = QStringLiteral("V_MV_CPTE");
    if (aplicacionesMandan_)
        S([&] {
            const QVariant sistema =
                cn_.ObtenerValorCampo(QStringLiteral("V_TA_CPTE"), Obj(rsApl_).Text(QStringLiteral("Tco_Origen")),
                                      QStringLiteral("SISTEMA"), QStringLiteral("Codigo"), 8);
            if (MismoTexto(Trim(ValorTexto(sistema)), QStringLiteral("COMPRAS"))) tabla = QStringLiteral("C_MV_CPTE");
        });
    const QString porComprobante =
        QStringLiteral(" WHERE TC = ") + LiteralTexto(tipoOrigen) + QStringLiteral(" AND SUCURSAL = ") +
        LiteralTexto(suc) + QStringLiteral(" AND NUMERO = ") + LiteralTexto(num) + QStringLiteral(" AND LETRA = ") +
        LiteralTexto(let) + QLatin1Char(' ') + CondicionCuenta();
    S([&] {
        RecordsetPtr rs = Leer(QStringLiteral("SELECT FECHA,IMPORTE FROM ") + tabla + QStringLiteral(" WHERE TC = ") +
                               LiteralTexto(tipoOrigen) + QStringLiteral(" AND IDCOMPROBANTE = ") +
                               LiteralTexto(suc + num + let) + QLatin1Char(' ') + CondicionCuenta());
        QVariant fecha, importe;
        if (!rs->Eof()) {
            fecha = rs->Field(QStringLiteral("fecha"));
            importe = rs->Field(QStringLiteral("Importe"));
        } else {
            rs = Leer(aplicacionesMandan_ ? QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS") + porComprobante
                                          : QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS") +
                                                porComprobante);
            if (rs->Eof())
                throw VbError(3021, QStringLiteral("No se encontró el comprobante de origen ") + descripcion,
                              QStringLiteral("ADODB.Recordset"));
            if (aplicacionesMandan_) {
                fecha = rs->Field(QStringLiteral("fecha"));
                importe = rs->Field(QStringLiteral("Importe"));
            } else {
                const QVariant subdiario = rs->Field(QStringLiteral("FechaSUBDIARIO"));
                fecha = subdiario.isNull() ? rs->Field(QStringLiteral("fecha")) : subdiario;
                importe = rs->Field(QStringLiteral("CabImporte"));
            }
        }
        const ImporteImpreso impreso = ImprimirImporte(ImporteDeCampo(importe));
        Columna("COLUMNA1", FechaDeCampo(fecha));
        Columna("COLUMNA9", impreso.texto);
        filaImporte_ = impreso.valor;
    });
}

void Recibo::Saldo(const QString& tipoOrigen, const QString& suc, const QString& num, const QString& let) {
    S([&] {
        RecordsetPtr rs =
            Leer(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ") + LiteralTexto(tipoOrigen) +
                 QStringLiteral(" AND SUCURSAL_ORIGEN = ") + LiteralTexto(suc) +
                 QStringLiteral(" AND NUMERO_ORIGEN = ") + LiteralTexto(num) + QStringLiteral(" AND LETRA_ORIGEN = ") +
                 LiteralTexto(let) + QLatin1Char(' ') + CondicionCuenta());
        if (rs->Eof()) {
            Columna("COLUMNA11", QStringLiteral("0"));
            return;
        }
        const ImporteImpreso saldo = ImprimirImporte(ImporteDeCampo(rs->Field(QStringLiteral("Saldo"))));
        Columna("COLUMNA11", saldo.texto);
        filaSaldo_ = saldo.valor;
    });
}

// The right side of the row: the first entry, from the current one, that is
// a means of payment, a retention or the discount. Entries of no kind are
// passed over.
void Recibo::PasoDePago() {
    while (!Clasificar()) {
        if (!Fin(rsAst_)) rsAst_->MoveNext();
        if (Fin(rsAst_)) return;
    }
}

// Classifies the current entry; false when it is of no kind.
bool Recibo::Clasificar() {
    QString cuentaAsiento;
    S([&] { cuentaAsiento = Asiento("Cuenta"); });
    // The counterpart on the voucher's own account.
    esCuentaPropia_ = false;
    S([&] {
        const QString cuentaAplicacion = Fin(rsApl_) ? QString() : rsApl_->Text(QStringLiteral("Cuenta"));
        if (MismoTexto(cuentaAplicacion, cuentaAsiento) && MismoTexto(cuentaAsiento, cuenta_) &&
            !Trim(cuenta_).isEmpty())
            esCuentaPropia_ = true;
    });
    if (!esCuentaPropia_)
        S([&] {
            const bool efectivo = CuentaMedioPagoEfectivo(QString(), descripcionCuenta_, cuentaAsiento);
            if (efectivo && MismoTexto(cuenta_, cuentaAsiento)) esCuentaPropia_ = true;
        });
    if (!esCuentaPropia_ && MismoTexto(cuentaDescuento_, cuenta_)) cuentaDescuento_.clear();
    S([&] {
        if (Trim(concepto_).isEmpty()) concepto_ = Trim(Asiento("Detalle"));
    });

    Moneda importe;
    S([&] { importe = ImporteDeCampo(Obj(rsAst_).Field(QStringLiteral("Importe"))); });
    const QString& cuenta = cuentaAsiento;
    // Retentions and the discount only add to their totals.
    if (Si([&] { return MismoTexto(ValidarCuentaRO(cuenta), cuenta); })) {
        S([&] {
            if (MismoTexto(Cfg(QStringLiteral("CTA_RET_OTRA_") + cuenta), QStringLiteral("SU")))
                tot_.retSUSS += importe;
            else tot_.retOtras += importe;
        });
        return true;
    }
    if (Si([&] { return MismoTexto(ValidarCuentaRI(cuenta), cuenta); })) {
        tot_.retIVA += importe;
        return true;
    }
    if (Si([&] { return MismoTexto(ValidarCuentaRB(cuenta), cuenta); })) {
        tot_.retIBrutos += importe;
        return true;
    }
    if (Si([&] { return MismoTexto(ValidarCuentaRG(cuenta), cuenta); })) {
        tot_.retGanancias += importe;
        return true;
    }
    if (MismoTexto(cuenta, cuentaDescuento_)) {
        tot_.descuentos += importe;
        return true;
    }
    // Cash.
    if (Si([&] { return CuentaMedioPagoEfectivo(QString(), descripcionCuenta_, cuenta) && !esCuentaPropia_; })) {
        S([&] { textoMedioPago_ = descripcionCuenta_; });
        S([&] { Columna("COLUMNA4", textoMedioPago_); });
        S([&] { Columna("COLUMNA8", ImporteMedioPago(importe)); });
        tot_.mediosPago += importe;
        S([&] { Columna("COLUMNA10", QStringLiteral("   1")); });
        return true;
    }
    // Cheque, bank cheque or debit (every lookup is made).
    if (Si([&] {
            const bool cheque = CuentaMedioPagoCheque(QString(), descripcionCuenta_, cuenta);
            QString codigo = cuenta;
            const bool bancoCheque = CuentaBancoCheque(QString(), codigo, descripcionCuenta_);
            codigo = cuenta;
            const bool debito = CuentaMedioPagoDebito(QString(), codigo, descripcionCuenta_);
            return cheque || bancoCheque || (debito && !esCuentaPropia_);
        })) {
        S([&] {
            const QVariant propio = Obj(rsAst_).Field(QStringLiteral("ChPropio"));
            textoMedioPago_ =
                descripcionCuenta_ + (!propio.isNull() && propio.toBool() ? QStringLiteral("(Propio)") : QString());
        });
        S([&] { Columna("COLUMNA4", textoMedioPago_); });
        S([&] {
            Columna("COLUMNA5",
                    NumeroCheque(Asiento("NROCOMPROBANTEBANCARIO"), Asiento("tj_observaciones"), incluirCuitLibrador_));
        });
        S([&] {
            const QString banco = Asiento("IdBanco");
            const QVariant nombre = cn_.ObtenerValorCampo(QStringLiteral("V_TA_BANCOS"), banco,
                                                          QStringLiteral("DESCRIPCION"), QStringLiteral("IDBANCO"), 3);
            Columna("COLUMNA6", banco + QLatin1Char('-') + ValorTexto(nombre));
        });
        S([&] { Columna("COLUMNA7", FechaDeCampo(Obj(rsAst_).Field(QStringLiteral("Vencimiento")))); });
        ImporteDelMedio();
        return true;
    }
    // Card: every card row is marked "(Propio)".
    if (Si([&] { return CuentaMedioPagoTarjeta(QString(), descripcionCuenta_, cuenta) && !esCuentaPropia_; })) {
        S([&] { textoMedioPago_ = descripcionCuenta_ + QStringLiteral("(Propio)"); });
        S([&] { Columna("COLUMNA4", textoMedioPago_); });
        S([&] { Columna("COLUMNA5", Asiento("TJ_NroCupon").toUpper()); });
        S([&] {
            const QVariant socio = Obj(rsAst_).Field(QStringLiteral("TJ_NroSocio"));
            Columna("COLUMNA6", socio.isNull() ? QVariant() : QVariant(QStringLiteral("Socio: ") + ValorTexto(socio)));
        });
        S([&] { Columna("COLUMNA7", QStringLiteral(" Nº Cuotas ") + Asiento("TJ_cuotas")); });
        ImporteDelMedio();
        return true;
    }
    return false;
}

// The amount of a cheque, debit or card row: a Null amount is an error for
// the column; the total takes it as 0.
void Recibo::ImporteDelMedio() {
    S([&] {
        const QVariant valor = Obj(rsAst_).Field(QStringLiteral("Importe"));
        if (valor.isNull()) throw VbError(94, QStringLiteral("Uso no válido de Null"));
        Columna("COLUMNA8", ImporteMedioPago(ImporteDeCampo(valor)));
    });
    S([&] { tot_.mediosPago += ImporteDeCampo(Obj(rsAst_).Field(QStringLiteral("Importe"))); });
    S([&] { Columna("COLUMNA10", QStringLiteral("   1")); });
}

// Other vouchers applied as payment in the same voucher: credit notes and
// receipts for a receipt, the payment-order list for a payment order.
void Recibo::OtrosComprobantes() {
    QString tipos;
    if (EsTipoCobranza(tc_)) tipos = QStringLiteral(" AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
    else if (EsTipoOrdenDePago(tc_))
        tipos = QStringLiteral(
            " AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR TC = 'PG' OR TC = 'OPG' OR "
            "TC = 'CJA' OR TC = 'CC' OR TC = 'RC') ");
    else return;  // retention certificates and other kinds list none
    // The voucher itself is not a payment of its own.
    const QString exclusion = QStringLiteral(" AND NOT (TC = ") + LiteralTexto(tc_) +
                              QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(id_) + QStringLiteral(")");
    RecordsetPtr rs;
    S([&] {
        rs = Leer(QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = ") + LiteralTexto(tc4_) +
                  QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + LiteralTexto(id_) + tipos + CondicionCuenta() +
                  exclusion + QStringLiteral(" ORDER BY IDCOMPROBANTE_PRINT"));
    });
    while (!Fin(rs)) {
        NuevaFila();
        S([&] { Columna("COLUMNA4", rs->Text(QStringLiteral("TC"))); });
        S([&] {
            Columna("COLUMNA6",
                    rs->Text(QStringLiteral("TC")) + QLatin1Char(' ') + rs->Text(QStringLiteral("IdComprobante")));
        });
        S([&] { Columna("COLUMNA8", ImprimirImporte(ImporteDeCampo(rs->Field(QStringLiteral("Importe")))).texto); });
        S([&] { tot_.mediosPago += ImporteDeCampo(rs->Field(QStringLiteral("Importe"))); });
        S([&] { Columna("COLUMNA10", QStringLiteral("   1")); });
        EscribirFila();
        rs->MoveNext();
    }
    cn_.CerrarRecordset(rs);
}

// Blank rows that bring the first copy up to the number of items.
void Recibo::Relleno() {
    if (items_ == -1) return;
    long escritas = 0;
    S([&] {
        RecordsetPtr rs;
        cn_.AbrirConValores(
            QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? AND USUARIO = ?"),
            {tc_, id_, gSeccionIni}, rs);
        escritas = rs->Eof() ? 0 : long(rs->Field(0).toLongLong());
    });
    if (escritas == 0 || escritas >= items_) return;
    const vouchers::FilaImpresion blanca({{QStringLiteral("TC"), tc_},
                                          {QStringLiteral("IDCOMPROBANTE"), id_},
                                          {QStringLiteral("IDCOMPLEMENTO"), 0},
                                          {QStringLiteral("USUARIO"), gSeccionIni},
                                          {QStringLiteral("COLUMNA4"), QStringLiteral("  ")},
                                          {QStringLiteral("TIPO"), QStringLiteral("1")}});
    for (long i = escritas; i < items_; ++i) S([&] { blanca.Insertar(cn_); });
}

// Further copies on the same page: the first copy's rows again, in their
// order, with the copy number in Tipo.
void Recibo::Copias() {
    const QString sql = QStringLiteral(
        " INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, SECCION, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, "
        "COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, ENCABEZADO, PIEDEPAGINA, COLUMNA9, COLUMNA10, "
        "COLUMNA11) SELECT TC, USUARIO, ?, Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, "
        "COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11 "
        "FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = ? AND TC = ? AND USUARIO = ? AND TIPO = '1' ORDER BY ID");
    for (long copia = 2; copia <= copias_; ++copia)
        S([&] { cn_.EjecutarConValores(sql, {QString::number(copia), id_, tc_, gSeccionIni}); });
}

// Without entries, the retentions and the discount come from the voucher's
// header; the social-security retention whenever no entry gave one.
void Recibo::RetencionesDelEncabezado() {
    const QString sql = QStringLiteral("SELECT * From V_MV_CPTE  WHERE TC = ") + LiteralTexto(tc4_) +
                        QStringLiteral(" AND IDCOMPROBANTE = ") + LiteralTexto(id_);
    const auto columna = [](const RecordsetPtr& rs, const char* nombre) {
        return ImporteDeCampo(Obj(rs).Field(QLatin1String(nombre)));
    };
    RecordsetPtr rs;
    if (tot_.retGanancias + tot_.retIVA + tot_.retIBrutos + tot_.descuentos == Moneda() && nAst_ == 0) {
        S([&] { rs = Leer(sql); });
        if (!Fin(rs)) {
            S([&] { tot_.retGanancias = columna(rs, "RetGan_Importe"); });
            S([&] { tot_.retIVA = columna(rs, "RetIVA_importe"); });
            S([&] { tot_.retIBrutos = columna(rs, "RETIBR_Importe"); });
            S([&] { tot_.descuentos = columna(rs, "ImpDescuento1"); });
            S([&] { tot_.retSUSS = columna(rs, "retsuss_importe"); });
        }
        cn_.CerrarRecordset(rs);
    }
    if (tot_.retSUSS == Moneda()) {
        S([&] { rs = Leer(sql); });
        if (!Fin(rs)) S([&] { tot_.retSUSS = columna(rs, "retsuss_importe"); });
        cn_.CerrarRecordset(rs);
    }
}

void Recibo::Parametros() {
    int contador = 0;
    for (int n = 1; n <= kParametrosRecibo; ++n) {
        S([&] {
            ++contador;
            parametros_.resize(contador + 1);
        });
        S([&] { parametros_[contador] = ParametroRecibo(n, tot_, concepto_); });
    }
}

}  // namespace

bool EsTipoCobranza(const QString& tc) { return vouchers::EsTipoDe(vouchers::kTiposCobranza, Trim(tc)); }
bool EsTipoOrdenDePago(const QString& tc) { return vouchers::EsTipoDe(vouchers::kTiposPagos, Trim(tc)); }

ResumenRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal, const QString& numero,
                                                const QString& letra, const QString& cuenta, QStringList& parametros,
                                                long copiasPorPagina, long cantidadItems) {
    Recibo recibo(tc, sucursal, numero, letra, cuenta, parametros, copiasPorPagina, cantidadItems);
    ClsConexion& cn = objConexion();
    // SQLite: the whole fill is one transaction, so that the buffer holds
    // the whole voucher or what it held before (a full disk, an I/O error, a
    // killed process, the operator leaving).
    // Until this fill stamps its rows, no print of this program reads them.
    vouchers::OlvidarSello(cn);
    std::optional<vouchers::TransaccionDelBuffer> transaccion;
    try {
        transaccion.emplace(cn);
    } catch (...) {
        // Another program holds the database: nothing was written.
        recibo.resumen.errores.push_back(AsVbError(std::current_exception()));
        return recibo.resumen;
    }
    recibo.enTransaccion = transaccion->activa();
    try {
        recibo.Generar();
        recibo.resumen.terminado = true;
    } catch (const Salir&) {
        // Left at the operator's word: nothing of the fill stays.
    } catch (const TransaccionPerdida&) {
        // Already rolled back by the engine; the error is kept.
    }
    // Unfinished, the fill's own transaction is rolled back as it ends.
    if (!recibo.resumen.terminado) return recibo.resumen;
    try {
        transaccion->Confirmar(gSeccionIni);
    } catch (...) {
        recibo.resumen.errores.push_back(AsVbError(std::current_exception()));
        // A refused commit: nothing of the fill stays. Inside the caller's
        // transaction, or on SQL Server, the rows written stay.
        if (transaccion->propia()) recibo.resumen.terminado = false;
    }
    return recibo.resumen;
}

}  // namespace kv
