/*
 * Translates texts through a table that the home thread, the one that built the Translator,
 * reloads when the language or its file changes. Other threads never touch the disk here: they use
 * the table last published in m_shared, so they see a new language only after the home thread has
 * called translate() or refresh().
 */
#include "i18n/Translator.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <sys/stat.h>

namespace {
std::atomic<Translator*> g_translator{nullptr};

// The file's identity and state on disk, or empty when it does not exist.
QByteArray StampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // The inode changes when a file is replaced by a rename, and the change time moves even if the
    // modification time was set back, so an edit of equal size still shows.
    return QByteArray::number(qulonglong(info.st_ino)) + ':' + QByteArray::number(qlonglong(info.st_size)) + ':' +
           QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
}
} // namespace

Translator::Translator(std::function<QString()> settingsFolder, std::function<QString()> language)
    : m_settingsFolder(std::move(settingsFolder)), m_language(std::move(language)), m_home(QThread::currentThread()),
      m_file(std::make_shared<const LanguageFile>()), m_shared(m_file) {}

QString Translator::languageFilePath() const {
    const QString language = m_language ? m_language().trimmed() : QString();
    if (language.isEmpty() || language == QLatin1String("English")) return {};
    // The folder text is joined as it is, so it must end with a separator.
    return m_settingsFolder() + language + QStringLiteral(".clf");
}

// Runs on the home thread only: m_path, m_stamp and m_file are used without a lock.
std::shared_ptr<const LanguageFile> Translator::current() {
    const QString path = languageFilePath();
    const QByteArray stamp = path.isEmpty() ? QByteArray() : StampOf(path);
    if (path == m_path && stamp == m_stamp) return m_file;
    // Stored even when the file is missing or cannot be opened, so it is not tried again for every
    // text; the empty table then leaves texts in English.
    m_path = path;
    m_stamp = stamp;
    LanguageFile parsed;
    QFile file(path);
    if (!stamp.isEmpty() && file.open(QIODevice::ReadOnly)) {
        ++m_reads;
        parsed = LanguageFile::Parse(file.readAll());
        // Changed while it was read: read it again next time.
        if (StampOf(path) != stamp) m_stamp = "changed";
    }
    // A table once handed out never changes: a worker still translating with the last one keeps it whole.
    m_file = std::make_shared<const LanguageFile>(std::move(parsed));
    QMutexLocker lock(&m_sharedLock);
    m_shared = m_file;
    return m_file;
}

void Translator::refresh() {
    if (QThread::currentThread() == m_home) current();
}

QString Translator::translate(const QString& text) {
    if (text.isEmpty()) return text;
    if (QThread::currentThread() == m_home) return current()->translate(text);
    std::shared_ptr<const LanguageFile> shared;
    {
        QMutexLocker lock(&m_sharedLock);
        // The copied pointer keeps the table alive, so the lookup needs no lock.
        shared = m_shared;
    }
    return shared->translate(text);
}

void InstallTranslator(Translator* translator) {
    g_translator = translator;
}

QString TranslateText(const QString& text) {
    Translator* translator = g_translator;
    return translator ? translator->translate(text) : text;
}
