#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a scratch folder (in memory when /dev/shm exists) that is emptied before
// each input, and quiet Qt warnings (a damaged input is expected to be reported, not logged).
namespace Fuzz {

// The scratch folder, with a trailing "/", emptied.
QString FreshFolder();
// Writes bytes to name in the scratch folder and returns the path.
QString WriteScratchFile(const QString& name, const QByteArray& bytes);
inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
// Aborts (a finding) with the message when a property of the program does not hold.
void Check(bool condition, const char* what);

} // namespace Fuzz
