#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(ErrorHandler, AnErrorEscapingAHandlerIsReportedAndTheProgramGoesOn) {
    bool laterHandlerRan = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("disk on fire"); });
    QTimer::singleShot(5, [&] { laterHandlerRan = true; });
    QMessageBox* box = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "msgUnhandledError" && w->isVisible())
                box = qobject_cast<QMessageBox*>(w);
        return box && laterHandlerRan;
    }));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Brimora");
    EXPECT_TRUE(box->text().contains("disk on fire"));
    box->close();
}
