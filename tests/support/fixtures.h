// Fixtures built from the project's own schema and demo scripts.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace kvtest {

// Path of a file of the source tree.
QString SourcePath(const QString& relative);

// The bytes of a file (empty when it can't be read) and a file written whole.
QByteArray ReadFile(const QString& path);
QString ReadText(const QString& path);  // UTF-8
void WriteFile(const QString& path, const QByteArray& data);
// What a program writes to its standard output (UTF-8), waited for.
QString ProgramOutput(const QString& program, const QStringList& arguments);
// The text of a PDF file, laid out (pdftotext -layout); of one page (from 1).
QString PdfText(const QString& pdf);
QString PdfPageText(const QString& pdf, int page);
// The pages of a PDF file (pdfinfo); 0 when it can't be read.
int PdfPages(const QString& pdf);

// Runs a SQL script file on a SQLite file (created when missing).
void RunScript(const QString& dbFile, const QString& scriptFile);

// A temporary program folder holding a database made from db/schema.sql
// (and db/demo.sql when asked), the statistics database, the INI file, the
// skins and the pictures that the program ships; the connection managers and
// the environment point at it (the user's data folder is its "datos/"), and
// the dialog seam is reset. Everything is undone at the end of the test.
class ProgramFolder {
public:
    explicit ProgramFolder(bool demoData = false);
    ~ProgramFolder();
    QString path() const;       // with a trailing "/"
    QString dbFile() const;     // the main database
    QString statsFile() const;  // the statistics database
    QString tempDir() const;    // TEMP of the test
    // Connects objConexion (and the statistics instance) directly.
    void connect();

private:
    QTemporaryDir dir_;
};

// A control of a window found by its object name; a missing one fails the test.
template <class T>
T* Control(const QObject& ventana, const char* nombre) {
    T* c = ventana.findChild<T*>(QLatin1String(nombre));
    if (!c) throw std::runtime_error(std::string("no control named ") + nombre);
    return c;
}

// Resets every global the family keeps (connections, start-up values).
void ResetGlobals();

// For its scope local time is that of a time zone ("<-03>3": three hours
// behind UTC, as in Buenos Aires).
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* tz);
    ~ZonaHoraria();

private:
    QByteArray antes_;
    bool habia_ = false;
};

}  // namespace kvtest
