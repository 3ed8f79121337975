/*
 * Drives the screen capture window with simulated mouse and key events and checks the rectangle it
 * returns and the outline it draws. Execute blocks until the window closes, so Capture queues the
 * user's actions first and they run inside the window's own event loop. The drawing test needs no
 * result, so it builds the form directly and compares grabbed pictures of it during and after a
 * drag.
 */
#include "screencapture/fCaptureForm.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QPixmap Screen() {
    QPixmap picture(300, 200);
    picture.fill(Qt::darkCyan);
    return picture;
}

// Runs the capture window with what the user does in it; returns what Execute returned and the rectangle.
std::pair<bool, QRect> Capture(const std::function<void(TfrmCaptureForm&)>& user) {
    QRect rect(1, 2, 3, 4); // unchanged when cancelled
    bool ran = false;
    // Must be queued before Execute, which does not return while the window is open; the timer
    // fires once its event loop runs.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmCaptureForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        ran = true;
        user(*form);
        // Closes a window that the actions left open, as the right-button case does; without this
        // Execute would never return.
        if (form->isVisible()) form->reject(); // never left open
    });
    const bool finished = TfrmCaptureForm::Execute(rect, Screen(), nullptr);
    EXPECT_TRUE(ran);
    return {finished, rect};
}

TEST(CaptureForm, ADragReturnsItsRectangleEscAndOtherButtonsDoNot) {
    auto drag = [](QPoint from, QPoint to) {
        return [from, to](TfrmCaptureForm& form) {
            QTest::mousePress(&form, Qt::LeftButton, {}, from);
            // Stops halfway, at (150, 90) in the first case, so the drag can be seen in progress
            // before the release.
            QTest::mouseMove(&form, (from + to) / 2);
            EXPECT_TRUE(form.isDragging());
            QTest::mouseRelease(&form, Qt::LeftButton, {}, to);
        };
    };
    auto [finished, rect] = Capture(drag({250, 150}, {50, 30}));
    EXPECT_TRUE(finished);
    // The drag ran from the lower right to the upper left, and the result is turned the right way
    // round. The size is the plain difference, 250 - 50 = 200 by 150 - 30 = 120, without the extra
    // pixel that a QRect built from two corner points would count.
    EXPECT_EQ(rect, QRect(50, 30, 200, 120));

    std::tie(finished, rect) = Capture([](TfrmCaptureForm& form) {
        QTest::mouseClick(&form, Qt::LeftButton, {}, {40, 40});
    });
    EXPECT_TRUE(finished) << "a click closes the window";
    EXPECT_TRUE(rect.isEmpty()) << "with an empty rectangle, which stores nothing";

    std::tie(finished, rect) = Capture([](TfrmCaptureForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(finished);
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));

    std::tie(finished, rect) = Capture([](TfrmCaptureForm& form) {
        QTest::mousePress(&form, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(&form, {90, 90});
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(finished) << "Esc during a drag cancels";

    std::tie(finished, rect) = Capture([](TfrmCaptureForm& form) {
        QTest::mousePress(&form, Qt::RightButton, {}, {10, 10});
        EXPECT_FALSE(form.isDragging()) << "only the left button starts a drag";
        QTest::mouseRelease(&form, Qt::RightButton, {}, {90, 90});
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_FALSE(finished);
}

TEST(CaptureForm, TheOutlineShowsOnAnyPictureAndLeavesItIntact) {
    // An outline in one fixed colour could vanish on a background of that colour, so both extremes
    // are tried.
    for (const QColor background : {QColor(Qt::white), QColor(Qt::black)}) {
        QPixmap picture(120, 80);
        picture.fill(background);
        TfrmCaptureForm form(picture);
        form.resize(120, 80);
        QTest::mousePress(&form, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(&form, {60, 50});
        const QImage during = form.grab().toImage();
        // Somewhere along the top edge the outline differs from the picture.
        bool visible = false;
        // One differing pixel is enough, so a dashed line, with gaps that show the picture, passes
        // too.
        for (int x = 10; x < 60; ++x)
            visible = visible || QColor(during.pixel(x, 10)) != background;
        EXPECT_TRUE(visible) << background.name().toStdString();
        EXPECT_EQ(QColor(during.pixel(30, 30)), background) << "inside the rectangle the picture shows";
        QTest::mouseRelease(&form, Qt::LeftButton, {}, {60, 50});
        const QImage after = form.grab().toImage();
        EXPECT_EQ(QColor(after.pixel(30, 10)), background) << "the outline is gone, the picture intact";
    }
}

} // namespace
