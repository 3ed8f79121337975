/*
 * Turns a caption into something to open by trying text file, web address, mail address and plain
 * path in that order.
 */
#include "reminders/OpenTarget.h"

#include "capture/Classify.h"

QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.tar.gz" gives ".gz" and "name." gives ".".
    return dot < 0 ? QString() : name.mid(dot);
}

OpenTarget ChooseOpenTarget(const QString& caption, const QString& workingFolder,
                            const std::function<bool(const QString& path)>& isTextFile,
                            const std::function<bool(const QString& extension)>& hasOpenCommand) {
    // Joined as they are, so workingFolder has to end with its separator.
    const QString path = workingFolder + caption;
    if (isTextFile(path) && !hasOpenCommand(ExtensionOf(caption))) return {OpenTarget::Kind::TextEditor, path};
    if (IsUrl(caption.toLower())) return {OpenTarget::Kind::Url, caption};
    if (IsEmailAddress(caption)) return {OpenTarget::Kind::Mail, QStringLiteral("mailto:") + caption};
    return {OpenTarget::Kind::Path, path};
}
