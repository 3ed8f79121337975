/*
 * Names the system's zone file in TZ unless TZ already has a value.
 */
#include "common/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

void ReadLocalTimeZoneOnce() {
    if (!qEnvironmentVariableIsEmpty("TZ")) return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}
