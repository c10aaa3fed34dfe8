// Listings, names, dates, parameter texts and the placing of the
// notification window: no server needed.
#include "fixtures.h"
#include "ftp/cdirlist.h"
#include "ftp/notificacion.h"
#include "ftp/rizadu.h"
#include "outside/vb/vb.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

using namespace kv::ftp;

// A new list is empty; Item takes either a name, matched without regard to case, or a position
// counted from 1, as Item(2) returning the second entry shows.
TEST(cDirList, AttributesNamesAndKeys) {
    cDirList l;
    EXPECT_EQ(l.Count(), 0);
    // Attribute 0x30 yields only Directory and Archive, and a size of 5 << 32 (21474836480 bytes)
    // checks that sizes are kept in 64 bits.
    l.Add(0x30, {}, {}, {}, int64_t(5) << 32, QStringLiteral("readme.txt"));
    l.Add(kAttrNormal | kAttrReadOnly, {}, {}, {}, 0, QStringLiteral("b.bin"));
    const cDirItem& a = l.Item(QStringLiteral("README.TXT"));
    EXPECT_TRUE(a.Directory && a.Archive);
    EXPECT_FALSE(a.ReadOnly || a.Hidden || a.System || a.Normal || a.Temporary || a.Compressed || a.Offline);
    EXPECT_EQ(a.FileSize, int64_t(5) << 32);  // beyond 4 GiB is kept
    // The attribute text is nine cells of three characters, each a letter or "-": here Archive is
    // in the first cell and Directory in the third, and below Normal is in the fifth and ReadOnly
    // in the seventh.
    EXPECT_EQ(a.TextoAtributos(), QStringLiteral(" A  -  D  -  -  -  -  -  - "));
    EXPECT_EQ(l.Item(2).Filename, QStringLiteral("b.bin"));
    EXPECT_EQ(l.Item(2).TextoAtributos(), QStringLiteral(" -  -  -  -  N  -  R  -  - "));
    try {
        // Adding a name already present in exactly that case throws VbError 457 and adds nothing,
        // since Count is still 3 after "B.BIN"; FAIL() is reached only if no throw happens.
        l.Add(0, {}, {}, {}, 0, QStringLiteral("b.bin"));
        FAIL();
    } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), 457); }
    // Names that differ only in case are entries of their own.
    l.Add(kAttrNormal, {}, {}, {}, 7, QStringLiteral("B.BIN"));
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Item(QStringLiteral("b.bin")).FileSize, 0);
    EXPECT_EQ(l.Item(QStringLiteral("B.BIN")).FileSize, 7);
    // "B.bin" matches both entries without regard to case, so the lookup throws; position 4 is
    // past the three entries, and "nada" matches none.
    EXPECT_THROW(l.Item(QStringLiteral("B.bin")), kv::VbError);  // which one?
    EXPECT_THROW(l.Item(4), kv::VbError);
    EXPECT_THROW(l.Item(QStringLiteral("nada")), kv::VbError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// The constant is the number of 100-nanosecond FILETIME ticks from 1601-01-01 to the Unix epoch;
// at UTC-3 that instant reads 1969-12-31 21:00 local.
TEST(cDirList, FileTimeInLocalTime) {
    kvtest::ZonaHoraria zona("<-03>3");  // three hours behind UTC
    const int64_t unix0 = int64_t(11644473600) * 10000000;
    const QDateTime t = FileTimeToLocalDate(unix0);
    EXPECT_EQ(t.date(), QDate(1969, 12, 31));
    EXPECT_EQ(t.time(), QTime(21, 0));
}

// West of Greenwich, as the family's operators are: times of day are UTC
// and shown in local time; a date without a time of day keeps its day.
TEST(Listado, ServerLinesOfEveryStyle) {
    // ahora gives the year that LIST lines showing only month, day and time lack: on 10 March
    // 2024, "Dec 12 19:05" is expected in 2023 and "Mar 1 08:00" in 2024.
    kvtest::ZonaHoraria zona("<-03>3");
    const QDateTime ahora(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    struct Caso {
        const char* linea;
        bool mlsd;
        bool ok;
        const char* nombre;
        int64_t tamano;
        bool dir;
        QDateTime cuando;  // UTC
    };
    // Lines with ok false are only checked for refusal: the MLSD "cdir" entry, the "." and ".."
    // names, the "total" line and a LIST ".." entry. DOS-style lines use a 12-hour clock, so
    // 10:15PM gives 22:15 and 12:05AM gives 00:05. A link keeps only the name before " -> ". "Feb
    // 29  2020" has no time of day, so its expected instant is local midnight turned into UTC,
    // 03:00 UTC at this zone.
    const Caso casos[] = {
        {"type=file;size=3000000000;modify=20240102030405;perm=radfw; gran archivo.bin", true, true, "gran archivo.bin",
         3000000000LL, false, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"type=dir;modify=20240102030405;perm=el; docs", true, true, "docs", 0, true,
         QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"type=cdir;modify=20240102030405; .", true, false, "", 0, false, {}},
        {"type=file;size=1; ..", true, false, "", 0, false, {}},
        {"-rw-r--r--   1 root     root            5 Dec 12 19:05 a b.txt", false, true, "a b.txt", 5, false,
         QDateTime(QDate(2023, 12, 12), QTime(19, 5), Qt::UTC)},
        {"-rw-r--r--   1 1000 1000   4294967296 Feb 29  2020 grande", false, true, "grande", 4294967296LL, false,
         QDateTime(QDate(2020, 2, 29), QTime(0, 0), Qt::LocalTime).toUTC()},
        {"drwxr-xr-x   2 ftp ftp 4096 Mar  1 08:00 sub", false, true, "sub", 0, true,
         QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC)},
        {"lrwxrwxrwx 1 u g 3 Mar  1 08:00 enlace -> destino", false, true, "enlace", 3, false,
         QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC)},
        {"01-31-24  10:15PM       <DIR>          Carpeta Uno", false, true, "Carpeta Uno", 0, true,
         QDateTime(QDate(2024, 1, 31), QTime(22, 15), Qt::UTC)},
        {"02-01-2024  12:05AM            123456 informe.pdf", false, true, "informe.pdf", 123456, false,
         QDateTime(QDate(2024, 2, 1), QTime(0, 5), Qt::UTC)},
        {"total 12", false, false, "", 0, false, {}},
        {"-rw-r--r-- 1 u g 5 Dec 12 19:05 ..", false, false, "", 0, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        EntradaListado e;
        const bool ok =
            c.mlsd ? LeerLineaMLSD(QString::fromUtf8(c.linea), e) : LeerLineaLIST(QString::fromUtf8(c.linea), e, ahora);
        // ASSERT ends the whole test on a wrong verdict, because comparing the fields of a refused
        // entry would mean nothing.
        ASSERT_EQ(ok, c.ok);
        if (!ok) continue;
        EXPECT_EQ(e.nombre, QString::fromUtf8(c.nombre));
        EXPECT_EQ(e.tamano, c.tamano);
        EXPECT_EQ(bool(e.atributos & kAttrDirectory), c.dir);
        // Comparing in UTC makes the check independent of the zone; the next line then requires
        // the parsed time to be handed out as local time.
        EXPECT_EQ(e.modificado.toUTC(), c.cuando);
        EXPECT_EQ(e.modificado.timeSpec(), Qt::LocalTime);
    }
}

// Refused names are empty, "." or "..", or hold a separator of either kind or a line break; "..a"
// shows that a leading ".." on its own is allowed.
TEST(Listado, NamesThatLeaveTheFolderAreRefused) {
    for (const char* malo : {"", ".", "..", "../x", "a/b", "a\\b", "..\\x", "a\nb"})
        EXPECT_FALSE(NombreSeguro(QString::fromUtf8(malo))) << malo;
    for (const char* bueno : {"a.pdf", "..a", "con espacios.txt", "ñandú.txt"})
        EXPECT_TRUE(NombreSeguro(QString::fromUtf8(bueno))) << bueno;
}

// A name is the server's bytes: UTF-8 is read as such, anything else goes
// back byte for byte and is shown as windows-1252.
TEST(Listado, NamesKeepTheServersBytes) {
    const struct {
        QByteArray bytes;
        const char* visible;
        bool utf8;
    } casos[] = {{"a.pdf", "a.pdf", true},
                 {"\xC3\xB1"
                  "and\xC3\xBA.txt",
                  "ñandú.txt", true},
                 {"\xF0\x9F\x98\x80.txt", "😀.txt", true},
                 {"P\xE1gina \xD1"
                  "and\xFA.pdf",
                  "Página Ñandú.pdf", false},
                 {"\xC3(\x80\xFF", "Ã(€ÿ", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.visible);
        // Every name must come back to its exact bytes, including the invalid UTF-8 of the last
        // case, and never holds U+FFFD; utf8 tells whether the stored name equals the visible one,
        // so names that are not UTF-8 are stored in a form other than their display.
        const QString nombre = NombreDeBytes(c.bytes);
        EXPECT_EQ(BytesDeNombre(nombre), c.bytes);
        EXPECT_EQ(NombreVisible(nombre), QString::fromUtf8(c.visible));
        EXPECT_EQ(nombre == QString::fromUtf8(c.visible), c.utf8);
        EXPECT_FALSE(nombre.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(NombreSeguro(nombre));
    }
}

// Keys are matched without regard to case ("download" finds DOWNLOAD), and a key that is absent
// gives an empty result rather than an error.
TEST(ParametroFTP, KeysValuesAndFaults) {
    const QString t = QStringLiteral("DOWNLOAD=NO;SERVER=srv;PUERTO=2121;ARCHIVO=a.pdf;DIRWEB=docs;");
    EXPECT_EQ(ValorParametro(t, QStringLiteral("download")), QStringLiteral("NO"));
    EXPECT_EQ(ValorParametro(t, QStringLiteral("PUERTO")), QStringLiteral("2121"));
    EXPECT_EQ(ValorParametro(t, QStringLiteral("PROXY")), QString());
    // A key is read only where an item begins (any separator character
    // skipped, the first such item wins); a value holding ";" writes it twice.
    struct Caso {
        QString texto, clave, valor;
    };
    // Traces: in "PROXYPASS:x;PROXY=p;" the first item has no "=", so PROXY is found only in the
    // second; "PASSWORD=a;;b;;;DIRWEB=docs;" gives "a;b;" because each ";;" stands for one ";" and
    // the last single ";" closes the item; "; usuario=ana" shows the leading space skipped;
    // "PROXY=a=b;" keeps all after the first "=".
    const Caso casos[] = {
        {QStringLiteral("PROXYPASS:x;PROXY=p;"), QStringLiteral("PROXY"), QStringLiteral("p")},
        {QStringLiteral("PROXYPASS=x;"), QStringLiteral("PROXY"), QString()},
        {QStringLiteral("PASSWORD=archivo proxy;ARCHIVO=a.pdf;"), QStringLiteral("ARCHIVO"), QStringLiteral("a.pdf")},
        {QStringLiteral("PASSWORD=dirweb=9;DIRWEB=docs;"), QStringLiteral("DIRWEB"), QStringLiteral("docs")},
        {QStringLiteral("PASSWORD=a;;b;;;DIRWEB=docs;"), QStringLiteral("PASSWORD"), QStringLiteral("a;b;")},
        {QStringLiteral("PASSWORD=x;;DIRWEB=9;DIRWEB=docs;"), QStringLiteral("DIRWEB"), QStringLiteral("docs")},
        {QStringLiteral("DIRDESTINO=/tmp/proxy;;x/;PROXY=;"), QStringLiteral("proxy"), QString()},
        {QStringLiteral("DIRDESTINO=/tmp/proxy;;x/;PROXY=;"), QStringLiteral("DIRDESTINO"),
         QStringLiteral("/tmp/proxy;x/")},
        {QStringLiteral("SERVER=proxy.example; usuario=ana;"), QStringLiteral("USUARIO"), QStringLiteral("ana")},
        {QStringLiteral("SERVER=x;PROXY=a=b;"), QStringLiteral("PROXY"), QStringLiteral("a=b")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValorParametro(c.texto, c.clave), c.valor) << c.texto.toStdString() << " " << c.clave.toStdString();
    // What the sending window writes comes back whole, for every value.
    for (const QString& v : {QStringLiteral("s;x"), QStringLiteral(";"), QStringLiteral("a;;b;"),
                             QStringLiteral("x;DIRWEB=9;"), QStringLiteral(" PROXY=p ")}) {
        // ItemParametro doubles each ";" of the value and appends "key=value;", so even a value
        // that looks like further items, such as "x;DIRWEB=9;", reads back whole, and no key shows
        // up that was not written.
        const QString texto = ItemParametro(QStringLiteral("PASSWORD"), v) + ItemParametro(QStringLiteral("DIRWEB"), v);
        EXPECT_EQ(ValorParametro(texto, QStringLiteral("PASSWORD")), v) << texto.toStdString();
        EXPECT_EQ(ValorParametro(texto, QStringLiteral("DIRWEB")), v) << texto.toStdString();
        EXPECT_EQ(ValorParametro(texto, QStringLiteral("PROXY")), QString()) << texto.toStdString();
    }
    EXPECT_EQ(ItemParametro(QStringLiteral("PUERTO"), QStringLiteral("21")), QStringLiteral("PUERTO=21;"));
    struct Falla {
        QString texto;
        long numero;
    };
    // A missing final ";", a key without "=", an item whose ";;" leaves it unclosed, and a last
    // key with no value raise kErrInvalidCall; a 40000-character tail raises kErrOverflow.
    for (const Falla& f :
         {Falla{QStringLiteral("SERVER=x"), kv::kErrInvalidCall}, Falla{QStringLiteral("SERVER;"), kv::kErrInvalidCall},
          Falla{QStringLiteral("A=1;SERVER=x;;"), kv::kErrInvalidCall},
          Falla{QStringLiteral("A=1; SERVER"), kv::kErrInvalidCall},
          Falla{QStringLiteral("SERVER=x;") + QString(40000, u'a'), kv::kErrOverflow}}) {
        try {
            ValorParametro(f.texto, QStringLiteral("SERVER"));
            // ADD_FAILURE instead of FAIL, so the loop goes on to the remaining texts.
            ADD_FAILURE() << f.texto.left(20).toStdString();
        } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), f.numero); }
    }
}

