/*
 * Compares the server's build number with this program's and, when an update is wanted, fetches
 * the new program and starts the updater. CheckVersion decides whether there is anything to do;
 * downloadAndHandOver then downloads, checks size and signature, commits the file, copies it to
 * the updater's path and starts that copy. The order matters: the signature is checked on the
 * temporary file, so an update goes on to its commit and start only after a match. Each way out
 * has an Outcome, with a detail text where there is more to tell.
 */
#include "online/VersionCheck.h"

#include "common/AppFolders.h"
#include "common/SafeWrite.h"
#include "i18n/Translator.h"
#include "online/PublishedVersion.h"
#include "online/ReleaseSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

namespace {

constexpr qint64 MaxVersionText = 4096;
constexpr qint64 MaxSignature = 4096;

bool Cancelled(const std::atomic_bool* cancel) {
    return cancel && cancel->load();
}

VersionCheck::Result Make(VersionCheck::Outcome outcome, int published, const QString& detail = {}) {
    return {outcome, published, detail};
}

} // namespace

VersionCheck::VersionCheck(Setup setup) : m_setup(std::move(setup)) {
    // Made absolute and cleaned because CanReplaceItself compares this folder as text.
    m_folder = WithSlash(QDir::cleanPath(QFileInfo(m_setup.programPath).absolutePath()));
    // A setup may bring its own start function. The default starts the updater detached, so that
    // it lives on when this process ends.
    if (!m_setup.start)
        m_setup.start = [](const QString& program, const QString& folder) {
            return QProcess::startDetached(program, {}, folder);
        };
}

QString VersionCheck::ServerProgramPath() {
    // The pointer size of this build selects the folder: 8 bytes give "64/brimora", otherwise
    // "32/brimora".
    return QStringLiteral("%1/brimora").arg(sizeof(void*) == 8 ? 64 : 32);
}

QString VersionCheck::serverFile(const QString& name) const {
    QString base = m_setup.serverUrl.trimmed();
    // An address ending in "updates" and one ending in "updates/" both lead to
    // "updates/version.txt".
    if (!base.endsWith(u'/')) base += u'/';
    return base + name;
}

bool VersionCheck::CanReplaceItself() const {
    // The rule that decides where the data lives: a copy in a writable folder of its own is portable.
    return ResolveAppFolder(QDir::cleanPath(m_folder)) == m_folder;
}

VersionCheck::Result VersionCheck::CheckVersion(bool checkOnly, const std::atomic_bool* cancel) const {
    if (m_setup.serverUrl.trimmed().isEmpty())
        return Make(Outcome::CannotReach, -1,
                    Tr("No product server is configured (ProductServerUrl in brimora.conf)."));
    // A copy, so that the cancel flag and the size limit set here do not change the setup's
    // options.
    HttpOptions options = m_setup.http;
    options.cancel = cancel;
    options.maxBytes = MaxVersionText;
    QByteArray text;
    const HttpResult answer = HttpGet::FetchBytes(serverFile(QStringLiteral("version.txt")), &text, options);
    if (answer.cancelled) return Make(Outcome::Cancelled, -1);
    if (!answer.ok) return Make(Outcome::CannotReach, -1, answer.error);

    const int published = PublishedBuildNumber(text);
    // The published number must be greater, not just different: for build 120, both 120 and 119
    // end here.
    if (!IsNewerBuild(published)) return Make(Outcome::UpToDate, published);
    // Asked before CanReplaceItself, so a mere check reports Newer even for a copy that cannot
    // replace itself. When an update is wanted, such a copy leaves on the next line without
    // downloading anything.
    if (checkOnly) return Make(Outcome::Newer, published);
    if (!CanReplaceItself()) return Make(Outcome::PackageManaged, published);
    return downloadAndHandOver(published, cancel);
}

