/*
 * Checks which changed files are stored as clips. The selected extensions are kept as one string
 * in the settings, which ParseExtensionList turns into a list; ShellChangeFilter then weighs a
 * path against that list, the skipped folders and the two switches. The cases use real files in a
 * temporary home folder, because a folder with a matching name has to be told from a file. The
 * last test changes the settings under a living filter to show that its answers follow them.
 */
#include "capture/ShellChangeFilter.h"
#include "settings/SettingsKeys.h"
#include "test_file_items_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace filetest;

TEST(ShellChangeFilter, DefaultListHoldsTheFortyOneExtensions) {
    const QStringList extensions = ParseExtensionList(DefaultSelectedExtensions);
    EXPECT_EQ(extensions, (QStringList{".3ds", ".asm", ".asp",  ".aspx", ".bas",  ".bmp", ".c",   ".cls",  ".cpp",
                                       ".css", ".dfm", ".doc",  ".docx", ".dwf",  ".dwg", ".dwt", ".dxf",  ".frm",
                                       ".gif", ".htm", ".html", ".ini",  ".jpeg", ".jpg", ".js",  ".jsp",  ".pas",
                                       ".php", ".pl",  ".png",  ".ppt",  ".pptx", ".py",  ".rb",  ".shtm", ".shtml",
                                       ".txt", ".wmf", ".xls",  ".xlsx", ".xml"}));
    // After the semicolon, each item is its length, a colon and that many characters: 4 takes
    // ".TXT", then 2 takes ".c". Extensions come out in lower case.
    EXPECT_EQ(ParseExtensionList(";4:.TXT2:.c"), (QStringList{".txt", ".c"}));
    // The 9 asks for more than the two characters left. Reading stops there, and the items read
    // before it are kept.
    EXPECT_EQ(ParseExtensionList(";4:.txt9:.c"), (QStringList{".txt"})) << "a length past the end stops";
    EXPECT_EQ(ParseExtensionList(";4:.txtx:.c"), (QStringList{".txt"})) << "a malformed length stops";
    EXPECT_TRUE(ParseExtensionList("").isEmpty());
}

TEST(ShellChangeFilter, StoresOnlyFilesWithASelectedExtensionOutsideSkippedPlaces) {
    QTemporaryDir home;
    const QString h = home.path() + "/";
    const QString data = h + "Brimora/data/";
    const QString trash = h + "Trash/";
    for (const char* name : {"doc.txt", "doc.TXT", "page.htm", "header.h", "Program.cs", "style.css", "Makefile",
                             "archive.tar.gz", "a.folder.txt/inside", ".bashrc"})
        WriteFile(h + name, "x");
    WriteFile(h + "$Recycle.Bin/S-1/note.txt", "x");
    WriteFile(data + "stored.txt", "x");
    WriteFile(trash + "files/old.txt", "x");
    // A folder whose name ends in a selected extension, so the name alone would let it through.
    QDir().mkpath(h + "folder.txt");

    // The extension is what follows the last dot of the file name, compared whole and in any case.
    // "a.folder.txt/inside" has a dot in its folder but none in its name, so it has no extension.
    // "deleted-meanwhile.txt" was not created above and is still stored: the filter turns away
    // folders, but does not ask that the file exists.
    const struct {
        const char* path;
        const char* selected; // "" for the default list
        bool stored;
    } cases[] = {
        {"doc.txt", "", true},
        {"doc.TXT", "", true},
        {"page.htm", "", true},
        {"header.h", "", false},          // ".htm" is selected, ".h" is not
        {"Program.cs", ";4:.css", false}, // ".css" is selected, ".cs" is not
        {"style.css", ";4:.css", true},
        {"doc.txt", ";4:.css", false},
        {"Makefile", "", false},       // no extension
        {"archive.tar.gz", "", false}, // the extension is ".gz"
        {"a.folder.txt/inside", "", false},
        {".bashrc", ";7:.bashrc", true},
        {"folder.txt", "", false}, // folders are never stored
        {"deleted-meanwhile.txt", "", true},
        {"$Recycle.Bin/S-1/note.txt", "", false},
        {"Brimora/data/stored.txt", "", false},
        {"Trash/files/old.txt", "", false},
        {"", "", false},
        {"   ", "", false},
    };
    for (const auto& c : cases) {
        IniObject ini;
        Write(ini, Keys::ShellAsSource, true);
        Write(ini, Keys::SelectedExtensions, QString::fromLatin1(c.selected));
        const ShellChangeFilter filter(ini, {data, trash});
        // A blank path is passed on as it is. Joined to the home folder, the empty one would name
        // that folder and be refused for the wrong reason.
        const QString path = QString::fromLatin1(c.path).trimmed().isEmpty() ? QString::fromLatin1(c.path) : h + c.path;
        EXPECT_EQ(filter.ShouldStore(path, true), c.stored) << c.path << " with " << c.selected;
    }
}

TEST(ShellChangeFilter, CaptureSwitchAndShellAsSourceAreReadAtEachCall) {
    QTemporaryDir home;
    WriteFile(home.filePath("doc.txt"), "x");
    IniObject ini;
    // Built once, before any setting is written. The answers below change with ini, so the filter
    // looks at this object and not at a copy of its values.
    ShellChangeFilter filter(ini, {});
    EXPECT_FALSE(filter.ShouldStore(home.filePath("doc.txt"), true)) << "ShellAsSource is off by default";
    Write(ini, Keys::ShellAsSource, true);
    EXPECT_TRUE(filter.ShouldStore(home.filePath("doc.txt"), true));
    // The second argument is the capture switch, and it overrules settings that would store the
    // file.
    EXPECT_FALSE(filter.ShouldStore(home.filePath("doc.txt"), false)) << "capture switched off";
    Write(ini, Keys::SelectedExtensions, QStringLiteral(";4:.doc"));
    EXPECT_FALSE(filter.ShouldStore(home.filePath("doc.txt"), true)) << "the new selection applies at once";
}
