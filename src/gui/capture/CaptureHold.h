#pragma once

#include <functional>

class CaptureDispatcher;
class FileCopyJob;

// Holds clipboard capture and the file jobs (drops, changed files) while the item storage is converted
// between zipped and plain files: nothing may write an item file meanwhile, or it would be stored in the
// form the folder is leaving. Clipboard changes and file requests wait in their queues and are handled
// once the hold ends, in the form the folder is in by then.
class CaptureHold {
public:
    // paused tells the user that capture waits (true) and goes on again (false).
    CaptureHold(CaptureDispatcher& dispatcher, FileCopyJob& files, std::function<void(bool paused)> paused);
    ~CaptureHold();
    CaptureHold(const CaptureHold&) = delete;
    CaptureHold& operator=(const CaptureHold&) = delete;

    // Lets the change and the file request at work finish (events keep running), then holds both queues.
    void begin();
    // Lets the waiting changes and requests go, from the event loop.
    void end();

private:
    static void waitUntil(const std::function<bool()>& done);

    CaptureDispatcher& m_dispatcher;
    FileCopyJob& m_files;
    std::function<void(bool)> m_paused;
    bool m_holding = false;
};
