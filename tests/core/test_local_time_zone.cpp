#include "common/LocalTimeZone.h"

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace {
// The local UTC offsets of a winter and a summer day, as the item table's dates are converted.
QList<int> Offsets() {
    return {QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(),
            QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc()};
}

void SetZone(const char* tz) {
    if (tz)
        qputenv("TZ", tz);
    else
        qunsetenv("TZ");
    tzset();
}
} // namespace

// Reading the zone file once gives the same local times as looking at it every time, and a zone the user
// named is kept.
TEST(LocalTimeZone, ReadingTheZoneOnceKeepsTheSameLocalTimes) {
    const QByteArray saved = qgetenv("TZ");
    SetZone(nullptr);
    const QList<int> systemOffsets = Offsets();
    ReadLocalTimeZoneOnce();
    EXPECT_EQ(Offsets(), systemOffsets);
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");

    SetZone("America/New_York");
    ReadLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), "America/New_York");
    EXPECT_EQ(Offsets(), QList<int>({-5 * 3600, -4 * 3600}));

    SetZone(saved.isEmpty() ? nullptr : saved.constData());
}
