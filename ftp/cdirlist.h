// A remote directory listing: its entries, the list keyed by name, and the
// readers of the server's listing answers (MLSD facts, Unix and DOS LIST).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv::ftp {

// File attribute bits as the FTP layer reports them.
enum : int32_t {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,
    kAttrSystem = 0x4,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrNormal = 0x80,
    kAttrTemporary = 0x100,
    kAttrCompressed = 0x800,
    kAttrOffline = 0x1000,
};

// One entry of a listing.
struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime;    // local time
    QDateTime LastAccessTime;  // local time
    QDateTime LastWriteTime;   // local time
    int64_t FileSize = 0;      // bytes (64-bit: sizes beyond 2 GiB are kept)
    QString Filename;

    // The nine attribute cells " A ", " C ", ... or " - " (27 characters).
    QString TextoAtributos() const;
    // The name as the operator reads it (see NombreVisible).
    QString TextoNombre() const;
};

// The entries in the order in which they were added, each under its exact
// name: servers on Linux hold names that differ only in case ("README" and
// "readme"), and both are entries of their own.
class cDirList {
public:
    // Adds an entry; the same exact name twice raises error 457.
    void Add(int32_t lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
             const QDateTime& dtLastWriteTime, int64_t lFileSize, const QString& sFilename);
    void Clear();
    // 1-based position; outside 1..Count raises error 5.
    const cDirItem& Item(int index) const;
    // By name: the exact name, else the one entry whose name differs only in
    // case; an unknown (or ambiguous) name raises error 5.
    const cDirItem& Item(const QString& key) const;
    // The entry of that name as Item finds it, or null.
    const cDirItem* Buscar(const QString& key) const;
    int Count() const { return int(items_.size()); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<cDirItem> items_;
};

// A file time (100 ns intervals since 1 January 1601, UTC) as a local date.
QDateTime FileTimeToLocalDate(int64_t fileTime);

// One entry read from a listing line.
struct EntradaListado {
    int32_t atributos = 0;
    QDateTime modificado;  // local time; invalid when the line has none
    int64_t tamano = 0;
    QString nombre;
};

// Reads one line of an MLSD answer ("fact=value;...; name"). False when the
// line is not an entry (or names the directory itself or its parent).
bool LeerLineaMLSD(const QString& linea, EntradaListado& e);
// Reads one line of a LIST answer in Unix ("drwxr-xr-x ...") or DOS
// ("01-31-24  10:15AM  <DIR>  name") style. Dates without a year are taken
// in the last twelve months before `ahora` (server times are UTC); a date
// without a time of day ("Jun 15  2020") is that day at local midnight.
bool LeerLineaLIST(const QString& linea, EntradaListado& e, const QDateTime& ahora = QDateTime::currentDateTimeUtc());

// Names on the server are bytes: UTF-8 for programs of today, the
// single-byte code page (windows-1252) for the family's older ones. A name
// that is not valid UTF-8 is held with each byte of 0x80 and above as the
// character U+DC80..U+DCFF, so that the name goes back to the server byte
// for byte.
QString NombreDeBytes(const QByteArray& bytes);
QByteArray BytesDeNombre(const QString& nombre);
// The name for the window: a name held by its bytes read as windows-1252.
QString NombreVisible(const QString& nombre);

// True when a name handed over by a server is one plain file name: not
// empty, not "." or "..", without "/", "\" or control characters.
bool NombreSeguro(const QString& nombre);

}  // namespace kv::ftp
