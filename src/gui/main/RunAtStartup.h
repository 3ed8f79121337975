#pragma once

#include <QString>

class Platform;
class QWidget;

// Starts the program with the desktop session (the autostart entry). With query: whether the entry starts
// exactly this executable. Else with write: creates the entry. Else: removes the program's entry, whichever
// executable it starts (true when there was one).
// A write that fails shows "Failed. Try running Brimora "as administrator"" and returns false.
bool SetRunAtStartup(Platform& platform, bool write, bool query, const QString& executable, QWidget* parent);
