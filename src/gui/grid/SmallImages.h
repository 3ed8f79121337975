#pragma once

#include <QIcon>

// The main window's small image list (16 x 16). The grid and the menus use entries by index; the
// pictures are drawn here, so they look the same on every desktop theme.
namespace SmallImage {
enum : int {
    Protected = 5,
    Reminder = 11,
    SaveLayout = 12,
    DefaultLayout = 13,
    Favorite = 14,
};
} // namespace SmallImage

// The picture at index; an empty icon for indexes that have none yet.
QIcon SmallImageIcon(int index);

// Pictures of the tool bar buttons the grid owns (31 x 35 buttons, 24 x 24 pictures).
QIcon CardsButtonIcon();
QIcon SaveLayoutButtonIcon();
QIcon CalendarButtonIcon();
