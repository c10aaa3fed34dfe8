// The error log: every error or warning told to the operator has its line,
// once, and an error met again and again in one run is one line.
#include "fixtures.h"
#include "limite_memoria.h"
#include "outside/vb/seams.h"
#include "startup/config.h"
#include "startup/errores.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QString Log(const kvtest::ProgramFolder& pf) { return kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")); }

}  // namespace

// Each box of the seam writes its line (its title names where it came from),
// whatever its icon; yes/no questions and the notices of a success write none.
TEST(ErrorLog, ErrorAndWarningBoxesAreLogged) {
    kvtest::ProgramFolder pf;
    struct Caso {
        const char* texto;
        int estilo;
        const char* titulo;
        bool anotada;
    };
    const Caso casos[] = {
        {"No se encuentra el Archivo Factura.rpt", ui::vbCritical | ui::vbOKOnly, "Aviso al Operador", true},
        {"No hay impresora\r\ninstalada", ui::vbExclamation, "Aviso", true},
        {"Error de comunicación", ui::vbOKOnly, "", true},
        {"Error al exportar", ui::vbAbortRetryIgnore | ui::vbQuestion, "ExportarArchivo", true},
        {"No se encuentra el Formulario Factura.rpt", ui::vbInformation, "Atención", true},
        {"¿Envía el mensaje sin el documento?", ui::vbYesNo | ui::vbQuestion, "Aviso", false},
    };
    for (const Caso& c : casos) ui::MsgBox(QString::fromUtf8(c.texto), c.estilo, QString::fromUtf8(c.titulo));
    {
        const ui::UnloggedBoxes exito;
        ui::MsgBox(QStringLiteral("El directorio fue creado correctamente"), ui::vbInformation);
    }
    const QString log = Log(pf);
    for (const Caso& c : casos) {
        QString texto = QString::fromUtf8(c.texto);
        texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
        const QString titulo = *c.titulo ? QString::fromUtf8(c.titulo) : NombreEjecutable();
        const QString linea =
            QStringLiteral(" Rutina: - ") + titulo + QStringLiteral(" Mensaje ") + texto + QStringLiteral(" Respondió");
        EXPECT_EQ(log.count(linea), c.anotada ? 1 : 0) << c.texto << "\n" << log.toStdString();
    }
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 5) << log.toStdString();
}

// The error handler's box is its own line, not two.
TEST(ErrorLog, TheHandlersBoxIsOneLine) {
    kvtest::ProgramFolder pf;
    ui::testing::QueueAnswer(ui::vbIgnore);
    ManejaError(VbError(5, QStringLiteral("Llamada incorrecta")), 18, QStringLiteral("Imprimir"));
    EXPECT_EQ(Log(pf).count(QStringLiteral("\r\n")), 1) << Log(pf).toStdString();
    EXPECT_TRUE(Log(pf).endsWith(QStringLiteral(
        " Rutina: - Imprimir Mensaje Ha ocurrido el Siguiente Error (5) Llamada incorrecta Respondió : Ignorar\r\n")))
        << Log(pf).toStdString();
}

// A database of another schema: every reading of the settings meets the same
// missing table; the log says it once. Another error, the same one in another
// routine, or another answer to it, has its own line.
TEST(ErrorLog, TheSameFailureInOneRunIsOneLine) {
    kvtest::ProgramFolder pf;
    pf.connect();
    gTablaConfiguracion = QStringLiteral("NO_HAY_TABLA");
    {
        SinOperador desatendido;
        for (int i = 0; i < 5; ++i) Cfg(QStringLiteral("Clave%1").arg(i));
        for (int i = 0; i < 3; ++i) AnotarEnLog(QStringLiteral("EnviarPyMail"), QStringLiteral("Servidor caído"), 0);
        AnotarEnLog(QStringLiteral("EnviarPyMail"), QStringLiteral("Destinatario rechazado"), 0);
        AnotarEnLog(QStringLiteral("Otra"), QStringLiteral("Servidor caído"), 0);
        AnotarEnLog(QStringLiteral("Otra"), QStringLiteral("Servidor caído"), ui::vbRetry);
    }
    const QString log = Log(pf);
    EXPECT_EQ(log.count(QStringLiteral("NO_HAY_TABLA")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" Rutina: - EnviarPyMail Mensaje Servidor caído ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" Rutina: - EnviarPyMail Mensaje Destinatario rechazado ")), 1);
    EXPECT_EQ(log.count(QStringLiteral(" Rutina: - Otra Mensaje Servidor caído Respondió : \r\n")), 1);
    EXPECT_EQ(log.count(QStringLiteral(" Rutina: - Otra Mensaje Servidor caído Respondió : Reintentar\r\n")), 1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 5) << log.toStdString();
}

// An error met where memory ran out (the want of memory itself) still has
// its line: the log keeps memory of its own for it.
TEST(ErrorLog, AnErrorWhereMemoryRanOutIsLogged) {
    if (!kvtest::kMemoriaLimitable) GTEST_SKIP() << "the sanitizers' memory can't be limited";
    kvtest::ProgramFolder pf;
    EXPECT_EQ(kvtest::EnHijoSinMemoria([] {
                  ManejaError(VbError(7, QStringLiteral("Memoria insuficiente")), ui::vbOKOnly,
                              QStringLiteral("ImprimirComprobante"));
              }),
              0);
    EXPECT_EQ(Log(pf).count(QStringLiteral(
                  " Rutina: - ImprimirComprobante Mensaje Ha ocurrido el Siguiente Error (7) Memoria insuficiente")),
              1)
        << Log(pf).toStdString();
}
