#include "common/WindowPlacement.h"
#include "settings/Cipher.h"
#include "settings/InstallConfig.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Returns an empty array when the file can't be opened, so a missing file fails the caller's
// comparison instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

TEST(SettingsFile, ExactByteLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BrimoraSettings.stm");
    ASSERT_TRUE(WriteSettingsFile({"[General Settings]", "HotKey=CTRL+ALT+V"}, path));
    const QByteArray plain = DecryptBytes(ReadAll(path));
    // The layout is built by hand rather than with EncodeSettingsText, so an error in the encoder
    // can't hide in the expected value: FF FE as byte order mark, then two bytes per character,
    // low byte first. "[" becomes 5B 00.
    QByteArray expected("\xFF\xFE", 2);
    for (char c : QByteArray("[General Settings]\r\nHotKey=CTRL+ALT+V\r\n")) {
        expected.append(c);
        expected.append('\0');
    }
    EXPECT_EQ(plain, expected);
    // The cipher adds no header and no padding: the encrypted file is as long as its plain text.
    EXPECT_EQ(QFileInfo(path).size(), expected.size());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(SettingsFile, RoundTripKeepsOrderAndNonAsciiText) {
    QTemporaryDir dir;
    IniObject ini;
    ini.writeString("Email", "Name", QString::fromUtf8("Zoë Ωmega"));
    ini.writeInteger("General Settings", "LimitItems", 250);
    ini.writeBool("General Settings", "CopyText", false);
    ASSERT_TRUE(SaveSettings(dir.path() + "/", ini));
    IniObject back;
    const auto result = LoadSettings(dir.filePath("BrimoraSettings.stm"), back);
    EXPECT_TRUE(result.error.isEmpty());
    // Comparing whole line lists covers the order of sections and keys, which lookups by name
    // would not notice.
    EXPECT_EQ(back.lines(), ini.lines());
    // Section and key are found in any case; the file says "Email" and "Name".
    EXPECT_EQ(back.readString("email", "NAME", {}), QString::fromUtf8("Zoë Ωmega"));
    EXPECT_EQ(Read(back, Keys::LimitItems), 250);
    EXPECT_FALSE(Read(back, Keys::CopyText));
}

TEST(IniObject, ReadsIntegersAndBooleansWithTheirRules) {
    IniObject ini;
    // One line for each rule: text that is no number, an integer other than 0 and 1, a plain 0,
    // and a number with blanks around it.
    ini.setLines({"[General Settings]", "LimitItems=abc", "CopyText=2", "CopyURLs=0", "LimitKB= 12 "});
    EXPECT_EQ(Read(ini, Keys::LimitItems), 0) << "not a number reads the default";
    EXPECT_TRUE(Read(ini, Keys::CopyText)) << "any integer but 0 is true";
    EXPECT_FALSE(Read(ini, Keys::CopyURLs));
    EXPECT_EQ(Read(ini, Keys::LimitKB), 12);
    // Written in another case on purpose: the existing line must be changed in place, not joined
    // by a second one that differs in case alone.
    ini.writeInteger("GENERAL SETTINGS", "limititems", 5);
    EXPECT_EQ(ini.lines().at(1), "LimitItems=5") << "an existing key keeps its place and spelling";
}

// Lines that are not "key=value" (a comment, a key of only blanks) are written back as they were read: a
// line that lost its "=" would be read as another key at the next start.
TEST(IniObject, LinesWithoutAKeyAreKeptAsWritten) {
    const QStringList lines = {"[Main]",           "=blank key", " \t=blanks for a key", "; a comment=1", "Width=800",
                               "\n=b\x01\n\n=c=d", "[Other]",    "no equals sign"};
    IniObject ini;
    ini.setLines(lines);
    EXPECT_EQ(ini.lines(), lines);
    // A second pass through setLines and lines must change nothing, or the file would drift a
    // little with each start and save.
    IniObject again;
    again.setLines(ini.lines());
    EXPECT_EQ(again.lines(), lines);
    EXPECT_EQ(again.readInteger("Main", "Width", 0), 800);
    // The lines that begin with "=" are kept as text but do not count as keys, not even under an
    // empty name.
    EXPECT_FALSE(again.hasKey("Main", ""));
    // This "=b" sits inside one list entry that itself holds line breaks. The entry is not split
    // up, so no key comes out of it.
    EXPECT_FALSE(again.hasKey("Main", "b\x01"));
}

TEST(SettingsKeys, OnlyWindowPlacementGivesDefaultsEverywhere) {
    IniObject ini;
    // The section holds window placement and nothing else, so the keys outside it show their
    // defaults while PosWidth shows the stored 800.
    ini.setLines({"[Application Position]", "Left=10", "Top=20", "Width=800", "Height=600", "Maximized=0"});
    EXPECT_TRUE(Read(ini, Keys::CopyText));
    EXPECT_EQ(Read(ini, Keys::LimitItems), 0);
    EXPECT_EQ(Read(ini, Keys::HotKey), "++");
    EXPECT_EQ(Read(ini, Keys::WarnLimit), 10);
    EXPECT_EQ(Read(ini, Keys::DateFormat), "dd/mm/yyyy");
    EXPECT_EQ(Read(ini, Keys::EmailPort), 25);
    EXPECT_EQ(Read(ini, Keys::MainSplitter), 200);
    EXPECT_EQ(Read(ini, Keys::PosWidth), 800);
}

TEST(SettingsKeys, SenderNameDefaultDiffersBetweenComposerAndDialog) {
    IniObject ini;
    // The same absent key has two defaults: the composer needs a name to send with, the dialog
    // shows the field empty. Once a name is stored, both give it.
    EXPECT_EQ(ComposerSenderName(ini), "Sent By Brimora");
    EXPECT_EQ(DialogSenderName(ini), "");
    ini.writeString("Email", "Name", "Ann");
    EXPECT_EQ(ComposerSenderName(ini), "Ann");
    EXPECT_EQ(DialogSenderName(ini), "Ann");
}

TEST(SettingsFile, BrokenFilesReadAsDefaultsAndAreKeptAside) {
    const QByteArray good = EncryptBytes(EncodeSettingsText({"[General Settings]", "LimitItems=7"}));
    // The 4 bytes cut from "truncated" are the closing CR LF, two UTF-16 units. Its size stays
    // even, so a check for odd sizes alone would let it pass. "not UTF-16" is encrypted properly
    // but has neither byte order mark nor two-byte characters, so it fails after decryption.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() - 4)},
        {"odd-sized", good.left(good.size() - 1)},
        {"not UTF-16", EncryptBytes("[General Settings]\r\nLimitItems=7\r\n")},
        {"random bytes", QByteArray::fromHex("8f1d22a0c3e4b5f60718293a4b5c6d7e8f90a1b2")},
        {"one byte", QByteArray("x")},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so a file kept aside by one case can't get in the way of
        // the next.
        QTemporaryDir dir;
        const QString path = dir.filePath("BrimoraSettings.stm");
        WriteRaw(path, c.bytes);
        IniObject ini;
        const SettingsReadResult r = LoadSettings(path, ini);
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_EQ(Read(ini, Keys::LimitItems), 0) << c.name;
        EXPECT_FALSE(QFile::exists(path)) << c.name << ": the broken file is not left to be overwritten";
        // The user's bytes survive under keptAsidePath, and a later save to the original path
        // can't destroy them.
        EXPECT_EQ(ReadAll(r.keptAsidePath), c.bytes) << c.name << ": kept aside unchanged";
    }
}

