/*
 * Filters reported file changes by running cheap refusals first, then matching the file's
 * extension against the packed selection. Both sides of that match are lower-cased, so the
 * comparison ignores case.
 */
#include "capture/ShellChangeFilter.h"

#include "common/Folders.h"
#include "settings/SettingsKeys.h"

#include <QFileInfo>

// Each length counts the dot, as in "5:.jpeg"; a wrong one spoils its own entry and those after
// it.
const char* const DefaultSelectedExtensions =
    ";4:.3ds4:.asm4:.asp5:.aspx4:.bas4:.bmp2:.c4:.cls4:.cpp4:.css4:.dfm4:.doc5:.docx4:.dwf4:.dwg4:.dwt4:.dxf"
    "4:.frm4:.gif4:.htm5:.html4:.ini5:.jpeg4:.jpg3:.js4:.jsp4:.pas4:.php3:.pl4:.png4:.ppt5:.pptx3:.py3:.rb"
    "5:.shtm6:.shtml4:.txt4:.wmf4:.xls5:.xlsx4:.xml";

QStringList ParseExtensionList(const QString& packed) {
    QStringList extensions;
    qsizetype pos = packed.startsWith(';') ? 1 : 0;
    while (pos < packed.size()) {
        const qsizetype colon = packed.indexOf(':', pos);
        bool ok = false;
        const int length = colon < 0 ? 0 : packed.mid(pos, colon - pos).toInt(&ok);
        // In ";4:.txt2:.c" the first colon is at 2, so the entry spans 3 to 6 and reading resumes
        // at 7. Entries read before a bad one are kept.
        if (!ok || length <= 0 || colon + 1 + length > packed.size()) break;
        extensions.append(packed.mid(colon + 1, length).toLower());
        pos = colon + 1 + length;
    }
    return extensions;
}

QString FileExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // "a.tar.gz" gives ".gz", and ".profile" gives its whole name.
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The settings are held by reference and must outlive the filter.
ShellChangeFilter::ShellChangeFilter(const IniObject& settings, QStringList skippedFolders)
    : m_settings(settings), m_skippedFolders(std::move(skippedFolders)) {}

bool ShellChangeFilter::InSkippedFolder(const QString& path) const {
    for (const QString& folder : m_skippedFolders)
        if (path.startsWith(WithSlash(folder))) return true;
    return false;
}

bool ShellChangeFilter::ShouldStore(const QString& path, bool captureActive) const {
    if (!captureActive || !Read(m_settings, Keys::ShellAsSource)) return false;
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir()) return false;
    if (path.toLower().contains(QLatin1String("recycle.bin")) || InSkippedFolder(path)) return false;
    QString list = Read(m_settings, Keys::SelectedExtensions);
    // A malformed list that isn't empty gets no such fallback.
    if (list.isEmpty()) list = QString::fromLatin1(DefaultSelectedExtensions);
    // The exact extension, not a substring of the packed text: ".h" must not pass because ".htm" is
    // selected, and a name without extension never passes.
    const QString extension = FileExtension(path);
    return !extension.isEmpty() && ParseExtensionList(list).contains(extension);
}
