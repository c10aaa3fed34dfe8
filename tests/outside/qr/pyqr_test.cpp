// The tax agency's QR picture component: the pictures it draws read back
// with zbarimg give the agency's payload; values outside their form are
// refused and leave the picture file as it was.
#include "outside/qr/pyqr.h"
#include "outside/vb/vb.h"
#include "support/lector_qr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

using kv::CamposQR;
using kv::PyQR;

namespace {

// Builds a set of fields that draws without error; each case below starts from a fresh copy and
// changes only what it tests.
CamposQR factura() {
    CamposQR c;
    c.fecha = "2026-03-10";
    c.cuit = "30712345678";
    c.ptoVta = 1;
    c.nroCmp = 101;
    // The amount has 15 digits, and the last two are decimals: "000000000151250" reads back as
    // 1512.5.
    c.importe = "000000000151250";
    c.moneda = "PES";
    // The rate has 19 digits, and the last six are decimals: "0000000000001000000" reads back as
    // 1, and the dollar case's "0000000001050750000" reads back as 1050.75.
    c.ctz = "0000000000001000000";
    c.nroDocRec = "30123456789";
    c.tipoCodAut = "A";
    c.codAut = "76104123456789";
    return c;
}

TEST(PyQR, PicturesReadBackAsTheAgencysPayload) {
    struct Caso {
        const char* nombre;
        // Edits the base fields in place for one case; an empty lambda draws the base fields
        // unchanged.
        std::function<void(CamposQR&)> cambio;
        QString json;
    } casos[] = {
        {"invoice in pesos", [](CamposQR&) {},
         R"({"ver":1,"fecha":"2026-03-10","cuit":30712345678,"ptoVta":1,"tipoCmp":0,"nroCmp":101,"importe":1512.5,)"
         R"("moneda":"PES","ctz":1,"tipoDocRec":0,"nroDocRec":30123456789,"tipoCodAut":"A","codAut":76104123456789})"},
        {"dollars at the day's rate, whole amount, agency codes",
         [](CamposQR& c) {
             // These are the largest point of sale and voucher number that the cases draw; the
             // refusal test shows that 100000 is refused for ptoVta.
             c.ptoVta = 99999;
             c.nroCmp = 99999999;
             c.tipoCmp = 201;
             c.tipoDocRec = 80;
             c.importe = "000000000250000";
             c.moneda = "DOL";
             c.ctz = "0000000001050750000";
             c.tipoCodAut = "E";
         },
         R"({"ver":1,"fecha":"2026-03-10","cuit":30712345678,"ptoVta":99999,"tipoCmp":201,"nroCmp":99999999,)"
         R"("importe":2500,"moneda":"DOL","ctz":1050.75,"tipoDocRec":80,"nroDocRec":30123456789,"tipoCodAut":"E",)"
         R"("codAut":76104123456789})"},
        {"no CAE and no receiver's number", [](CamposQR& c) { c.codAut = c.nroDocRec = ""; },
         R"({"ver":1,"fecha":"2026-03-10","cuit":30712345678,"ptoVta":1,"tipoCmp":0,"nroCmp":101,"importe":1512.5,)"
         R"("moneda":"PES","ctz":1,"tipoDocRec":0,"nroDocRec":"","tipoCodAut":"A","codAut":""})"},
        {"cents, a negative amount, leading zeros of the numbers",
         [](CamposQR& c) {
             // The sign takes one of the 15 digit places, so this reads back as -0.05.
             c.importe = "-000000000000005";
             c.ctz = "0000000000000123456";
             // Leading zeros are dropped in the payload: this CUIT reads back as 1 and the
             // receiver's "0" as 0.
             c.cuit = "00000000001";
             c.nroDocRec = "0";
         },
         R"({"ver":1,"fecha":"2026-03-10","cuit":1,"ptoVta":1,"tipoCmp":0,"nroCmp":101,"importe":-0.05,)"
         R"("moneda":"PES","ctz":0.123456,"tipoDocRec":0,"nroDocRec":0,"tipoCodAut":"A","codAut":76104123456789})"},
    };
    // One folder serves every case, but each case makes its own component and picture file.
    QTemporaryDir dir;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CamposQR c = factura();
        caso.cambio(c);
        PyQR qr(dir.path());
        const QString archivo = qr.crearArchivo();
        qr.GenerarImagen(archivo, c);
        // The picture is scanned back and its payload compared as JSON text, so key order and
        // number formatting must match exactly.
        EXPECT_EQ(kvtest::JsonDeQrAfip(kvtest::LeerQr(archivo)), caso.json);
    }
}

