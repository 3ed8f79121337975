#pragma once

#include "browse/GridLayout.h"

#include <QString>

// The table view's layout in "DataLayout.stm" (the file is written whole, enciphered, by DataLayoutFile).
bool SaveGridLayoutFile(const QString& path, const GridLayout& layout, QString* error = nullptr);

enum class LayoutFileResult { Missing, Loaded, Unreadable };
// Lays the stored layout over base into out. A missing or unreadable file leaves out as base; an
// unreadable file stays as it is on disk and error says why.
LayoutFileResult LoadGridLayoutFile(const QString& path, const GridLayout& base, GridLayout* out,
                                    QString* error = nullptr);
