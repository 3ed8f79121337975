#include "reminders/ReminderPlacement.h"

#include <gtest/gtest.h>

// The reminder window lies wholly inside the available area (panels left out), bottom right, and clear of the
// desktop notification; a screen too small for it gets it cut to the area.
TEST(ReminderPlacement, InsideTheAvailableAreaAndClearOfTheNotices) {
    const QRect screen(0, 0, 1280, 1000); // 1280 x 1024 with a 24-pixel panel at the bottom
    const QSize frame(462, 287);
    const QRect balloon(1148, 939, 129, 72); // the notification above a tray icon at the bottom right
    struct Case {
        const char* name;
        QRect available;
        QList<QRect> notices;
        QRect frame;
    } cases[] = {
        {"nothing in the way: the bottom-right corner", screen, {}, QRect(810, 705, 462, 287)},
        {"a panel at the top moves the area down", QRect(0, 24, 1280, 1000), {}, QRect(810, 729, 462, 287)},
        {"the notification at the corner: the window rises above it", screen, {balloon}, QRect(810, 644, 462, 287)},
        {"a notice down the whole right edge: the bottom-left corner",
         screen,
         {QRect(980, 0, 300, 1000)},
         QRect(8, 705, 462, 287)},
        {"notices everywhere: the bottom-right corner all the same", screen, {screen}, QRect(810, 705, 462, 287)},
        {"a screen smaller than the window: cut to the area", QRect(0, 0, 400, 300), {}, QRect(8, 8, 384, 284)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = PlaceReminderWindow(c.available, frame, c.notices);
        EXPECT_EQ(placed, c.frame);
        EXPECT_TRUE(c.available.contains(placed));
    }
}
