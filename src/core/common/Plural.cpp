/*
 * Puts a count before its noun, plural for all but 1.
 */
#include "common/Plural.h"

QString CountOf(qint64 count, const QString& singular, const QString& plural) {
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}
