// Readable texts and bytes in test failures.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Shows bytes between quotes: printable ASCII as is, newline as \n, all else as \xHH, so a tab
// prints \x09.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"';
    for (char c : b) {
        unsigned char u = static_cast<unsigned char>(c);
        // A backslash is escaped too, so printed data never looks like an escape.
        if (u >= 0x20 && u < 0x7F && c != '\\') *os << c;
        else if (c == '\n') *os << "\\n";
        else {
            const char* hex = "0123456789ABCDEF";
            *os << "\\x" << hex[u >> 4] << hex[u & 15];
        }
    }
    *os << '"';
}
