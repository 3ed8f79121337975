#pragma once

#include "repository/ItemRecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The item table as JSON, for the command-line tool: an array of objects whose keys are the field names,
// date-times as local "yyyy-MM-ddTHH:mm:ss" (null for the zero date-time), Booleans and numbers as such.
namespace ItemJson {

QByteArray Write(const std::vector<const ItemRecord*>& rows);

// Reads such an array. Rows keep a given ID; rows without one (missing or null) are numbered after the
// highest given ID, in their order. Missing keys take the field's default. False with a message naming
// the row on anything else (unknown key, wrong type, duplicate or non-positive ID).
bool Read(const QByteArray& json, std::vector<ItemRecord>* rows, qint32* nextId, QString* error);

} // namespace ItemJson
