#pragma once

#include <QByteArray>
#include <QString>

// The one way every persistent file is written: a temporary file beside the target, flushed, then
// renamed over it. A failure leaves the old file as it was and reports why in errorText.
bool SafeWrite(const QString& path, const QByteArray& bytes, QString* errorText = nullptr,
               bool ownerOnly = false);
