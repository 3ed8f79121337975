#include <QCoreApplication>
#include <gtest/gtest.h>

// Core tests use the event loop and the image plug-ins, so they run inside an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
