#include "i18n/Translator.h"

#include <QFile>
#include <sys/stat.h>

namespace {
Translator* g_translator = nullptr;

// The file's identity and state on disk, or empty when it does not exist.
QByteArray StampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return QByteArray::number(qulonglong(info.st_ino)) + ':' + QByteArray::number(qlonglong(info.st_size)) + ':' +
           QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
}
} // namespace

Translator::Translator(std::function<QString()> settingsFolder, std::function<QString()> language)
    : m_settingsFolder(std::move(settingsFolder)), m_language(std::move(language)) {}

QString Translator::languageFilePath() const {
    const QString language = m_language ? m_language().trimmed() : QString();
    if (language.isEmpty() || language == QLatin1String("English")) return {};
    return m_settingsFolder() + language + QStringLiteral(".clf");
}

const LanguageFile& Translator::current() {
    const QString path = languageFilePath();
    const QByteArray stamp = path.isEmpty() ? QByteArray() : StampOf(path);
    if (path == m_path && stamp == m_stamp) return m_file;
    m_path = path;
    m_stamp = stamp;
    m_file = {};
    if (stamp.isEmpty()) return m_file;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        ++m_reads;
        m_file = LanguageFile::Parse(file.readAll());
        // Changed while it was read: read it again next time.
        if (StampOf(path) != stamp) m_stamp = "changed";
    }
    return m_file;
}

QString Translator::translate(const QString& text) {
    if (text.isEmpty()) return text;
    return current().translate(text);
}

void InstallTranslator(Translator* translator) {
    g_translator = translator;
}

QString TranslateText(const QString& text) {
    return g_translator ? g_translator->translate(text) : text;
}
