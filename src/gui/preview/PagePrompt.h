#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// Stands in the web view's place for a web address that was not chosen by the user (a capture or the start
// focused its item): it shows the address and a "Load page" button, so that no page is fetched, and no
// one-time link used up, without the user asking.
class PagePrompt : public QWidget {
    Q_OBJECT
public:
    explicit PagePrompt(QWidget* parent = nullptr);

    void setAddress(const QUrl& url);
    QUrl address() const { return m_url; }

signals:
    void loadRequested(const QUrl& url);

private:
    QLabel* m_address = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_load = nullptr;
    QUrl m_url;
};
