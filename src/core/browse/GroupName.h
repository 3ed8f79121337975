#pragma once

#include <QString>

// The longest group name the Group field holds.
inline constexpr int MaxGroupNameLength = 50;

// A group name as it is stored: one line (line breaks, tabs and other control characters removed,
// since a name also lives in the one-line Groups setting), cut to MaxGroupNameLength characters.
QString CleanGroupName(const QString& typed);