TEST(PyQR, ValuesOutsideTheirFormAreRefusedAndNothingIsWritten) {
    struct Caso {
        const char* clave;
        std::function<void(CamposQR&)> cambio;
    } casos[] = {
        {"fecha", [](CamposQR& c) { c.fecha = "2026-02-30"; }},
        {"fecha", [](CamposQR& c) { c.fecha = "10/03/2026"; }},
        {"cuit", [](CamposQR& c) { c.cuit = "30-71234567-8"; }},
        {"cuit", [](CamposQR& c) { c.cuit = ""; }},
        {"cuit", [](CamposQR& c) { c.cuit = "307123456789"; }},
        {"ptoVta", [](CamposQR& c) { c.ptoVta = 100000; }},
        {"nroCmp", [](CamposQR& c) { c.nroCmp = -1; }},
        {"importe", [](CamposQR& c) { c.importe = "1512,50"; }},
        {"importe", [](CamposQR& c) { c.importe = ""; }},
        {"moneda", [](CamposQR& c) { c.moneda = "Dol"; }},
        {"moneda", [](CamposQR& c) { c.moneda = "\"}"; }},
        {"ctz", [](CamposQR& c) { c.ctz = "1.5"; }},
        {"nroDocRec", [](CamposQR& c) { c.nroDocRec = "20-1234\"5"; }},
        {"tipoCodAut", [](CamposQR& c) { c.tipoCodAut = "CAE"; }},
        {"codAut", [](CamposQR& c) { c.codAut = "7610412345678X"; }},
    };
    // One component and one file are shared by every refused case, so a partial write by any case
    // would also show in the later ones.
    QTemporaryDir dir;
    PyQR qr(dir.path());
    const QString archivo = qr.crearArchivo();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.clave);
        CamposQR c = factura();
        caso.cambio(c);
        try {
            qr.GenerarImagen(archivo, c);
            // Reached only when GenerarImagen returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const kv::VbError& e) {
            EXPECT_EQ(e.number(), kv::kErrInvalidCall);
            // The message must name the refused field between « and », for example «cuit».
            EXPECT_TRUE(e.description().contains(QStringLiteral("«%1»").arg(caso.clave)))
                << e.description().toStdString();
        }
        // After each refusal the file must still have size zero.
        EXPECT_EQ(QFileInfo(archivo).size(), 0);
    }
}

TEST(PyQR, ThePicturesGoWithTheComponent) {
    QTemporaryDir dir;
    QString archivo;
    {
        PyQR qr(dir.path());
        archivo = qr.crearArchivo();
        // Each call to crearArchivo gives a new name.
        EXPECT_NE(qr.crearArchivo(), archivo);
        qr.GenerarImagen(archivo, factura());
        EXPECT_TRUE(QFile::exists(archivo));
    }
    // Leaving the block destroys the component, and its picture goes with it.
    EXPECT_FALSE(QFile::exists(archivo));
    // The whole folder is empty, so the component leaves nothing behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Building the component over a missing folder does not throw; only crearArchivo does.
    PyQR sinCarpeta(dir.filePath("no/existe"));
    EXPECT_THROW(sinCarpeta.crearArchivo(), kv::VbError);
}

}  // namespace
