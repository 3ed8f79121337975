#pragma once

class QEventLoop;
class QThread;
class QTimer;
class QWidget;

// Runs worker behind its progress window: the busy cursor, the window shown and poll started while the
// worker runs, until loop quits (the caller decides when: the worker's end, or once its last news is shown).
// The worker is waited for before the window closes.
void RunBehindProgressWindow(QWidget& window, QThread& worker, QTimer& poll, QEventLoop& loop);
