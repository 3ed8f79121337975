/*
 * Checks how two drag points become a rectangle and how that rectangle is cut out of a screen
 * picture. The first test compares rectangles with a table. The others paint a picture in memory
 * with Quadrants and hand it to CutDragRegion with drag points in logical units, so a wrong cut
 * shows in its size or in a corner's colour.
 */
#include "capture/CaptureRegion.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct DragCase {
    const char* name;
    QPoint start;
    QPoint end;
    QRect expected;
};

TEST(CaptureRegion, EveryDragDirectionGivesTheSameRectangleAndAClickGivesNone) {
    const DragCase cases[] = {
        {"top left to bottom right", {10, 20}, {110, 70}, QRect(10, 20, 100, 50)},
        {"bottom right to top left", {110, 70}, {10, 20}, QRect(10, 20, 100, 50)},
        {"top right to bottom left", {110, 20}, {10, 70}, QRect(10, 20, 100, 50)},
        {"bottom left to top right", {10, 70}, {110, 20}, QRect(10, 20, 100, 50)},
        {"click without movement", {40, 40}, {40, 40}, QRect(40, 40, 0, 0)},
        {"a flat line", {5, 9}, {50, 9}, QRect(5, 9, 45, 0)},
    };
    for (const DragCase& c : cases) {
        // The width is the plain difference of the points, 50 - 5 = 45 for the flat line, while
        // QRect's own two-point constructor would count both ends and give 46 by 1.
        const QRect rect = NormalisedDragRect(c.start, c.end);
        EXPECT_EQ(rect.topLeft(), c.expected.topLeft()) << c.name;
        EXPECT_EQ(rect.size(), c.expected.size()) << c.name;
    }
}

// A screen picture of four coloured quadrants, at the given pixel ratio.
QImage Quadrants(QSize logical, qreal ratio) {
    // The picture is made in real pixels: 200 x 100 at ratio 1.5 becomes 300 x 150.
    QImage image(logical * ratio, QImage::Format_RGB32);
    const int w = image.width() / 2;
    const int h = image.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::yellow);
    painter.end();
    // Set only after painting, because a painter on an image with a ratio works in logical units
    // and w and h are pixels.
    image.setDevicePixelRatio(ratio);
    return image;
}

TEST(CaptureRegion, TheCutKeepsTheScreensRealPixels) {
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        const QImage screen = Quadrants(QSize(200, 100), ratio);
        // From the middle of the red quadrant to the middle of the yellow one, dragged backwards.
        const QImage cut = CutDragRegion(screen, QPoint(150, 75), QPoint(50, 25));
        // The drag spans 100 x 50 logical units, so at ratio 1.5 the cut has 150 x 75 pixels.
        ASSERT_EQ(cut.size(), QSize(100, 50) * ratio) << ratio;
        EXPECT_EQ(cut.devicePixelRatio(), 1.0);
        const int right = cut.width() - 1;
        const int bottom = cut.height() - 1;
        EXPECT_EQ(cut.pixel(0, 0), QColor(Qt::red).rgb()) << ratio;
        EXPECT_EQ(cut.pixel(right, 0), QColor(Qt::green).rgb()) << ratio;
        EXPECT_EQ(cut.pixel(0, bottom), QColor(Qt::blue).rgb()) << ratio;
        EXPECT_EQ(cut.pixel(right, bottom), QColor(Qt::yellow).rgb()) << ratio;
    }
}

TEST(CaptureRegion, AClickOrARectangleOutsideThePictureCutsNothing) {
    const QImage screen = Quadrants(QSize(200, 100), 1.0);
    EXPECT_TRUE(CutDragRegion(screen, QPoint(30, 30), QPoint(30, 30)).isNull());
    // A flat drag, 60 wide and 0 high, counts as empty too.
    EXPECT_TRUE(CutDragRegion(screen, QPoint(30, 30), QPoint(90, 30)).isNull());
    EXPECT_TRUE(CutDragRegion(screen, QPoint(300, 300), QPoint(400, 400)).isNull());
    // A drag that runs off the picture keeps the part inside.
    EXPECT_EQ(CutDragRegion(screen, QPoint(150, 50), QPoint(260, 140)).size(), QSize(50, 50));
}

} // namespace
