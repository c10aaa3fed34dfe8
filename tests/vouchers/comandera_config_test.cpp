// "Comanderas.cfg": records built from byte arrays, read as the workstation
// PUESTO1|ana of the test program folder.
#include "vouchers/comandera_config.h"
#include "fixtures.h"
#include "imprimir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A record of 910 blanks with the given texts written at their offsets.
QByteArray Registro(std::initializer_list<std::pair<int, QByteArray>> campos) {
    // Starts from a record of kLargoRegistro blanks, so any byte no field writes reads back as a
    // blank; two of these records joined make the 1820 bytes used below.
    QByteArray r(comandera::kLargoRegistro, ' ');
    // replace() with the field's own length overwrites in place and keeps the record at its fixed
    // size, so a later offset never moves.
    for (const auto& [offset, bytes] : campos) r.replace(offset, bytes.size(), bytes);
    return r;
}

// The key goes at 0, the name at 254 and the port at 404; a 4-byte port such as "COM1" keeps the
// blank that follows it, which is why Puerto reads back as "COM1 ".
QByteArray Registro(const QByteArray& clave, const QByteArray& nombre, const QByteArray& puerto = "COM1") {
    return Registro({{0, clave}, {254, nombre}, {404, puerto}});
}

class ConfigComanderaTest : public ::testing::Test {
protected:
    kvtest::ProgramFolder pf;
    QString archivo() const { return pf.path() + QStringLiteral("Comanderas.cfg"); }
    void Escribir(const QByteArray& datos) { kvtest::WriteFile(archivo(), datos); }
    // Searches and returns the printer found ("" when none).
    QString Buscar(const QString& nombre = QString()) {
        // Must start false: LeerConfigComandera leaves the flag as passed when nothing matches
        // (see FoundStaysAsTheCallerSetIt).
        bool encontrado = false;
        LeerConfigComandera(encontrado, nombre);
        // The match is left in the global gConfigComandera, and this helper reads the name from
        // there.
        return encontrado ? comandera::Texto(gConfigComandera.NombreComandera) : QString();
    }
};

TEST_F(ConfigComanderaTest, FieldsSitAtTheirOffsets) {
    QByteArray r = Registro({{0, "PUESTO1|ana"},
                             {254,
                              "Cocina \xD1"
                              "and\xFA"},  // windows-1252
                             {404, "COM3 "},
                             {411, "S"},
                             {412, "La Esquina"},
                             {562, "s"},
                             {563, "Calle 1"},
                             {713, "S"},
                             {714, "N"},
                             {715, "S"},
                             {716, "Gracias"},
                             {907, "S"}});
    ConfigComandera c = comandera::Decodificar(r);
    EXPECT_EQ(comandera::Texto(c.ClaveEquipo), QStringLiteral("PUESTO1|ana"));
    // The bytes D1 and FA are read as windows-1252, so they become Ñ and ú.
    EXPECT_EQ(comandera::Texto(c.NombreComandera), QString::fromUtf8("Cocina Ñandú"));
    EXPECT_EQ(c.Puerto, QStringLiteral("COM3 "));
    EXPECT_EQ(comandera::Texto(c.Encabezado1), QStringLiteral("La Esquina"));
    EXPECT_EQ(comandera::Texto(c.Encabezado2), QStringLiteral("Calle 1"));
    EXPECT_EQ(comandera::Texto(c.Pie), QStringLiteral("Gracias"));
    EXPECT_TRUE(comandera::Activado(c.ImprimeEncabezado1));
    // The byte at 562 is a lowercase "s" and still counts as enabled.
    EXPECT_TRUE(comandera::Activado(c.ImprimeEncabezado2));  // either case
    EXPECT_TRUE(comandera::Activado(c.ImprimeComprobante));
    // ImprimeCliente holds "N", which is not enabled.
    EXPECT_FALSE(comandera::Activado(c.ImprimeCliente));
    EXPECT_TRUE(comandera::Activado(c.ImprimePie));
    EXPECT_TRUE(comandera::Activado(c.ImprimeFormatoItems));
    EXPECT_FALSE(comandera::Activado(c.Reservado2));
    // And back, byte for byte.
    EXPECT_EQ(comandera::Codificar(c), r);
}

