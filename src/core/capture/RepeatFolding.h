#pragma once

#include <QString>
#include <optional>

// Folds repeats of one file-change notification: a change identical to the one reported last (same kind,
// same paths, compared exactly: file names are case-sensitive) that arrives within the fold window of that
// report is held back instead of reported again. A held-back repeat is still reported once the window has
// passed (its trailing report), so the latest of several saves of a file is always handled. Times are
// milliseconds of one steady clock, given by the caller.
class RepeatFolding {
public:
    static constexpr qint64 WindowMs = 500;

    struct Change {
        int kind = 0;
        QString path1;
        QString path2;
        bool operator==(const Change&) const = default;
    };

    // What to report now for a change arriving at nowMs: nothing (a folded repeat), the change, or first
    // the trailing report of a different change held back before it (reportFirst), then the change.
    struct Arrival {
        std::optional<Change> reportFirst;
        bool report = false;
    };
    Arrival arrive(const Change& change, qint64 nowMs);

    // The held-back repeat whose window has passed at nowMs (reported now), if any.
    std::optional<Change> due(qint64 nowMs);
    // Milliseconds until due() has something to report; -1 when nothing is held back.
    qint64 msUntilDue(qint64 nowMs) const;

private:
    std::optional<Change> m_last;
    qint64 m_lastReportedMs = 0;
    bool m_held = false;
};
