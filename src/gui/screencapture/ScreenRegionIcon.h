#pragma once

#include <QIcon>

// The picture of "Add Image Item (Screen capture)": a screen with a dashed selection drawn over part of it.
QIcon ScreenRegionIcon();
