#pragma once

#include <QLabel>
#include <functional>

class DesktopOpen;

// The tool bar's link "Comments and questions: " + the support address (lblComments): opens a mail to it
// with the desktop's mail program, and offers to copy the address when no mail program opens.
class CommentsLink : public QLabel {
    Q_OBJECT
public:
    CommentsLink(const QString& supportAddress, DesktopOpen& desktop, QWidget* parent = nullptr);

    void lblCommentsClick();

    // The question when no mail program opened; replaceable by tests.
    std::function<bool(const QString&)> askYesNo;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_address;
    DesktopOpen& m_desktop;
};
