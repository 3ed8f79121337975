/*
 * Keeps the message text and its topic together, so a message can be withdrawn by topic and
 * results cleared without losing one that still holds.
 */
#include "main/StatusLine.h"

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("StatusPanel0"));
}

void StatusLine::showMessage(const QString& text) {
    showAbout(StatusTopic::None, text);
}

void StatusLine::showAbout(StatusTopic topic, const QString& text) {
    // An empty text never keeps a topic.
    m_topic = text.isEmpty() ? StatusTopic::None : topic;
    setText(text);
}

void StatusLine::withdraw(StatusTopic topic) {
    if (topic != StatusTopic::None && m_topic == topic) clearMessage();
}

void StatusLine::clearMessage() {
    m_topic = StatusTopic::None;
    clear();
}

void StatusLine::clearResults() {
    if (m_topic == StatusTopic::None) clear();
}
