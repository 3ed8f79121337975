#pragma once

#include <QString>

// A count with its noun, in the singular for exactly one: "1 item", "3 items", "0 items".
QString CountOf(qint64 count, const QString& singular, const QString& plural);