// Places are in twips at 15 per pixel, so the screen is 28800 x 16200. The taskbar is what the
// available rect lacks: 40 px at the bottom gives edge 1 and 600 twips, 62 px at the right edge 2
// and 930, 48 px at the left edge 3 and 720, 30 px at the top edge 4 and 450. For edge 1, x =
// 28800 - 6375 = 22425 and y = 16200 - 600 - 2190 = 13410.
TEST(Notificacion, TaskbarEdgeAndPlace) {
    const QRect pantalla(0, 0, 1920, 1080);
    struct Caso {
        QRect disponible;
        BordeTareas borde;
        std::optional<QPoint> lugar;  // for a 6375 x 2190 twips window
    };
    const Caso casos[] = {
        {QRect(0, 0, 1920, 1040), {1, 600}, QPoint(22425, 13410)},
        {QRect(0, 0, 1858, 1080), {2, 930}, QPoint(28800 - 6375 - 930, 16200 - 2190)},
        {QRect(48, 0, 1872, 1080), {3, 720}, QPoint(720, 16200 - 2190)},
        {QRect(0, 30, 1920, 1050), {4, 450}, QPoint(28800 - 6375, 450)},
        {QRect(0, 0, 1920, 1080), {1, 0}, QPoint(22425, 16200 - 2190)},  // no taskbar: bottom right corner
    };
    for (const Caso& c : casos) {
        const BordeTareas b = BuscarBordeBarraTareas(pantalla, c.disponible);
        EXPECT_EQ(b, c.borde);
        EXPECT_EQ(PosicionNotificacion(b, 28800, 16200, 6375, 2190), c.lugar);
    }
    // An edge of 0 gives no place at all.
    EXPECT_FALSE(PosicionNotificacion({0, 0}, 28800, 16200, 6375, 2190).has_value());
    // A screen that is not the first one keeps its own origin.
    EXPECT_EQ(BuscarBordeBarraTareas(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)), (BordeTareas{1, 600}));
}

