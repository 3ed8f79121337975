#pragma once

#include "sharing/SmtpSession.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class IniObject;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The e-mail composer that takes the preview's place for an e-mail address item: From (the sender of the
// e-mail settings), To (the item's address), Subject, one attachment and the message, sent over SMTP off the
// window's thread. Without complete e-mail settings "Send" is disabled and a link opens the settings.
class TfrmEmail : public QWidget {
    Q_OBJECT
public:
    // CreateEmail: aEmail goes into the To box; aEnabled is whether the e-mail settings are complete.
    TfrmEmail(const QString& aEmail, bool aEnabled, IniObject& settings, QWidget* parent = nullptr);
    ~TfrmEmail() override;

    // Whether the settings name a sender and a server (the enabling of a new composer).
    static bool SettingsComplete(const IniObject& settings);

    // The sender line from the settings; "Send" enabled when enabled and secure connections are there.
    void UpdateSender(bool enabled);
    bool isSending() const { return m_sending; }

    void btnSendClick();
    void beAttachmentClick();
    void lblNoEmailClick();

    // What opens other windows and where the password comes from, replaceable by the main window and tests.
    std::function<QString()> chooseAttachment;     // the file chooser; empty when cancelled
    std::function<void(const QString&)> showError; // the server's refusal, in a message box
    std::function<void()> openEmailSettings;       // the settings dialog on its e-mail page
    std::function<QString()> readPassword;         // Email/Pass
    // Why the password is missing when it must be typed again (its keyring is gone); empty otherwise.
    std::function<QString()> missingPassword;
    SmtpOptions smtpOptions;
    // Where the result of a send goes when the composer was closed before it ended (the status bar).
    std::function<void(const QString&)> resultAfterClose;

    // What the user is told of a send's result.
    static QString ResultText(const SmtpResult& result);

signals:
    // A message for the status bar.
    void statusMessage(const QString& text);
    // A send ended (sent or not): the window may look at its result.
    void sendFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void sendDone(const SmtpResult& result);
    // Set when the program closes: a session still running ends.
    static std::shared_ptr<std::atomic_bool> QuitFlag();

    IniObject& m_settings;
    QLineEdit *txtFrom = nullptr, *txtTo = nullptr, *txtSubject = nullptr, *beAttachment = nullptr;
    QToolButton* beAttachmentButton = nullptr;
    QPlainTextEdit* mMessage = nullptr;
    QPushButton* btnSend = nullptr;
    QLabel* lblNoEmail = nullptr;
    bool m_sendAllowed = false;
    bool m_sending = false;
};
