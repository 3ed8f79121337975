#include "diagnostics/fBugReport.h"

#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>

TfrmBugReport::TfrmBugReport(const QString& supportAddress, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_supportAddress(supportAddress) {
    setObjectName(QStringLiteral("TfrmBugReport"));
    setWindowTitle(UiText("Bug Report"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(631, 472);

    mReport = new QPlainTextEdit(this);
    mReport->setObjectName(QStringLiteral("mReport"));
    mReport->setAccessibleName(UiText("Bug report"));
    mReport->setReadOnly(true);
    mReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    mReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReport->viewport()->installEventFilter(this);

    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setSizeGripEnabled(false);
    m_panel = new QLabel(dxStatusBar1);
    m_panel->setFixedWidth(550);
    dxStatusBar1->addWidget(m_panel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mReport);
    layout->addWidget(dxStatusBar1);

    fCopied = false;
    m_panel->setText(Tr("Click above to copy the bug report to the clipboard and send it to") + ' ' + m_supportAddress);
    TranslateForm(*this);
}

void TfrmBugReport::setReport(const QString& text) {
    mReport->setPlainText(text);
}

QString TfrmBugReport::report() const {
    return mReport->toPlainText();
}

QString TfrmBugReport::statusText() const {
    return m_panel->text();
}

bool TfrmBugReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mReport->viewport() && event->type() == QEvent::MouseButtonRelease) mReportClick();
    // The click is passed on after the copy, so the text view still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmBugReport::mReportClick() {
    if (fCopied) return; // later clicks leave the user free to select and read
    mReport->selectAll();
    mReport->copy();
    QTextCursor cursor = mReport->textCursor();
    cursor.movePosition(QTextCursor::Start);
    mReport->setTextCursor(cursor);
    m_panel->setText(Tr("Bug report is now in your clipboard, please send it to") + ' ' + m_supportAddress);
    fCopied = true;
}
