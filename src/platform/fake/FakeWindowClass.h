#pragma once

#include <QString>

// What ForegroundWindowClass answers in tests.
struct FakeWindowClass {
    static QString value;
};