TEST_F(ConfigComanderaTest, UsableTextStopsAtTheFirstNul) {
    // The explicit length of 12 keeps the NUL and "basura" inside the array; without it the
    // literal would end at the NUL.
    QByteArray r = Registro({{0, "PUESTO1|ana"}, {254, QByteArray("Barra\0basura", 12)}});
    EXPECT_EQ(comandera::Texto(comandera::Decodificar(r).NombreComandera), QStringLiteral("Barra"));
}

// Only whole records are read. 500 bytes hold none. 1000 bytes hold one record plus 90 ignored
// bytes. A second record cut to 900 bytes is never seen, so "Barra" is not found.
TEST_F(ConfigComanderaTest, RecordsOfTheFileByLength) {
    const QByteArray uno = Registro("PUESTO1|ana", "Cocina");
    const QByteArray dos = Registro("PUESTO1|ana", "Barra");
    struct Caso {
        const char* que;
        QByteArray datos;
        QString buscado, esperado;
    } casos[] = {
        {"empty file", QByteArray(), QString(), QString()},
        {"truncated record", uno.left(500), QString(), QString()},
        {"1000 bytes: one record, the rest ignored", uno + QByteArray(90, 'x'), QString(), QStringLiteral("Cocina")},
        {"1820 bytes: two records", uno + dos, QStringLiteral("Barra"), QStringLiteral("Barra")},
        {"the second record cut short", uno + dos.left(900), QStringLiteral("Barra"), QString()},
    };
    for (const Caso& c : casos) {
        Escribir(c.datos);
        EXPECT_EQ(Buscar(c.buscado), c.esperado) << c.que;
    }
}

TEST_F(ConfigComanderaTest, WhichRecordMatches) {
    // The records are, in order: another workstation's record, this workstation's record with an
    // empty name, this key in other case named Cocina on COM2, and Barra on COM3.
    Escribir(Registro("OTRO|ana", "Ajena") + Registro("PUESTO1|ana", "") + Registro("puesto1|ANA", "Cocina", "COM2") +
             Registro("PUESTO1|ana", "Barra", "COM3"));
    // With no name asked for, the empty-named record is skipped and the key is matched without
    // regard to case.
    EXPECT_EQ(Buscar(), QStringLiteral("Cocina"));  // first with a name; key in other case
    EXPECT_EQ(gConfigComandera.Puerto, QStringLiteral("COM2 "));
    EXPECT_EQ(Buscar(QStringLiteral("barra")), QStringLiteral("Barra"));
    EXPECT_EQ(gConfigComandera.Puerto, QStringLiteral("COM3 "));
    // The name asked for is compared without case and without surrounding blanks.
    EXPECT_EQ(Buscar(QStringLiteral("  Barra ")), QStringLiteral("Barra"));
    EXPECT_EQ(Buscar(QStringLiteral("Ajena")), QString());  // another workstation's
    EXPECT_EQ(Buscar(QStringLiteral("Salon")), QString());
    // None matched: the last record read stays.
    EXPECT_EQ(comandera::Texto(gConfigComandera.NombreComandera), QStringLiteral("Barra"));
}

// No file was written, so nothing can match, and the flag stays true.
TEST_F(ConfigComanderaTest, FoundStaysAsTheCallerSetIt) {
    bool encontrado = true;
    LeerConfigComandera(encontrado, QString());
    EXPECT_TRUE(encontrado);
}

TEST_F(ConfigComanderaTest, MissingFileFindsNothingAndIsNotCreated) {
    EXPECT_EQ(Buscar(), QString());
    // A failed search does not create the file.
    EXPECT_FALSE(QFile::exists(archivo()));
}

TEST_F(ConfigComanderaTest, FileNameWithoutRegardToCase) {
    // The file is found under an upper-case name too.
    kvtest::WriteFile(pf.path() + QStringLiteral("COMANDERAS.CFG"), Registro("PUESTO1|ana", "Cocina"));
    EXPECT_EQ(Buscar(), QStringLiteral("Cocina"));
}

}  // namespace