TEST(SettingsFile, MissingFileIsEmptyWithoutError) {
    QTemporaryDir dir;
    IniObject ini;
    const auto r = LoadSettings(dir.filePath("none.stm"), ini);
    // A first start is told apart from a damaged file by this: nothing existed and nothing is
    // reported.
    EXPECT_FALSE(r.existed);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(ini.lines().isEmpty());
}

TEST(SettingsFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BrimoraSettings.stm");
    ASSERT_TRUE(WriteSettingsFile({"[General Settings]", "LimitItems=3"}, path));
    const QByteArray before = ReadAll(path);
    // Without write permission on the folder, no new file can be created in it and none renamed
    // there, although the settings file itself is still writable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    const bool written = WriteSettingsFile({"[General Settings]", "LimitItems=4"}, path, &error);
    // Given back before any check, so the temporary folder can be removed even when a check fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (getuid() != 0) { // root writes anyway
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
    }
    // Tests the outcome rather than the user, as the old content has to survive whenever the write
    // reports failure.
    if (!written) {
        EXPECT_EQ(ReadAll(path), before);
    }
}

TEST(InstallConfig, ReadsBesideTheExecutableFirst) {
    QTemporaryDir dir;
    WriteRaw(dir.filePath("brimora.conf"), "[Installation]\nProductServerUrl=http://127.0.0.1:8080/\n"
                                           "SupportAddress=help@example.org\n");
    // The second path does not exist, so both values must come from the file in the executable's
    // folder.
    const auto config = InstallConfig::Load(dir.path() + "/", dir.filePath("missing.conf"));
    EXPECT_EQ(config.ProductServerUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(config.SupportAddress, "help@example.org");
    EXPECT_TRUE(config.FacebookAppSecret.isEmpty());
}

TEST(IniObject, ALineBreakInAValueNeverStartsAnotherLine) {
    // A run of breaks of any kind becomes one blank, and breaks at either end are dropped: in
    // "b\rc\r\n\r\nd" the four characters before "d" give a single blank. The paragraph separator
    // U+2029 counts as a break as well.
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {"Work\r\n", "Work"},
        {"Work\r\nLimitItems=1", "Work LimitItems=1"},
        {"a\nb\rc\r\n\r\nd", "a b c d"},
        {"\r\nleading", "leading"},
        {QString("para") + QChar(0x2029) + "graph", "para graph"},
    };
    for (const auto& c : cases) {
        IniObject ini;
        ini.writeString(Keys::General, "Groups", c.typed);
        ini.writeString(Keys::General, "Language", "English");
        EXPECT_EQ(ini.readString(Keys::General, "Groups", {}), c.stored);
        IniObject reread; // through the file's text: no key was added, none changed
        QStringList decoded;
        // Going through the encoded text is what would reveal a break left in the value, as the
        // rest of it would come back as a line of its own.
        ASSERT_TRUE(DecodeSettingsText(EncodeSettingsText(ini.lines()), &decoded));
        reread.setLines(decoded);
        EXPECT_EQ(Read(reread, Keys::LimitItems), 0);
        EXPECT_EQ(reread.readString(Keys::General, "Groups", {}), c.stored);
        // The section header, Groups and Language. A fourth line would mean that a value had
        // spilled over.
        EXPECT_EQ(reread.lines().size(), 3) << c.stored.toStdString();
    }
}

