/*
 * Classifies text and file extensions by plain string tests, without regular expressions or file
 * access. The extension tests share one list lookup, and the address test checks its two halves
 * with the same character test.
 */
#include "capture/Classify.h"

#include <initializer_list>

namespace {

bool IsInList(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* entry : list) {
        if (extension == QLatin1String(entry)) return true;
    }
    return false;
}

bool IsMailChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.' ||
           u == u'_';
}

} // namespace

bool IsUrl(const QString& text) {
    for (const char* prefix : {"ftp://", "https://", "http://", "www."}) {
        if (text.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

bool IsEmailAddress(const QString& text) {
    QString address = text;
    // "Name <address>" is reduced to the address.
    if (address.endsWith(u'>')) {
        address.chop(1);
        const qsizetype open = address.indexOf(u'<');
        if (open >= 0) address.remove(0, open + 1);
    }
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    // Five characters is the length of "a.com"; "a.co" is refused.
    if (local.isEmpty() || domain.size() < 5) return false;
    // At least two characters must follow the first dot: "abc.d" leaves 5 - 3 - 1 = 1 and is
    // refused.
    const qsizetype dot = domain.indexOf(u'.');
    if (dot < 0 || domain.size() - dot - 1 < 2) return false;
    return IsMailChars(local) && IsMailChars(domain);
}

bool IsMailChars(const QString& text) {
    for (QChar c : text) {
        if (!IsMailChar(c)) return false;
    }
    return true;
}

bool IsImageFile(const QString& extension) {
    return IsInList(extension, {".jpg", ".bmp", ".gif", ".jpeg", ".png", ".ico", ".wmf", ".emf"});
}

bool IsMediaFile(const QString& extension) {
    return IsInList(extension,
                    {".avi", ".wmv", ".wm", ".mp3", ".asx", ".mpg", ".mpeg", ".swf", ".mp4", ".wav", ".flv"});
}

bool IsOfficeFile(const QString& extension) {
    return IsInList(extension.toLower(), {".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pptx"});
}
