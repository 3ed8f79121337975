/*
 * Decodes pictures from memory with a reader that judges the format by the bytes, after raising
 * Qt's allocation limit for the whole process.
 */
#include "common/PictureReading.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <unistd.h>

void RaisePictureAllocationLimit() {
    // The initialiser of a static local runs once, even when several threads arrive together.
    static const bool raised = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const qint64 memoryMb = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / (1024 * 1024) : 0;
        // 8192 MB of memory give 2048; an unknown size counts as 0 and leaves the present limit.
        const qint64 limitMb = std::clamp<qint64>(memoryMb / 4, QImageReader::allocationLimit(), 4096);
        QImageReader::setAllocationLimit(static_cast<int>(limitMb));
        return true;
    }();
    (void)raised;
}

QImage DecodePicture(const QByteArray& bytes, QString* error) {
    RaisePictureAllocationLimit();
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() && error) *error = reader.errorString();
    return image;
}