TEST(IniObject, ALineWithABlankKeyKeepsItsEqualsSign) {
    IniObject ini;
    const QStringList lines = {"[General Settings]", "=value without key", "  =indented", "Key=1", "; note = x"};
    ini.setLines(lines);
    EXPECT_EQ(ini.lines(), lines);
    // The line "=value without key" is still there, yet asking for the empty key gives the
    // caller's default, not its text.
    EXPECT_EQ(ini.readString(Keys::General, "", "default"), "default");
}

TEST(SettingsKeys, IntegersOutsideTheirRangeReadAsTheNearestEnd) {
    IniObject ini;
    // The long values are the two ends of a signed 64-bit integer. They parse as numbers, so it is
    // the range of each key that has to catch them.
    ini.setLines({"[General Settings]", "WarnLimit=9223372036854775807", "Main Splitter=-40", "LimitKB=-3",
                  "FileVersionsToKeep=0", "HTMLStore=7", "[Application Position]", "Width=-9223372036854775808",
                  "Height=9223372036854775807", "Left=-9223372036854775808", "Top=99999999999"});
    EXPECT_EQ(Read(ini, Keys::WarnLimit), MaxKB / 1024);
    // WarnLimit is multiplied by 1024 where it is used. Its upper end is MaxKB / 1024, so the
    // product stays within MaxKB.
    EXPECT_GT(Read(ini, Keys::WarnLimit) * 1024, 0) << "the warning size in KB does not overflow";
    EXPECT_EQ(Read(ini, Keys::MainSplitter), 0);
    EXPECT_EQ(Read(ini, Keys::LimitKB), 0);
    EXPECT_EQ(Read(ini, Keys::FileVersionsToKeep), 1);
    EXPECT_EQ(Read(ini, Keys::HTMLStore), 2);
    const WindowPlacement p = ComputeWindowPlacement(ini, QSize(1920, 1080));
    // Both sizes are out of range here, one far below and one far above, and the placement falls
    // back to 1000 x 700.
    EXPECT_EQ(p.geometry.size(), QSize(1000, 700)) << "an impossible size gives the designed one";
    EXPECT_GE(p.geometry.left(), 0);
    EXPECT_LE(p.geometry.top(), Keys::MaxPosition);
}

