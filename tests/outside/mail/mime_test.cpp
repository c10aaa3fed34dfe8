// The message text the mail component hands to the server, and the
// server choice by account kind.
#include "outside/mail/pyemail.h"
#include "outside/vb/vb.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using kv::ArmarMensajeMime;
using kv::MensajeCorreo;

namespace {

// The offset of minus three hours makes the Date header fixed: the test below expects exactly
// "Tue, 05 Mar 2024 14:03:07 -0300".
const QDateTime kFecha(QDate(2024, 3, 5), QTime(14, 3, 7), QTimeZone(-3 * 3600));

// Builds the smallest message with a sender, one recipient and a subject. Each test overwrites
// only the fields it checks.
MensajeCorreo Base() {
    MensajeCorreo m;
    m.remitente = QStringLiteral("ventas@example.com");
    m.destinatarios = {QStringLiteral("cliente@example.net")};
    m.motivo = QStringLiteral("Reporte");
    return m;
}

// Keeps everything up to the blank line that ends the headers. The +2 keeps the CRLF of the last
// header, so every header line ends the same way.
QByteArray Encabezados(const QByteArray& msg) { return msg.left(msg.indexOf("\r\n\r\n") + 2); }

// The value of a header with its folded lines joined.
QByteArray Encabezado(const QByteArray& msg, const QByteArray& nombre) {
    QByteArray h = Encabezados(msg);
    // Unfolds continuation lines, which start with a space after CRLF, so that a folded header
    // reads as one line.
    h.replace("\r\n ", " ");
    // Splitting on LF leaves the CR at the end of each line; trimmed() removes it. The ": " suffix
    // keeps a name such as "To" from matching a longer header name. A missing header returns an
    // empty array.
    for (const QByteArray& linea : h.split('\n'))
        if (linea.startsWith(nombre + ": ")) return linea.mid(nombre.size() + 2).trimmed();
    return {};
}

// Decodes a run of "B" encoded-words.
QString Decodificar(const QByteArray& valor) {
    // Captures the base64 payload of each UTF-8 "B" encoded-word.
    static const QRegularExpression palabra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray bytes;
    auto it = palabra.globalMatch(QString::fromLatin1(valor));
    while (it.hasNext()) bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

}  // namespace

// The inputs are meant to force long output lines: 120 é in the subject, bare LF and CR in the
// text with 500 x's, 300 ñ in the HTML, 12 named recipients, and 10000 0xFF bytes in the
// attachment. Every line must end in CRLF, stay within 76 characters, and use only ASCII bytes.
TEST(MensajeMime, LinesAreCrlfAndShort) {
    MensajeCorreo m = Base();
    m.motivo = QStringLiteral("Envío de reporte ñandú ") + QString(120, QChar(0xE9));
    m.texto = QStringLiteral("línea\nlarga ") + QString(500, QLatin1Char('x')) + QStringLiteral("\rfin \n");
    m.html = QStringLiteral("<p>") + QString(300, QChar(0xF1)) + QStringLiteral("</p>");
    m.destinatarios.clear();
    for (int i = 0; i < 12; ++i) m.destinatarios << QStringLiteral("José Pérez %1 <jose%1@example.org>").arg(i);
    m.adjuntos = {{QStringLiteral("Envío.pdf"), QByteArray(10000, '\xff')}};
    const QByteArray msg = ArmarMensajeMime(m, kFecha, "semilla");
    // Because the message ends with CRLF, the last piece after splitting on LF is empty. The check
    // below therefore allows empty lines.
    ASSERT_TRUE(msg.endsWith("\r\n"));
    int largas = 0;
    for (const QByteArray& linea : msg.split('\n')) {
        EXPECT_TRUE(linea.isEmpty() || linea.endsWith('\r')) << linea.toStdString();
        if (linea.size() > 77) ++largas;  // 76 and its CR
        for (char c : linea) EXPECT_LT(uchar(c), 128);
    }
    EXPECT_EQ(largas, 0);
}

// The Message-ID starts with the seed and a dot, and ends with the sender's domain. The display
// name of From is encoded and its address stays plain. In To, the plain address comes first
// unencoded, followed by an encoded-word for the quoted name that has a comma.
TEST(MensajeMime, HeadersCarryDateIdAndEncodedWords) {
    MensajeCorreo m = Base();
    m.remitente = QStringLiteral("Quevandil Ñandú <ventas@example.com>");
    m.responderA = QStringLiteral("respuestas@example.com");
    m.destinatarios = {QStringLiteral("cliente@example.net"), QStringLiteral("\"Pérez, José\" <jose@example.org>"),
                       QStringLiteral("Ana Díaz <ana@example.org>")};
    m.motivo = QStringLiteral("Envío de reporte ñandú");
    const QByteArray msg = ArmarMensajeMime(m, kFecha, "semilla");
    EXPECT_EQ(Encabezado(msg, "Date"), "Tue, 05 Mar 2024 14:03:07 -0300");
    EXPECT_TRUE(Encabezado(msg, "Message-ID").startsWith("<semilla."));
    EXPECT_TRUE(Encabezado(msg, "Message-ID").endsWith("@example.com>"));
    EXPECT_EQ(Encabezado(msg, "MIME-Version"), "1.0");
    EXPECT_EQ(Decodificar(Encabezado(msg, "Subject")), m.motivo);
    EXPECT_EQ(Decodificar(Encabezado(msg, "From")), QStringLiteral("Quevandil Ñandú"));
    EXPECT_TRUE(Encabezado(msg, "From").endsWith(" <ventas@example.com>"));
    EXPECT_EQ(Encabezado(msg, "Reply-To"), "respuestas@example.com");
    const QByteArray to = Encabezado(msg, "To");
    EXPECT_TRUE(to.startsWith("cliente@example.net, =?UTF-8?B?")) << to.toStdString();
    EXPECT_TRUE(to.endsWith("<ana@example.org>")) << to.toStdString();

    // Plain ASCII subjects stay readable; no reply-to, no header.
    m = Base();
    // A pure ASCII subject is left as it is, with no encoded-word.
    m.motivo = QStringLiteral("Control de Quevandil por Proveedor");
    const QByteArray simple = ArmarMensajeMime(m, kFecha, "s");
    EXPECT_EQ(Encabezado(simple, "Subject"), "Control de Quevandil por Proveedor");
    EXPECT_FALSE(Encabezados(simple).contains("Reply-To"));
}

// A CR or LF in the subject or in the sender's name must not start a new header line. The check
// looks for "Bcc:" at the start of any header line.
TEST(MensajeMime, LineBreaksInHeaderTextsCannotAddHeaders) {
    MensajeCorreo m = Base();
    m.motivo = QStringLiteral("Hola\r\nBcc: espia@example.com");
    m.remitente = QStringLiteral("Ventas\nBcc: x@example.com <ventas@example.com>");
    const QByteArray h = Encabezados(ArmarMensajeMime(m, kFecha, "s"));
    EXPECT_FALSE(h.contains("\nBcc:")) << h.toStdString();
}

// The case holds the text and HTML bodies and the number of PDF attachments. It also holds the
// expected prefix of the root Content-Type and the inner part types in the order they appear.
struct CasoCuerpo {
    const char* texto;
    const char* html;
    int adjuntos;
    const char* tipoRaiz;
    QList<QByteArray> tiposInternos;
};

// Names each case in the test output from the root type before ';', the two body lengths and the
// attachment count.
void PrintTo(const CasoCuerpo& c, std::ostream* os) {
    *os << QByteArray(c.tipoRaiz).split(';').first().constData() << "_texto" << strlen(c.texto) << "_html"
        << strlen(c.html) << "_adjuntos" << c.adjuntos;
}

class CuerpoMime : public ::testing::TestWithParam<CasoCuerpo> {};

TEST_P(CuerpoMime, StructureFollowsBodiesAndAttachments) {
    const CasoCuerpo& c = GetParam();
    MensajeCorreo m = Base();
    m.texto = QString::fromUtf8(c.texto);
    m.html = QString::fromUtf8(c.html);
    for (int i = 0; i < c.adjuntos; ++i) m.adjuntos << kv::AdjuntoCorreo{QStringLiteral("a%1.pdf").arg(i), "%PDF"};
    const QByteArray msg = ArmarMensajeMime(m, kFecha, "s");
    EXPECT_TRUE(Encabezado(msg, "Content-Type").startsWith(c.tipoRaiz))
        << Encabezado(msg, "Content-Type").toStdString();
    QList<QByteArray> tipos;
    // Inner types are read only after the first blank line, so the root Content-Type is not
    // counted.
    const QByteArray cuerpo = msg.mid(msg.indexOf("\r\n\r\n"));
    for (const QByteArray& linea : cuerpo.split('\n'))
        if (linea.startsWith("Content-Type: ")) tipos << linea.mid(14).split(';').first().trimmed();
    EXPECT_EQ(tipos, c.tiposInternos);
    // Every part opened is closed.
    if (QByteArray(c.tipoRaiz).startsWith("multipart")) {
        EXPECT_TRUE(msg.endsWith("--\r\n"));
        // Boundaries are built from the seed "s": "=_kv_m_s" for mixed and "=_kv_a_s" for
        // alternative. Each must be closed exactly once when its part exists.
        EXPECT_EQ(msg.count("--=_kv_m_s--"), c.adjuntos ? 1 : 0);
        EXPECT_EQ(msg.count("--=_kv_a_s--"),
                  QByteArray(c.tipoRaiz) == "multipart/alternative" || tipos.contains("multipart/alternative") ? 1 : 0);
    }
}

// Empty text and empty HTML still give text/plain. Text and HTML that are identical ("Adjunto
// link") give a single text/plain part, not an alternative. With text, HTML and an attachment, the
// alternative part nests in mixed and is listed before its two children.
INSTANTIATE_TEST_SUITE_P(
    MensajeMime, CuerpoMime,
    ::testing::Values(CasoCuerpo{"Hola", "", 0, "text/plain; charset=UTF-8", {}},
                      CasoCuerpo{"", "<p>Hola</p>", 0, "text/html; charset=UTF-8", {}},
                      CasoCuerpo{"", "", 0, "text/plain; charset=UTF-8", {}},
                      CasoCuerpo{"Hola", "<p>Hola</p>", 0, "multipart/alternative", {"text/plain", "text/html"}},
                      CasoCuerpo{"Adjunto link", "Adjunto link", 0, "text/plain; charset=UTF-8", {}},
                      CasoCuerpo{
                          "Hola", "", 2, "multipart/mixed", {"text/plain", "application/pdf", "application/pdf"}},
                      CasoCuerpo{"Hola",
                                 "<p>Hola</p>",
                                 1,
                                 "multipart/mixed",
                                 {"multipart/alternative", "text/plain", "text/html", "application/pdf"}}));

TEST(MensajeMime, AttachmentNamesAndBytes) {
    MensajeCorreo m = Base();
    QByteArray bytes;
    // The attachment holds 1000 bytes that cycle through 0..255, so any byte lost or changed in
    // base64 shows up.
    for (int i = 0; i < 1000; ++i) bytes += char(i % 256);
    m.adjuntos = {{QStringLiteral("reporte.pdf"), bytes},
                  {QStringLiteral("Envío ñandú.pdf"), "x"},
                  {QStringLiteral("/tmp/carpeta/Reporte \"final\".rpt"), "y"}};
    const QByteArray msg = ArmarMensajeMime(m, kFecha, "s");
    EXPECT_TRUE(
        msg.contains("Content-Type: application/pdf;\r\n name=\"reporte.pdf\"\r\n"
                     "Content-Disposition: attachment;\r\n filename=\"reporte.pdf\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n"));
    // Adding 10 skips "base64\r\n\r\n". The first match is reporte.pdf, since it is attached
    // first. Its base64 runs up to the next CRLF followed by a boundary, and its line breaks are
    // removed before decoding.
    const int inicio = msg.indexOf("base64\r\n\r\n") + 10;
    QByteArray b64 = msg.mid(inicio, msg.indexOf("\r\n--", inicio) - inicio);
    EXPECT_EQ(QByteArray::fromBase64(b64.replace("\r\n", "")), bytes);
    // A non-ASCII file name gets a percent-encoded filename* with the UTF-8 charset, and an
    // encoded-word in name. The path is cut to its last part, its quotes are escaped with
    // backslashes, and the .rpt extension gives application/x-rpt.
    EXPECT_TRUE(msg.contains("filename*=UTF-8''Env%C3%ADo%20%C3%B1and%C3%BA.pdf"));
    EXPECT_TRUE(msg.contains(" name=\"=?UTF-8?B?"));
    EXPECT_TRUE(msg.contains("Content-Type: application/x-rpt;\r\n name=\"Reporte \\\"final\\\".rpt\""));
}

TEST(MensajeMime, QuotedPrintable) {
    using kv::mime::QuotedPrintable;
    // '=' becomes =3D. The space before the CRLF becomes =20 and the tab at the end becomes =09.
    // The CRLF itself stays as a hard line break.
    EXPECT_EQ(QuotedPrintable("a=b \r\nfin\t"), "a=3Db=20\r\nfin=09");
    EXPECT_EQ(QuotedPrintable(QStringLiteral("año").toUtf8()), "a=C3=B1o");
    // 200 x's must be soft-wrapped with "=\r\n" into lines of at most 76 characters. Removing
    // those soft breaks gives back the input.
    const QByteArray largo = QuotedPrintable(QByteArray(200, 'x'));
    for (const QByteArray& l : largo.split('\n')) EXPECT_LE(l.trimmed().size(), 76);
    EXPECT_EQ(QByteArray(largo).replace("=\r\n", ""), QByteArray(200, 'x'));
}

TEST(MensajeMime, ContentTypeByExtension) {
    // Matching ignores the case of the extension. A name with no extension gives
    // application/octet-stream.
    const QList<QPair<QString, QByteArray>> casos = {
        {QStringLiteral("r.pdf"), "application/pdf"},
        {QStringLiteral("R.PDF"), "application/pdf"},
        {QStringLiteral("r.rpt"), "application/x-rpt"},
        {QStringLiteral("r.html"), "text/html"},
        {QStringLiteral("r.png"), "image/png"},
        {QStringLiteral("r.jpg"), "image/jpeg"},
        {QStringLiteral("r.txt"), "text/plain"},
        {QStringLiteral("r.xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {QStringLiteral("sin_extension"), "application/octet-stream"},
    };
    for (const auto& [nombre, tipo] : casos) EXPECT_EQ(kv::mime::TipoContenido(nombre), tipo) << nombre.toStdString();
}

TEST(MensajeMime, Addresses) {
    using kv::mime::Direccion;
    // Direccion trims the text and strips the display name and angle brackets. It returns empty
    // for an empty text, a missing local part or domain, a double dot, a space, and an unbalanced
    // bracket.
    EXPECT_EQ(Direccion(QStringLiteral(" a.b@example.com ")), QStringLiteral("a.b@example.com"));
    EXPECT_EQ(Direccion(QStringLiteral("José <jose@example.org>")), QStringLiteral("jose@example.org"));
    EXPECT_EQ(Direccion(QStringLiteral("<jose@example.org>")), QStringLiteral("jose@example.org"));
    for (const char* mala : {"", "jose", "jose@", "@example.org", "a..b@x.com", "a b@x.com", "<a@x.com", "a@x.com>"})
        EXPECT_TRUE(Direccion(QString::fromLatin1(mala)).isEmpty()) << mala;
}

// The fields are the account kind, the host given for a generic account, the port text, and the
// expected host and port.
struct CasoServidor {
    const char* tipo;
    const char* otro;
    const char* puerto;
    const char* host;
    int puertoEsperado;
};

void PrintTo(const CasoServidor& c, std::ostream* os) { *os << c.tipo << "_" << c.otro << "_" << c.puerto; }

class ServidorPorTipo : public ::testing::TestWithParam<CasoServidor> {};

TEST_P(ServidorPorTipo, HostAndPortFollowTheKind) {
    const CasoServidor& c = GetParam();
    const kv::ServidorSmtp s = kv::ServidorSmtpPorTipo(QString::fromLatin1(c.tipo), QString::fromLatin1(c.otro),
                                                       QString::fromLatin1(c.puerto));
    EXPECT_EQ(s.host, QString::fromLatin1(c.host));
    EXPECT_EQ(s.puerto, c.puertoEsperado);
}

// The kind is matched without case. Hotmail always uses the outlook host and port 587. "Otro"
// keeps the given host but uses port 25 even when 2525 is given. Gmail uses the given port, or 465
// when it is empty or 0, and "2525abc" yields 2525. Exchange gives an empty host and the port
// text, or 0.
INSTANTIATE_TEST_SUITE_P(PyEmail, ServidorPorTipo,
                         ::testing::Values(CasoServidor{"hotmail", "mail.kv.com", "25", "smtp-mail.outlook.com", 587},
                                           CasoServidor{"HOTMAIL", "", "", "smtp-mail.outlook.com", 587},
                                           CasoServidor{"Otro", "mail.kv.com", "2525", "mail.kv.com", 25},
                                           CasoServidor{"otro", "mail.kv.com", "", "mail.kv.com", 25},
                                           CasoServidor{"Gmail", "", "587", "smtp.gmail.com", 587},
                                           CasoServidor{"Gmail", "", "", "smtp.gmail.com", 465},
                                           CasoServidor{"gmail", "", "0", "smtp.gmail.com", 465},
                                           CasoServidor{"Gmail", "", "2525abc", "smtp.gmail.com", 2525},
                                           CasoServidor{"Exchange", "mail.kv.com", "", "", 0},
                                           CasoServidor{"Exchange", "mail.kv.com", "2525", "", 2525}));

// A port text beyond 32 bits must raise VbError with kErrOverflow rather than be cut down to a
// smaller number.
TEST(PyEmail, PortBeyondThirtyTwoBitsIsAnOverflow) {
    try {
        kv::ServidorSmtpPorTipo(QStringLiteral("Gmail"), QString(), QStringLiteral("99999999999"));
        FAIL() << "no error";
    } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), kv::kErrOverflow); }
}
