#pragma once

#include "sharing/ShareSession.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class Clock;
class IniObject;
struct Folders;
struct ItemRecord;

// "Share on Facebook" in the program: the share's token lives in the settings, its requests run on a worker
// thread, the sign-in is shown in the preview (signInRequested) and its pages report back through
// DocumentComplete. One share at a time; focusing another item abandons it.
class FacebookShareCommand : public QObject, public ShareHost {
    Q_OBJECT
public:
    // saveSettings writes the settings file and says whether it could.
    FacebookShareCommand(IniObject& settings, std::function<bool()> saveSettings, FacebookEndpoints endpoints,
                         HttpOptions http, const Clock& clock, QObject* parent = nullptr);
    ~FacebookShareCommand() override;

    void Share(const ShareItem& item) { m_session.Share(item); }
    // "Share on Facebook" for an item: its text, or its picture file (a zipped copy is extracted first). Says
    // in the status bar why not when the installation has no application id or the picture cannot be had.
    void ShareRecord(const ItemRecord& item, const Folders& folders);
    // The certificates (PEM) in a file, or nothing when there is no file.
    static QByteArray ReadCertificates(const QString& path);
    void DocumentComplete(const QString& url) { m_session.DocumentComplete(url); }
    void Abandon() { m_session.Abandon(); }
    bool waitingForSignIn() const { return m_session.waitingForSignIn(); }
    bool busy() const { return m_session.active(); }

    // ShareHost
    QString StoredToken() override;
    bool StoreToken(const QString& token, const QDate& expiration) override;
    void OpenSignIn(const QString& url) override { emit signInRequested(url); }
    void ShowStatus(const QString& text) override { emit statusMessage(text); }
    void ShowItemAgain() override { emit showItemRequested(); }
    void Run(Request request, std::function<void(const FacebookClient::Result&)> done) override;

signals:
    void signInRequested(const QString& url);
    void statusMessage(const QString& text);
    void showItemRequested();

private:
    IniObject& m_settings;
    std::function<bool()> m_saveSettings;
    bool m_hasAppId;
    std::atomic_bool m_cancel{false}; // set when the program closes: a request under way ends at once
    ShareSession m_session;
    std::vector<std::unique_ptr<QThread>> m_running;
};
