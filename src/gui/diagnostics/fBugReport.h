#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

// The bug report window: the report in a read-only memo; one click on it copies the whole report to the
// clipboard, to be mailed to the support address.
class TfrmBugReport : public QDialog {
    Q_OBJECT
public:
    TfrmBugReport(const QString& supportAddress, QWidget* parent = nullptr);

    void setReport(const QString& text);
    QString report() const;
    QString statusText() const;
    bool copied() const { return fCopied; }

    // A click on the report: the first copies it, later ones leave the clipboard alone.
    void mReportClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_supportAddress;
    QPlainTextEdit* mReport = nullptr;
    QStatusBar* dxStatusBar1 = nullptr;
    QLabel* m_panel = nullptr;
    bool fCopied = false;
};
