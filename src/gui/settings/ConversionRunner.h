#pragma once

#include "repository/ItemStorageConversion.h"

#include <optional>

class QWidget;

// Runs a conversion of the item storage on a worker thread behind a window-modal progress window, so the
// program's windows keep painting and the clipboard keeps being read (its changes wait while the main
// window holds capture, see CaptureHold). With zip set it converts the working
// folder (the window has a Cancel button, which converts back what was done); without, it finishes a
// conversion that an earlier run left unfinished (no Cancel: it ends in one form or the other).
class ConversionRunner {
public:
    static ItemStorageConversion::Result Run(const Folders& folders, std::optional<bool> zip, QWidget* parent);
};
