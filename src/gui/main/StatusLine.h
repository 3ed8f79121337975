#pragma once

#include <QLabel>

// What a status message is about, so that the action that makes it untrue can take it back.
enum class StatusTopic {
    None,          // a result ("The item was saved successfully"): stays until the next message
    HotKey,        // the hot key is held by another program
    DataLayout,    // the stored data layout could not be read
    ShellWatch,    // watching for changed files ran into a limit
    WorkingFolder, // the data folder could not be loaded
    CapturePaused, // capture waits while the items are converted
};

// The first panel of the status bar (StatusPanel0): the program's message line. A message about a topic is
// withdrawn by the later action that makes it untrue; it then goes, unless another message has taken its
// place meanwhile.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    StatusTopic topic() const { return m_topic; }

public slots:
    // A message that is about nothing that can stop holding (a result of a command).
    void showMessage(const QString& text);
    void showAbout(StatusTopic topic, const QString& text);
    // The message about the topic no longer holds.
    void withdraw(StatusTopic topic);
    void clearMessage();
    // The window's first activation clears the status bar; a message about a topic still holds and stays.
    void clearResults();

private:
    StatusTopic m_topic = StatusTopic::None;
};
