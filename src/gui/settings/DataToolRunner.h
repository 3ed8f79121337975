#pragma once

#include "repository/DataTools.h"

#include <QStringList>
#include <functional>

class QWidget;

// Runs the data check or the import on a worker thread behind a window-modal progress window with a
// Cancel button (which stops between records, keeping what is done). The tool's table work runs on this
// thread, between events, so the windows keep answering and the clipboard keeps being captured; its log
// lines reach showLog here as they come.
class DataToolRunner {
public:
    static void Run(const QString& caption, QWidget* parent, const std::function<void(const DataToolHooks&)>& work,
                    const std::function<void(const QStringList& lines)>& showLog = {});
};