TEST(Notificacion, SlidesInWithoutFocusAndOutClosed) {
    // Notificacion() creates the window when none is loaded, which NotificacionCargada then
    // reports.
    FrmNotificacionRecepcioon& n = Notificacion();
    EXPECT_TRUE(NotificacionCargada());
    // Mode 0 shows the window at 6375 x 2190 twips divided by 15 per pixel, with opacity 220 taken
    // as 220/255, as a tool window that takes no focus.
    EXPECT_EQ(MostrarNotificacion(n, 0, 220, 5, 6375, 2190), 0);  // full size already: no frames
    EXPECT_TRUE(n.isVisible());
    EXPECT_EQ(n.size(), QSize(6375 / 15, 2190 / 15));
    EXPECT_TRUE(n.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(n.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(n.windowFlags() & Qt::Tool);
    EXPECT_NEAR(n.windowOpacity(), 220 / 255.0, 0.01);
    // Mode 1 closes the window through a deferred delete, so NotificacionCargada turns false only
    // after the posted DeferredDelete events are delivered.
    EXPECT_EQ(MostrarNotificacion(n, 1, 220, 5, 6375, 2190), 335);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(NotificacionCargada());
    // A small window grows to its full height frame by frame.
    FrmNotificacionRecepcioon& m = Notificacion();
    // Starting 10 px high, the window needs frames to grow, so the returned frame count is
    // positive.
    m.resize(100, 10);
    EXPECT_GT(MostrarNotificacion(m, 0, 255, 150, 6375, 600), 0);
    EXPECT_GT(m.height() * 15, 1515);
    MostrarNotificacion(m, 1, 255, 150, 6375, 600);
}