// A NUL or another control character typed or pasted into a field is dropped where the value is set, so the
// file never holds one; a tab is an ordinary character of a value.
TEST(IniObject, ControlCharactersNeverReachTheFile) {
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {QString("Ann") + QChar(0) + "Lee", "AnnLee"},
        {"bell\x07", "bell"},
        {"esc\x1b[1m", "esc[1m"},
        {"del\x7f", "del"},
        {QString("csi") + QChar(0x9b) + "1", "csi1"},
        {"tab\there", "tab\there"},
        {"\x01\r\nleading", "leading"},
        {QString("next") + QChar(0x85) + "line", "next line"},
        {QString::fromUtf8("Zoë Ωmega"), QString::fromUtf8("Zoë Ωmega")},
    };
    for (const auto& c : cases) {
        IniObject ini;
        ini.writeString(Keys::Email, "Name", c.typed);
        ini.writeInteger(Keys::General, "LimitItems", 7);
        EXPECT_EQ(ini.readString(Keys::Email, "Name", {}), c.stored);
        QStringList decoded;
        ASSERT_TRUE(DecodeSettingsText(EncodeSettingsText(ini.lines()), &decoded)) << c.stored.toStdString();
        IniObject reread;
        reread.setLines(decoded);
        EXPECT_EQ(reread.readString(Keys::Email, "Name", {}), c.stored);
        EXPECT_EQ(Read(reread, Keys::LimitItems), 7);
    }
}

// A line holding a NUL (written by an earlier version from a field) is skipped alone: its key reads the default
// and every other setting is kept. A damaged section line takes its own keys along, which would otherwise join
// the section before it.
TEST(SettingsFile, ALineWithANulIsSkippedAloneAndTheRestIsKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BrimoraSettings.stm");
    WriteRaw(path, EncryptBytes(EncodeSettingsText({"[General Settings]", "LimitItems=7",
                                                    QString("DateFormat=dd") + QChar(0) + "mm", "CopyText=0",
                                                    QString("[Em") + QChar(0) + "ail]", "Pass=secret",
                                                    "[Application Position]", "Width=900", "[Email]", "Port=465"})));
    IniObject ini;
    const SettingsReadResult r = LoadSettings(path, ini);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.skippedLines, 3) << "counted, for the note at start";
    EXPECT_TRUE(QFile::exists(path)) << "a readable file is not set aside";
    EXPECT_EQ(Read(ini, Keys::LimitItems), 7);
    EXPECT_FALSE(Read(ini, Keys::CopyText));
    EXPECT_EQ(Read(ini, Keys::DateFormat), "dd/mm/yyyy");
    EXPECT_EQ(Read(ini, Keys::PosWidth), 900);
    EXPECT_EQ(ini.readString(Keys::General, "Pass", "none"), "none");
    EXPECT_EQ(Read(ini, Keys::EmailPass), "");
    EXPECT_EQ(Read(ini, Keys::EmailPort), 465);
}

// A settings file written by this version (every kind of value: lists in quotes, non-ASCII text, a tab and
// control characters a value already held, a comment and a key-less line) reads line for line, and saving what
// was read writes the same bytes.
TEST(SettingsFile, AFileThisVersionWroteReadsAndSavesByteForByte) {
    const QString fixture = QStringLiteral(BRIMORA_TEST_DATA "/settings/");
    const QByteArray written = ReadAll(fixture + "BrimoraSettings.stm");
    ASSERT_FALSE(written.isEmpty());
    QStringList expected = QString::fromUtf8(ReadAll(fixture + "BrimoraSettings.txt")).split('\n');
    if (expected.last().isEmpty()) expected.removeLast();
    QTemporaryDir dir;
    WriteRaw(dir.filePath("BrimoraSettings.stm"), written);
    IniObject ini;
    const SettingsReadResult r = LoadSettings(dir.filePath("BrimoraSettings.stm"), ini);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(ini.lines(), expected);
    EXPECT_EQ(Read(ini, Keys::EmailPass), QString::fromUtf8("päss w=rd;,\"'"));
    ASSERT_TRUE(SaveSettings(dir.path() + "/", ini));
    EXPECT_EQ(ReadAll(dir.filePath("BrimoraSettings.stm")), written);
}
