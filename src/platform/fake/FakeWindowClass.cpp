/*
 * Answers the window class query from one static string shared by all tests.
 */
#include "platform/ForegroundWindowClass.h"
#include "platform/fake/FakeWindowClass.h"

QString FakeWindowClass::value;

QString ForegroundWindowClass() { return FakeWindowClass::value; }
