// The text of a mail message: headers (RFC 5322, encoded-words of RFC 2047,
// file names of RFC 2231) and MIME bodies (RFC 2045/2046).
#include "outside/mail/pyemail.h"

#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kv {

namespace {

// The longest line written where the format leaves a choice.
constexpr int kLinea = 76;  // longest line we write, where we can choose

QByteArray Crlf() { return QByteArrayLiteral("\r\n"); }

// A header value never carries a line break of its own (no header injection).
QString UnaLinea(const QString& texto) {
    // For example, "Hola\r\nBcc: x" stays on one line as "Hola  Bcc: x".
    QString s = texto;
    for (QChar& c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return s;
}

// Only characters 0x20 to 0x7E pass, so a tab or any non-ASCII character sends a text to
// encoded-words.
bool EsAsciiImprimible(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Pieces of UTF-8 of at most `maximo` bytes, never cutting a character.
QList<QByteArray> TrozosUtf8(const QByteArray& utf8, int maximo) {
    QList<QByteArray> trozos;
    int i = 0;
    while (i < utf8.size()) {
        int fin = std::min<int>(i + maximo, utf8.size());
        // Step back while the byte at `fin` continues a character.
        while (fin < utf8.size() && fin > i && (uchar(utf8[fin]) & 0xC0) == 0x80) --fin;
        // A run of continuation bytes longer than `maximo` is cut at `maximo` anyway, so the loop
        // always advances.
        if (fin == i) fin = std::min<int>(i + maximo, utf8.size());
        trozos << utf8.mid(i, fin - i);
        i = fin;
    }
    return trozos;
}

// RFC 2047 "B" encoded-words of 64 characters at most, so that even the
// first one fits on the "Subject: " line.
QList<QByteArray> PalabrasCodificadas(const QString& texto) {
    QList<QByteArray> palabras;
    // 39 bytes make 52 Base64 characters, plus 12 for "=?UTF-8?B?" and "?=", giving 64; with the 9
    // of "Subject: " that is 73, within 76.
    for (const QByteArray& trozo : TrozosUtf8(texto.toUtf8(), 39)) palabras << "=?UTF-8?B?" + trozo.toBase64() + "?=";
    return palabras;
}

// Joins tokens with one blank, putting a line break before the blank
// whenever a line would pass the limit. `usado` counts the characters
// already on the first line.
QByteArray Plegar(const QList<QByteArray>& tokens, int usado) {
    QByteArray out;
    int linea = usado;
    for (int i = 0; i < tokens.size(); ++i) {
        const QByteArray& t = tokens[i];
        if (i > 0) {
            // For example, with `usado` 9 and 64-byte words: 9+64=73, then 73+1+64>76 breaks, and
            // the next line is " " plus the word, 65. `linea > 1` keeps a fresh line from breaking
            // again, so an overlong token simply stays whole.
            if (linea + 1 + t.size() > kLinea && linea > 1) {
                out += Crlf();
                linea = 0;
            }
            out += ' ';
            ++linea;
        }
        out += t;
        linea += t.size();
    }
    return out;
}

// A display name: as it is, quoted, or as encoded-words.
QList<QByteArray> Frase(const QString& nombre) {
    if (nombre.isEmpty()) return {};
    // Text containing "=?" is also encoded, so a reader never decodes a name that merely looks
    // like an encoded-word.
    if (!EsAsciiImprimible(nombre) || nombre.contains(QLatin1String("=?"))) return PalabrasCodificadas(nombre);
    static const QString especiales = QStringLiteral("()<>[]:;@\\,.\"");
    bool citar = false;
    for (QChar c : nombre)
        if (especiales.contains(c)) citar = true;
    // A plain name goes as words split at blanks, so Plegar may fold between them.
    if (!citar) return nombre.toLatin1().split(' ');
    QByteArray q = nombre.toLatin1();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return {'"' + q + '"'};
}

QString NombreVisible(const QString& texto) {
    const QString t = UnaLinea(texto).trimmed();
    const int abre = t.lastIndexOf(QLatin1Char('<'));
    if (abre < 0) return QString();
    QString nombre = t.left(abre).trimmed();
    if (nombre.size() >= 2 && nombre.startsWith(QLatin1Char('"')) && nombre.endsWith(QLatin1Char('"')))
        nombre = nombre.mid(1, nombre.size() - 2);
    return nombre;
}

// The tokens of one address of a header ("Name <addr>" or "addr").
QList<QByteArray> TokensDireccion(const QString& texto) {
    const QByteArray dir = mime::Direccion(texto).toLatin1();
    QList<QByteArray> tokens = Frase(NombreVisible(texto));
    if (tokens.isEmpty()) return {dir};
    tokens << '<' + dir + '>';
    return tokens;
}

QByteArray EncabezadoDirecciones(const char* nombre, const QStringList& direcciones) {
    QList<QByteArray> tokens;
    for (int i = 0; i < direcciones.size(); ++i) {
        QList<QByteArray> t = TokensDireccion(direcciones[i]);
        // The comma joins the last token of each address except the last, so no fold separates it
        // from its address.
        if (i + 1 < direcciones.size()) t.last() += ',';
        tokens += t;
    }
    const QByteArray cabeza = QByteArray(nombre) + ": ";
    return cabeza + Plegar(tokens, cabeza.size()) + Crlf();
}

QByteArray Base64EnLineas(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / kLinea * 2 + 2);
    for (int i = 0; i < b.size(); i += kLinea) {
        if (i) out += Crlf();
        // Lines of 76 Base64 characters, separated by CRLF, with none after the last.
        out += b.mid(i, kLinea);
    }
    return out;
}

QByteArray Utf8Crlf(const QString& texto) {
    QString t = texto;
    // For example, "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

// RFC 2231 value: percent-encoding of everything outside attr-char.
QByteArray Rfc2231(const QByteArray& utf8) {
    static const QByteArray libres = "!#$&+-.^_`|~";
    QByteArray out;
    for (char ch : utf8) {
        const uchar c = uchar(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || libres.contains(ch))
            out += ch;
        else out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

// The file-name parameter of Content-Disposition: a quoted name when it
// is short plain ASCII, else RFC 2231 (with continuations when long).
QByteArray ParametroNombreArchivo(const QString& nombre) {
    // Plain ASCII names of up to 60 characters go quoted, with backslash and quote escaped.
    if (EsAsciiImprimible(nombre) && nombre.size() <= 60) {
        QByteArray q = nombre.toLatin1();
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return ";\r\n filename=\"" + q + '"';
    }
    const QByteArray valor = Rfc2231(nombre.toUtf8());
    if (valor.size() <= 60) return ";\r\n filename*=UTF-8''" + valor;
    QByteArray out;
    int n = 0;
    for (int i = 0; i < valor.size(); ++n) {
        int fin = std::min<int>(i + 60, valor.size());
        // A %XX escape is never cut.
        if (fin < valor.size()) {
            // If byte 59 is '%', the piece ends one byte earlier; if byte 58 is '%', it ends two
            // earlier. Pieces go as filename*0*=, filename*1*=, and so on, and only the first
            // carries UTF-8''.
            if (valor[fin - 1] == '%') fin -= 1;
            else if (fin >= 2 && valor[fin - 2] == '%') fin -= 2;
        }
        out += ";\r\n filename*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + valor.mid(i, fin - i);
        i = fin;
    }
    return out;
}

// The name parameter of Content-Type, for mail readers that only look there.
QByteArray ParametroNombre(const QString& nombre) {
    if (EsAsciiImprimible(nombre) && !nombre.contains(QLatin1String("=?"))) {
        QByteArray q = nombre.toLatin1();
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return ";\r\n name=\"" + q + '"';
    }
    // Non-ASCII names go as encoded-words inside the quotes, each continuation on its own folded
    // line.
    return ";\r\n name=\"" + PalabrasCodificadas(nombre).join("\r\n ") + '"';
}

struct Parte {
    QByteArray encabezados;  // each line ending in CRLF
    QByteArray cuerpo;       // without a final CRLF
};

Parte ParteTexto(const char* subtipo, const QString& texto) {
    return {QByteArray("Content-Type: text/") + subtipo +
                "; charset=UTF-8\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n",
            mime::QuotedPrintable(Utf8Crlf(texto))};
}

Parte ParteAdjunto(const AdjuntoCorreo& a) {
    const QString nombre = UnaLinea(QFileInfo(a.nombre).fileName());
    return {"Content-Type: " + mime::TipoContenido(nombre) + ParametroNombre(nombre) +
                "\r\n"
                "Content-Disposition: attachment" +
                ParametroNombreArchivo(nombre) +
                "\r\n"
                "Content-Transfer-Encoding: base64\r\n",
            Base64EnLineas(a.contenido)};
}

Parte Multiparte(const char* subtipo, const QByteArray& limite, const QList<Parte>& partes) {
    Parte p;
    p.encabezados = QByteArray("Content-Type: multipart/") + subtipo + ";\r\n boundary=\"" + limite + "\"\r\n";
    for (const Parte& hija : partes)
        p.cuerpo += "--" + limite + "\r\n" + hija.encabezados + "\r\n" + hija.cuerpo + "\r\n";
    p.cuerpo += "--" + limite + "--";
    return p;
}

QByteArray Fecha(const QDateTime& fecha) {
    const QLocale c = QLocale::c();
    // offsetFromUtc is in seconds. For example, -10800 gives -180 minutes, written "-0300". The C
    // locale gives English day and month names.
    const int desfase = fecha.offsetFromUtc() / 60;
    const int abs = std::abs(desfase);
    return c.toString(fecha, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + ' ' + (desfase < 0 ? '-' : '+') +
           QByteArray::number(abs / 60).rightJustified(2, '0') + QByteArray::number(abs % 60).rightJustified(2, '0');
}

}  // namespace

namespace mime {

QString Direccion(const QString& texto) {
    QString t = texto.trimmed();
    // The last '<' is used, so a display name containing '<' still yields the final address.
    // Anything but blanks after the closing '>' rejects the text.
    const int abre = t.lastIndexOf(QLatin1Char('<'));
    if (abre >= 0) {
        const int cierra = t.indexOf(QLatin1Char('>'), abre);
        if (cierra < 0 || !t.mid(cierra + 1).trimmed().isEmpty()) return QString();
        t = t.mid(abre + 1, cierra - abre - 1).trimmed();
    }
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9.-]+$"));
    if (!forma.match(t).hasMatch() || t.startsWith(QLatin1Char('.')) || t.contains(QLatin1String("..")))
        return QString();
    return t;
}

QByteArray TextoEncabezado(const QString& texto, int usado) {
    const QString t = UnaLinea(texto);
    if (EsAsciiImprimible(t) && !t.contains(QLatin1String("=?"))) {
        const QList<QByteArray> palabras = t.toLatin1().split(' ');
        bool corto = true;
        for (const QByteArray& p : palabras)
            if (p.size() > 900) corto = false;
        if (corto) return Plegar(palabras, usado);
    }
    return Plegar(PalabrasCodificadas(t), usado);
}

QByteArray QuotedPrintable(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 11 / 10 + 16);
    const QList<QByteArray> lineas = bytes.split('\n');
    for (int n = 0; n < lineas.size(); ++n) {
        QByteArray linea = lineas[n];
        // A CR left inside a line is a control byte and goes as =0D.
        if (linea.endsWith('\r')) linea.chop(1);
        if (n) out += Crlf();
        int largo = 0;
        for (int i = 0; i < linea.size(); ++i) {
            const uchar c = uchar(linea[i]);
            const bool ultimo = i + 1 == linea.size();
            QByteArray pieza;
            // Encodes control bytes other than tab, '=', bytes above 126, and a blank or tab
            // ending the line.
            if ((c < 32 && c != '\t') || c == '=' || c > 126 || ((c == ' ' || c == '\t') && ultimo)) {
                pieza = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            } else {
                pieza = QByteArray(1, char(c));
            }
            // A soft break keeps every line within 76 characters with its "=".
            const int reserva = ultimo ? 0 : 1;
            if (largo + pieza.size() + reserva > kLinea) {
                out += "=\r\n";
                largo = 0;
            }
            out += pieza;
            largo += pieza.size();
        }
    }
    return out;
}

QByteArray TipoContenido(const QString& nombreArchivo) {
    static const QList<QPair<QString, QByteArray>> tipos = {
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("rpt"), "application/x-rpt"},
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("csv"), "text/csv"},
        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("rtf"), "application/rtf"},
        {QStringLiteral("zip"), "application/zip"},
        {QStringLiteral("xls"), "application/vnd.ms-excel"},
        {QStringLiteral("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {QStringLiteral("doc"), "application/msword"},
        {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    // The extension is compared in lower case, so "Informe.PDF" gives application/pdf; "a.tar.gz"
    // gives "gz" and falls to application/octet-stream.
    const QString ext = QFileInfo(nombreArchivo).suffix().toLower();
    for (const auto& [e, tipo] : tipos)
        if (e == ext) return tipo;
    return "application/octet-stream";
}

}  // namespace mime

QByteArray ArmarMensajeMime(const MensajeCorreo& m, const QDateTime& fecha, const QByteArray& semillaDada) {
    QByteArray semilla = semillaDada;
    if (semilla.isEmpty()) {
        // Three random 64-bit numbers in hex. Since quoted-printable writes every '=' as =3D or a
        // soft break, and Base64 has no '_', no encoded body line can start like a "--=_kv_"
        // boundary.
        for (int i = 0; i < 3; ++i) semilla += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    }

    // The body, from the inside out.
    const bool conTexto = !m.texto.isEmpty();
    // An HTML body equal to the text body is no HTML: one plain body.
    const bool conHtml = !m.html.isEmpty() && m.html != m.texto;
    Parte cuerpo;
    // Alternative text and HTML bodies nest inside the mixed part when there are attachments.
    if (conTexto && conHtml)
        cuerpo =
            Multiparte("alternative", "=_kv_a_" + semilla, {ParteTexto("plain", m.texto), ParteTexto("html", m.html)});
    else if (conHtml) cuerpo = ParteTexto("html", m.html);
    else cuerpo = ParteTexto("plain", m.texto);
    if (!m.adjuntos.isEmpty()) {
        QList<Parte> partes{cuerpo};
        for (const AdjuntoCorreo& a : m.adjuntos) partes << ParteAdjunto(a);
        cuerpo = Multiparte("mixed", "=_kv_m_" + semilla, partes);
    }

    QString dominio = mime::Direccion(m.remitente).section(QLatin1Char('@'), 1);
    // The Message-ID's domain is the sender's; "localhost" is used when the sender has no valid
    // address.
    if (dominio.isEmpty()) dominio = QStringLiteral("localhost");

    QByteArray out;
    out += "Date: " + Fecha(fecha) + Crlf();
    out += EncabezadoDirecciones("From", {m.remitente});
    if (!mime::Direccion(m.responderA).isEmpty()) out += EncabezadoDirecciones("Reply-To", {m.responderA});
    out += EncabezadoDirecciones("To", m.destinatarios);
    // 9 is the length of "Subject: ", so the first fold point counts it.
    out += "Subject: " + mime::TextoEncabezado(m.motivo, 9) + Crlf();
    out += "Message-ID: <" + semilla + '.' + QByteArray::number(fecha.toMSecsSinceEpoch()) + '@' + dominio.toLatin1() +
           '>' + Crlf();
    out += "MIME-Version: 1.0\r\n";
    out += cuerpo.encabezados;
    out += Crlf();
    out += cuerpo.cuerpo;
    // The message ends with a line break after the last body or closing boundary.
    out += Crlf();
    return out;
}

}  // namespace kv
