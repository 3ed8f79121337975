#pragma once

#include "settings/IniObject.h"

#include <QString>
#include <limits>

// Every key of the settings file with its section and default, so each reader uses the same default.
// Keys whose default depends on the reader (Email/Name, Application Position/Left and Top,
// CurrentWorkingFolder, WorkingFolders) take it from the caller.
template <typename T> struct SettingKey {
    const char* section;
    const char* name;
    T defaultValue;
};

using BoolKey = SettingKey<bool>;
using StringKey = SettingKey<const char*>;

// An integer key with the range its readers can work with: a value outside it (a damaged or hand-edited
// file) reads as the nearest end, so no reader overflows on it.
struct IntKey {
    const char* section;
    const char* name;
    qint64 defaultValue;
    qint64 min;
    qint64 max;
    qint64 clamp(qint64 v) const { return v < min ? min : (v > max ? max : v); }
};

inline constexpr qint64 MaxKB = qint64(1) << 40; // a petabyte: far past any disk, far from overflowing

inline bool Read(const IniObject& ini, const BoolKey& k) {
    return ini.readBool(k.section, k.name, k.defaultValue);
}
inline qint64 Read(const IniObject& ini, const IntKey& k) {
    return k.clamp(ini.readInteger(k.section, k.name, k.defaultValue));
}
inline QString Read(const IniObject& ini, const StringKey& k) {
    return ini.readString(k.section, k.name, QString::fromUtf8(k.defaultValue));
}
inline void Write(IniObject& ini, const BoolKey& k, bool v) {
    ini.writeBool(k.section, k.name, v);
}
inline void Write(IniObject& ini, const IntKey& k, qint64 v) {
    ini.writeInteger(k.section, k.name, v);
}
inline void Write(IniObject& ini, const StringKey& k, const QString& v) {
    ini.writeString(k.section, k.name, v);
}

