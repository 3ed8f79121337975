#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QStringList>

// A platform for tests: answers what the test set, remembers what was asked and written.
class FakePlatform : public Platform {
public:
    struct AutostartWrite {
        QString executable;
        bool enabled = false;
        bool operator==(const AutostartWrite&) const = default;
    };

    // Answers.
    QString foregroundTitle;
    QString clipboardOwner = QStringLiteral("brimora");
    quint64 clipboardOwnerWindow = 0;
    QString foregroundExe;
    bool foregroundIsOwn = false; // the window in front is one of the program's own
    bool covered = false;
    // The executable the autostart entry starts; empty when there is no entry.
    QString autostartExecutable;
    // When not empty, SetAutostart fails with this reason and changes nothing.
    QString autostartError;

    // Record of the calls, by method name, in order.
    QStringList calls;
    QList<AutostartWrite> autostartWrites;
    QList<quintptr> coveredQueries;

    QString ForegroundWindowTitle() override;
    QString ClipboardOwnerAppName() override;
    quint64 ClipboardOwnerWindow() override;
    QString ForegroundExeName() override;
    bool ForegroundIsOwnWindow() override;

    bool AutostartEnabled(const QString& executable) override;
    bool SetAutostart(const QString& executable, bool enabled, QString* errorText) override;

    bool IsWindowCovered(quintptr windowId) override;
};
