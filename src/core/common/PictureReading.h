#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Qt refuses to decode a picture whose pixels need more memory than its image reader's allocation limit
// (128 MB by default in Qt 6.4: a 9000 x 8000 photo is over it). Pictures are read with that limit raised to
// a quarter of the machine's memory (at least the default, at most 4 GB).
void RaisePictureAllocationLimit();

// Decodes a picture of any format Qt reads, under the raised limit. A null image, with the reader's reason
// in error, when the bytes cannot be read.
QImage DecodePicture(const QByteArray& bytes, QString* error = nullptr);
