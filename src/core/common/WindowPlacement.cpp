/*
 * Turns stored settings into the rectangle of the main window and writes it back. When no position
 * is stored, the window is centred from the size just read, so the size must be read before the
 * position. A maximized window gets the default size at 0, 0.
 */
#include "common/WindowPlacement.h"

#include "settings/SettingsKeys.h"

#include <cmath>

qint64 RoundHalfEven(double value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(value));
}

WindowPlacement ComputeWindowPlacement(const IniObject& settings, const QSize& screen) {
    WindowPlacement p;
    qint64 width = Keys::PosWidth.defaultValue, height = Keys::PosHeight.defaultValue, left = 0, top = 0;
    p.maximized = Read(settings, Keys::PosMaximized);
    if (!p.maximized) {
        height = Read(settings, Keys::PosHeight);
        width = Read(settings, Keys::PosWidth);
        // The default depends on the screen, so the key is built here: a 1920 screen and a width
        // of 1001 give 459.5, rounded to 460.
        const IntKey leftKey{Keys::Position, Keys::PosLeft, RoundHalfEven((screen.width() - width) / 2.0),
                             Keys::MinPosition, Keys::MaxPosition};
        const IntKey topKey{Keys::Position, Keys::PosTop, RoundHalfEven((screen.height() - height) / 2.0),
                            Keys::MinPosition, Keys::MaxPosition};
        left = Read(settings, leftKey);
        top = Read(settings, topKey);
    }
    // One side that does not fit resets both, which keeps the default proportions.
    if (screen.width() < width || screen.height() < height || width <= 0 || height <= 0) {
        height = Keys::PosHeight.defaultValue;
        width = Keys::PosWidth.defaultValue;
    }
    // Centring a width of 3000 on a 1920 screen would start at -540; a negative start becomes 0.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    p.geometry = QRect(int(left), int(top), int(width), int(height));
    return p;
}

void StoreWindowPlacement(IniObject& settings, const QRect& geometry, bool maximized) {
    settings.writeInteger(Keys::Position, Keys::PosLeft, geometry.left());
    settings.writeInteger(Keys::Position, Keys::PosTop, geometry.top());
    settings.writeInteger(Keys::Position, Keys::PosHeight.name, geometry.height());
    settings.writeInteger(Keys::Position, Keys::PosWidth.name, geometry.width());
    settings.writeBool(Keys::Position, Keys::PosMaximized.name, maximized);
}