namespace Keys {
inline constexpr qint64 MaxItemCount = std::numeric_limits<qint32>::max();
inline constexpr qint64 MaxPixels = 1000000; // window sizes, positions and splitters

inline constexpr const char* General = "General Settings";
inline constexpr const char* Email = "Email";
inline constexpr const char* Position = "Application Position";

// capture
inline constexpr BoolKey BrimoraActive{General, "BrimoraActive", true};
inline constexpr BoolKey ClipboardAsSource{General, "ClipboardAsSource", true};
inline constexpr BoolKey ShellAsSource{General, "ShellAsSource", false};
inline constexpr StringKey SelectedExtensions{General, "SelectedExtensions", ""};
inline constexpr StringKey ExtensionsList{General, "ExtensionsList", ""};
inline constexpr BoolKey CopyText{General, "CopyText", true};
inline constexpr BoolKey CopyURLs{General, "CopyURLs", true};
inline constexpr BoolKey CopyEmails{General, "CopyEmails", true};
inline constexpr BoolKey CopyHTML{General, "CopyHTML", true};
inline constexpr IntKey HTMLStore{General, "HTMLStore", 0, 0, 2};
inline constexpr BoolKey CopyRTF{General, "CopyRTF", true};
inline constexpr BoolKey CopyGraphics{General, "CopyGraphics", true};
inline constexpr BoolKey CopyFiles{General, "CopyFiles", true};
inline constexpr BoolKey CopyFolders{General, "CopyFolders", true};
inline constexpr IntKey FileSize{General, "FileSize", 0, 0, MaxKB};
inline constexpr IntKey FolderSize{General, "FolderSize", 0, 0, MaxKB};
inline constexpr IntKey WarnLimit{General, "WarnLimit", 10, 0, MaxKB / 1024};
inline constexpr BoolKey ZipFolder{General, "ZipFolder", false};
inline constexpr IntKey FileVersionsToKeep{General, "FileVersionsToKeep", 1, 1, 50};
inline constexpr BoolKey PlaySound{General, "PlaySound", false};
inline constexpr StringKey SoundFile{General, "SoundFile", ""};

// repository
inline constexpr IntKey LimitItems{General, "LimitItems", 0, 0, MaxItemCount};
inline constexpr IntKey LimitKB{General, "LimitKB", 0, 0, MaxKB};
inline constexpr IntKey OlderThanDays{General, "OlderThanDays", 0, 0, 1000000};
inline constexpr const char* CurrentWorkingFolder = "CurrentWorkingFolder"; // default: AppFolder + "data/"
inline constexpr const char* WorkingFolders = "WorkingFolders";             // default: the default folder quoted
inline constexpr StringKey Groups{General, "Groups", ""};
inline constexpr BoolKey FixedContent{General, "FixedContent", false};

// window and behaviour
inline constexpr IntKey MainSplitter{General, "Main Splitter", 200, 0, MaxPixels};
inline constexpr IntKey ClippedTextSize{General, "ClippedTextSize", 10, 1, 1000};
inline constexpr StringKey DateFormat{General, "DateFormat", "dd/mm/yyyy"};
inline constexpr StringKey TimeFormat{General, "TimeFormat", "hh:nn"};
inline constexpr IntKey DoubleClickOption{General, "DoubleClickOption", 0, -1, 2};
inline constexpr IntKey GraphicsStore{General, "GraphicsStore", 0, 0, 2};
inline constexpr BoolKey ShowSidebar{General, "ShowSidebar", false};
inline constexpr BoolKey StartMinimize{General, "StartMinimize", false};
inline constexpr BoolKey ConfirmExit{General, "ConfirmExit", false};
inline constexpr BoolKey MinimizeX{General, "MinimizeX", false};
inline constexpr BoolKey CheckVersionStartup{General, "CheckVersionStartup", false};
inline constexpr StringKey Language{General, "Language", "English"};

// hot key and quick lists
inline constexpr StringKey HotKey{General, "HotKey", "++"};
inline constexpr BoolKey LastUsed{General, "LastUsed", true};
inline constexpr BoolKey MostUsed{General, "MostUsed", true};
inline constexpr BoolKey Favorites{General, "Favorites", true};
inline constexpr IntKey LastUsedCount{General, "LastUsedCount", 10, 0, 1000};
inline constexpr IntKey MostUsedCount{General, "MostUsedCount", 10, 0, 1000};

// Facebook
inline constexpr StringKey AccessToken{General, "AccessToken", ""};
inline constexpr StringKey AccessTokenExpiration{General, "AccessTokenExpiration", ""};

// e-mail; the sender's name defaults differ between the composer and the settings dialog
inline constexpr const char* EmailName = "Name";
inline constexpr const char* ComposerSenderDefault = "Sent By Brimora";
inline constexpr StringKey EmailAddress{Email, "Email", ""};
inline constexpr StringKey EmailPass{Email, "Pass", ""};
inline constexpr StringKey EmailServer{Email, "Server", ""};
inline constexpr IntKey EmailPort{Email, "Port", 25, 0, 65535};
inline constexpr BoolKey EmailSSL{Email, "SSL", false};

// window placement; Left and Top default to the centred position
inline constexpr IntKey PosWidth{Position, "Width", 1000, 0, MaxPixels};
inline constexpr IntKey PosHeight{Position, "Height", 700, 0, MaxPixels};
inline constexpr BoolKey PosMaximized{Position, "Maximized", false};
inline constexpr const char* PosLeft = "Left";
inline constexpr const char* PosTop = "Top";
// Left and Top default to the centred position, which the reader works out; their range is fixed.
inline constexpr qint64 MinPosition = -MaxPixels;
inline constexpr qint64 MaxPosition = MaxPixels;
} // namespace Keys

// The sender's name as the e-mail composer reads it, and as the settings dialog shows it.
inline QString ComposerSenderName(const IniObject& ini) {
    return ini.readString(Keys::Email, Keys::EmailName, Keys::ComposerSenderDefault);
}
inline QString DialogSenderName(const IniObject& ini) {
    return ini.readString(Keys::Email, Keys::EmailName, {});
}
