// The voucher print request under test: the demo database, forms present
// in the program folder, and the report driver's calls recorded (nothing
// is printed unless a test lets the driver print).
#pragma once

#include "entorno.h"

#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "receipts/recibos.h"
#include "startup/config.h"
#include "support/reportes_prueba.h"
#include "vouchers/buffer.h"
#include "vouchers/imprimir_cpte.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <vector>

namespace kvtest {

// The first amount printed after a label, its last separator the decimal
// one ("1.512,50", "3515,00" and "3815.00" give 1512.50, 3515 and 3815).
inline double ImporteTras(const QString& texto, const QString& etiqueta) {
    const qsizetype i = texto.indexOf(etiqueta);
    if (i < 0) return -1;
    static const QRegularExpression re(QStringLiteral("(-?\\d[\\d.,]*)[.,](\\d\\d)\\b"));
    const auto m = re.match(texto, i + etiqueta.size());
    if (!m.hasMatch()) return -1;
    QString entero = m.captured(1);
    entero.remove(QLatin1Char('.'));
    entero.remove(QLatin1Char(','));
    return (entero + QLatin1Char('.') + m.captured(2)).toDouble();
}

// How the print buffer of a voucher is filled before its print.
enum class Relleno { Ninguno, Comprobante, Recibo };

class PedidoTest : public BufferTest {
protected:
    void SetUp() override {
        BufferTest::SetUp();
        kv::gSeccionIni = QStringLiteral("PUESTO1|ANA");
        kv::gConexionReporte = QStringLiteral("DSN=DEMO; UID=demo; PWD=demo");
        kv::ClsReporte& r = kv::objReporte();
        r.Destino = kv::ClsReporte::DestinoPantalla;
        r.NombreImpresora.clear();
        r.DriverImpresora.clear();
        r.PuertoImpresora.clear();
        r.IniciarPedido();
        r.Observador = [this](const kv::LlamadaReporte& l) {
            llamadas.push_back(l);
            if (l.tipo == kv::LlamadaReporte::Imprimir && fallar > 0) {
                --fallar;
                throw kv::VbError(20534, QStringLiteral("La impresora no responde"), QStringLiteral("ClsReporte"));
            }
            return !imprimir;
        };
    }
    void TearDown() override {
        kv::objReporte().Observador = nullptr;
        kv::objReporte().IniciarPedido();
        kv::ui::testing::Reset();
        kv::ui::testing::SetActive(true);
    }

    // The program's forms in the program folder.
    void formulariosDelPrograma() { CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports"))); }
    // Prints for real through the program's forms; the entries, which go to
    // the screen, are written to the file by the test's driver.
    void imprimirConFormularios() {
        imprimir = true;
        formulariosDelPrograma();
        kv::objReporte().Observador = [](const kv::LlamadaReporte& l) {
            if (l.tipo == kv::LlamadaReporte::Imprimir) kv::objReporte().Destino = kv::ClsReporte::DestinoArchivo;
            return false;
        };
    }
    // An empty form file in the program folder (the recording driver reads
    // none).
    QString forma(const QString& nombre) {
        const QString ruta = pf.path() + nombre;
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        return ruta;
    }
    void cfg(const QString& clave, const QString& valor) {
        sql("DELETE FROM TA_CONFIGURACION WHERE Clave = " + cn().FormatoSQL(clave, "'"));
        sql("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES (" + cn().FormatoSQL(clave, "'") + ", " +
            cn().FormatoSQL(valor, "'") + ")");
    }
    // The printer settings of a type and letter for every workstation.
    void impresora(const QString& tc, const QString& letra, const QString& imp, const QString& copias,
                   const QString& destino) {
        sql("DELETE FROM TA_CONFIG_IMP_CPTE WHERE TC = '" + tc + "' AND LETRA = '" + letra + "'");
        sql("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, DestinoDefault) VALUES ('" +
            tc + "', '" + letra + "', NULL, " + cn().FormatoSQL(imp, "'") + ", '" + copias + "', " +
            cn().FormatoSQL(destino, "'") + ")");
    }

    struct Pedido {
        QString tc, id, complemento = QStringLiteral("0"), formulario = {};
        QStringList orden = {};
        QString seleccion = {};
        QStringList formulas = {};
        int16_t destino = -1;
        bool sinFiltro = false;
        QString fecha = {}, tipoAsientos = {};
        bool contable = false;
        bool unaCopia = false;
    };
    void imprimirCpte(Pedido& p) {
        kv::vouchers::ImprimirComprobante(p.tc, p.id, p.complemento, p.formulario.isNull() ? p.tc : p.formulario,
                                          p.orden, p.seleccion, p.formulas, p.destino, p.sinFiltro, p.fecha,
                                          p.tipoAsientos, p.contable, p.unaCopia);
    }
    // One copy of a request printed to a PDF file, the print buffer filled
    // first as asked: a voucher's rows (the work authorisation's are its
    // work order's), or a receipt's rows with its report formulas. Every
    // message shown is a failure.
    void imprimirPdf(Pedido& p, Relleno relleno, const QString& archivo) {
        kv::ClsReporte& r = kv::objReporte();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        r.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.unaCopia = true;
        if (relleno == Relleno::Comprobante) {
            const bool autorizacion = p.tc.compare(QLatin1String("AutOt"), Qt::CaseInsensitive) == 0;
            QString tipo = autorizacion ? QStringLiteral("OT") : p.tc;
            kv::vouchers::GeneraAuxiliarComprobante(tipo, p.id);
        } else if (relleno == Relleno::Recibo) {
            QStringList prm;
            kv::GeneraAuxiliarRecibo_PagoCobranza(p.tc, p.id.left(4), p.id.mid(4, 8), p.id.right(1), QString(), prm, 1,
                                                  -1);
            p.formulas = prm.mid(1);
        }
        imprimirCpte(p);
        for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
        cuadros().clear();
    }

    // The recorded calls of one kind.
    std::vector<kv::LlamadaReporte> de(kv::LlamadaReporte::Tipo t) const {
        std::vector<kv::LlamadaReporte> v;
        for (const auto& l : llamadas)
            if (l.tipo == t) v.push_back(l);
        return v;
    }
    std::vector<kv::LlamadaReporte> impresiones() const { return de(kv::LlamadaReporte::Imprimir); }
    // The file names (no folder) of the prints.
    QStringList archivos() const {
        QStringList l;
        for (const auto& i : impresiones()) l << QFileInfo(i.reporte).fileName();
        return l;
    }
    std::vector<kv::ui::ShownBox>& cuadros() { return kv::ui::testing::Shown(); }

    std::vector<kv::LlamadaReporte> llamadas;
    bool imprimir = false;  // let the driver print
    int fallar = 0;         // prints that fail before the next one works
};

}  // namespace kvtest