VersionCheck::Result VersionCheck::downloadAndHandOver(int published, const std::atomic_bool* cancel) const {
    QString error;
    // Without a key nothing could be verified: nothing is downloaded.
    if (!ReleaseSignature::IsUsableKey(m_setup.publicKey, &error)) return Make(Outcome::NotVerified, published, error);

    HttpOptions options = m_setup.http;
    options.cancel = cancel;
    SafeWriteStream download(newVersionPath());
    if (!download.open(&error)) return Make(Outcome::Failed, published, error);
    // The program is passed to the stream block by block instead of being gathered in memory. A
    // false from write makes the request fail, which is sorted out below.
    const HttpResult got = HttpGet::Fetch(
        serverFile(ServerProgramPath()),
        [&download](const char* data, qint64 size) { return download.write(data, size); }, options);
    if (got.cancelled) return Make(Outcome::Cancelled, published);
    if (!got.ok) {
        // A refused write is the disk's fault, told by the commit; anything else is the download's.
        if (download.writeFailed() && !download.commit(&error)) return Make(Outcome::Failed, published, error);
        return Make(Outcome::DownloadFailed, published, got.error);
    }
    // A short page sent with a success status would count as a completed download, so the size is
    // checked before the signature is requested.
    const qint64 size = QFileInfo(download.temporaryPath()).size();
    if (size < SmallestProgram)
        return Make(Outcome::DownloadFailed, published,
                    Tr("The server's answer (%1 bytes) is too small to be the program.").arg(size));

    QByteArray signature;
    // The same options serve the second request, now with a limit: a signature has 64 bytes, so
    // 4096 leaves ample room and a larger answer ends the request.
    options.maxBytes = MaxSignature;
    const QString signatureUrl = serverFile(ServerProgramPath() + QStringLiteral(".sig"));
    const HttpResult signed_ = HttpGet::FetchBytes(signatureUrl, &signature, options);
    if (signed_.cancelled) return Make(Outcome::Cancelled, published);
    // When the signature could not be fetched, the comma expression stores the reason in error and
    // yields false, so that case is handled like a signature that does not match.
    const bool verified =
        signed_.ok ? ReleaseSignature::VerifyFile(download.temporaryPath(), signature, m_setup.publicKey, &error)
                   : (error = Tr("The download has no signature (%1).").arg(signed_.error), false);
    if (!verified) {
        download.abandon();
        QFile::remove(newVersionPath()); // no earlier download stays either
        return Make(Outcome::NotVerified, published, error);
    }

    // The new program gets the mode bits of the one it replaces.
    struct stat programStat {};
    // If the program's file cannot be queried, 0700 lets the owner, and nobody else, read, write
    // and run the new one.
    const unsigned mode = ::stat(QFile::encodeName(m_setup.programPath).constData(), &programStat) == 0
                              ? unsigned(programStat.st_mode & 07777)
                              : 0700u;
    download.setMode(mode);
    if (!download.commit(&error)) return Make(Outcome::Failed, published, error);
    // The updater is the new program under another name, so it needs the mode bits to be runnable
    // too. It is a copy because NewVersion must remain for the updater to move into place.
    if (!copyWithMode(newVersionPath(), updaterPath(), mode, &error)) return Make(Outcome::Failed, published, error);
    // The last point at which a cancel counts: the committed files stay, but the updater is not
    // started.
    if (Cancelled(cancel)) return Make(Outcome::Cancelled, published);
    if (!m_setup.start(updaterPath(), m_folder))
        return Make(Outcome::Failed, published, Tr("Cannot start %1.").arg(updaterPath()));
    return Make(Outcome::UpdaterStarted, published);
}

// Copies in blocks of 1 MiB, so the memory needed does not grow with the file.
bool VersionCheck::copyWithMode(const QString& from, const QString& to, unsigned mode, QString* error) const {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = Tr("Cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    SafeWriteStream out(to);
    if (!out.open(error)) return false;
    out.setMode(mode);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // read gives a negative number on an error and 0 at the end. Only the end leads to the
        // commit, so a partly read file is not committed.
        if (n < 0) {
            *error = Tr("Cannot read %1: %2").arg(from, in.errorString());
            return false;
        }
        if (n == 0) break;
        out.write(buffer.constData(), n);
    }
    return out.commit(error);
}
