#include "sharing/FacebookShareCommand.h"

#include "browse/DisplayFormat.h"
#include "i18n/Translator.h"
#include "settings/SettingsKeys.h"
#include "sharing/ShareRules.h"

#include <QFile>

namespace {
HttpOptions Cancelled(HttpOptions http, const std::atomic_bool* cancel) {
    http.cancel = cancel;
    return http;
}
} // namespace

FacebookShareCommand::FacebookShareCommand(IniObject& settings, std::function<bool()> saveSettings,
                                           FacebookEndpoints endpoints, HttpOptions http, const Clock& clock,
                                           QObject* parent)
    : QObject(parent), m_settings(settings), m_saveSettings(std::move(saveSettings)),
      m_hasAppId(!endpoints.appId.isEmpty()),
      m_session(*this, FacebookClient(std::move(endpoints), Cancelled(std::move(http), &m_cancel)), clock) {}

FacebookShareCommand::~FacebookShareCommand() {
    // A request still under way ends at once; its answer is for nobody.
    m_session.Abandon();
    m_cancel = true;
    for (auto& thread : m_running)
        thread->wait();
}

void FacebookShareCommand::ShareRecord(const ItemRecord& item, const Folders& folders) {
    if (!CanShareOnFacebook(item)) return;
    if (!m_hasAppId) {
        emit statusMessage(Tr("Sharing needs the application id of this installation (FacebookAppId in "
                              "brimora.conf)."));
        return;
    }
    QString error;
    if (const std::optional<ShareItem> share = ShareItemFor(item, folders, Read(m_settings, Keys::ZipFolder), &error))
        Share(*share);
    else
        emit statusMessage(error);
}

QByteArray FacebookShareCommand::ReadCertificates(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString FacebookShareCommand::StoredToken() {
    return Read(m_settings, Keys::AccessToken);
}

bool FacebookShareCommand::StoreToken(const QString& token, const QDate& expiration) {
    Write(m_settings, Keys::AccessToken, token);
    if (!token.isEmpty())
        Write(m_settings, Keys::AccessTokenExpiration,
              FormatDateTimeText(Read(m_settings, Keys::DateFormat), QDateTime(expiration, QTime())));
    return m_saveSettings();
}

void FacebookShareCommand::Run(Request request, std::function<void(const FacebookClient::Result&)> done) {
    auto result = std::make_shared<FacebookClient::Result>();
    std::unique_ptr<QThread> thread(QThread::create([request = std::move(request), result] { *result = request(); }));
    QThread* running = thread.get();
    connect(running, &QThread::finished, this, [this, running, result, done = std::move(done)] {
        for (auto it = m_running.begin(); it != m_running.end(); ++it)
            if (it->get() == running) {
                it->release()->deleteLater();
                m_running.erase(it);
                break;
            }
        done(*result);
    });
    m_running.push_back(std::move(thread));
    running->start();
}
