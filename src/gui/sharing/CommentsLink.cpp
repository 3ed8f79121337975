#include "sharing/CommentsLink.h"

#include "i18n/Translator.h"
#include "platform/DesktopOpen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

CommentsLink::CommentsLink(const QString& supportAddress, DesktopOpen& desktop, QWidget* parent)
    : QLabel(parent), m_address(supportAddress), m_desktop(desktop) {
    setObjectName(QStringLiteral("lblComments"));
    setText(Tr("Comments and questions") + QStringLiteral(": ") + m_address);
    setAccessibleName(text());
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    setStyleSheet(QStringLiteral("color: blue;"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    askYesNo = [this](const QString& question) {
        return QMessageBox::question(window(), QStringLiteral("Brimora"), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

void CommentsLink::lblCommentsClick() {
    if (m_desktop.OpenUrl(QUrl(QStringLiteral("mailto:") + m_address))) return;
    if (askYesNo(Tr("Can't open an email client, do you want to copy the email to the clipboard") + u'?'))
        QGuiApplication::clipboard()->setText(m_address);
}

void CommentsLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        lblCommentsClick();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CommentsLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) {
        lblCommentsClick();
        return;
    }
    QLabel::keyPressEvent(event);
}
