// The sibling-program launcher: starts another program of the family with
// the current connection, user and cash register in its start-up parameter
// text.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

// The start-up parameter text handed to a sibling program. The password is
// not written into it (its "@Password=" pair stays empty): the sibling reads
// it from the environment value KV_PASSWORD of its own process.
QString TextoParametrosHermano(const QString& parametro);

// The program and its argument for a program text ("NAME", "SHELL:NAME" or
// "SHELL:" followed by a full path).
QString ProgramaHermano(const QString& programa);

// Starts the program without a shell. parametro: the additional parameter
// (only the text after its first blank when it holds one; the caller's
// variable receives that text). idProceso: the started process's id.
void MenuExes(QString& programa, QString& parametro, int32_t& idProceso);

}  // namespace kv
