/*
 * Checks the writing, merging, comparing and extracting of zip archives, and calls libzip directly
 * where an archive has to be read independently or made in a form ZipArchive does not write. The
 * same rules return in several tests: a refused archive leaves the target empty, a failed write
 * leaves the earlier archive as it was, and unfinished files belong to their owner alone. The
 * progress callback passed to the writing methods is the way into a running write, both to look at
 * the folder and to make the write fail.
 */
#include "common/Folders.h"
#include "common/SafeWrite.h"
#include "repository/ZipArchive.h"
#include "repository/ZipItemFile.h"
#include "test_file_items_fixture.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace filetest;

namespace {

// Writes an archive with the given entry names and contents through libzip itself, for archives this
// program would never write (names that climb out of the target folder).
void WriteRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, content] : entries) {
        // The last argument gives the buffer to libzip, which releases it with free, hence the
        // copy from strdup. strdup stops at the first zero byte while the size passed is the full
        // one, so the content must hold no zero bytes.
        zip_source_t* src = zip_source_buffer(za, strdup(content.constData()), content.size(), 1);
        ASSERT_GE(zip_file_add(za, name.constData(), src, 0), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Entry name -> compression method, read through libzip.
QMap<QString, int> Methods(const QString& archive) {
    QMap<QString, int> methods;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    if (!za) return methods;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // st.name points into memory of the open archive, so the name is copied before
        // zip_discard, which closes the archive without writing.
        methods[QString::fromUtf8(st.name)] = st.comp_method;
    }
    zip_discard(za);
    return methods;
}

QStringList FilesIn(const QString& folder) {
    // The System filter makes dangling links and pipes show up too. A folder that does not exist
    // gives an empty list, just like an empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ZipArchive, FileRoundTripUnderItsEntryNameWithDeflate) {
    QTemporaryDir dir;
    const QString source = dir.filePath("report.docx");
    // The 50000 equal bytes shrink to almost nothing and the 1000 noise bytes hardly at all, so an
    // archive below 10000 bytes proves that deflate did its work.
    WriteFile(source, QByteArray(50000, 'a') + NoiseBytes(1000));
    const QString archive = dir.filePath("report1.docx-File.zip");
    WriteFile(archive, "an older archive of the same name");

    QString error;
    ASSERT_TRUE(ZipArchive::ZipFile(source, archive, "report1.docx", &error)) << error.toStdString();
    EXPECT_EQ(Methods(archive), (QMap<QString, int>{{"report1.docx", ZIP_CM_DEFLATE}}));
    EXPECT_LT(QFileInfo(archive).size(), 10000);
    ASSERT_TRUE(ZipArchive::ExtractFirstFile(archive, dir.filePath("out.bin"), &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(dir.filePath("out.bin")), ReadFile(source));
}

// What a tree holds, links and modes included: "<dir 700>", "<link -> target>", or the bytes with the mode.
static QMap<QString, QByteArray> TreeWithLinks(const QString& root) {
    QMap<QString, QByteArray> tree;
    // The iterator does not follow links by default, so a link such as src/up, which points at its
    // own parent, cannot send it round in circles.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        struct stat st {};
        lstat(QFile::encodeName(it.filePath()).constData(), &st);
        const QByteArray mode = QByteArray::number(st.st_mode & 0777, 8);
        // lstat reports the link itself, where stat would report its target, so this test has to
        // work on the lstat result. symLinkTarget gives an absolute path, so a relative link reads
        // differently in each tree that holds it.
        if (S_ISLNK(st.st_mode))
            tree[relative] = "<link -> " + QFile::encodeName(it.fileInfo().symLinkTarget()) + ">";
        else if (S_ISDIR(st.st_mode))
            tree[relative] = "<dir " + mode + ">";
        else
            tree[relative] = ReadFile(it.filePath()) + " " + mode;
    }
    return tree;
}

static mode_t Mode(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

static time_t ModificationTime(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mtime;
}

static void SetModificationTime(const QString& path, time_t when) {
    // The first entry is the access time and the second the modification time. The no-follow flag
    // sets the time of a link itself, and lstat in ModificationTime reads the same one back.
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// A folder's tree comes back as it was: links stay links (also one that points nowhere or at the folder
// itself), each file keeps its owner's mode and its modification time to the second, folders their
// times; pipes are left out.
TEST(ZipArchive, FolderContentsRoundTripKeepsLinksModesAndTimes) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Project");
    WriteFile(folder + "/readme.txt", "top");
    WriteFile(folder + "/run.sh", "#!/bin/sh");
    WriteFile(folder + "/src/main.cpp", "int main() {}");
    WriteFile(folder + "/src/.hidden", "hidden");
    WriteFile(folder + "/été/naïve.txt", "non-ASCII names");
    QDir().mkpath(folder + "/empty");
    for (const char* name : {"/readme.txt", "/src/main.cpp", "/src/.hidden", "/été/naïve.txt"})
        chmod(QFile::encodeName(folder + name).constData(), 0600);
    chmod(QFile::encodeName(folder + "/run.sh").constData(), 0700);
    ASSERT_EQ(symlink("readme.txt", (folder + "/link.txt").toUtf8().constData()), 0);
    ASSERT_EQ(symlink("/nowhere", (folder + "/dangling").toUtf8().constData()), 0);
    ASSERT_EQ(symlink("..", (folder + "/src/up").toUtf8().constData()), 0);
    ASSERT_EQ(mkfifo((folder + "/pipe").toUtf8().constData(), 0600), 0);
    const time_t past = 1500000001; // an odd second, which the DOS time of an entry cannot hold
    // Times are set last, because making a file or link inside a folder would renew that folder's
    // own time.
    for (const char* name : {"/readme.txt", "/run.sh", "/src/main.cpp", "/link.txt", "/src", "/empty"})
        SetModificationTime(folder + name, past);

    const QString archive = dir.filePath("Project-Folder.zip");
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFolderContents(folder, archive, &error)) << error.toStdString();
    QStringList names;
    ASSERT_TRUE(ZipArchive::EntryNames(archive, &names, &error));
    names.sort();
    EXPECT_EQ(names, (QStringList{"dangling", "empty/", "link.txt", "readme.txt", "run.sh", "src/", "src/.hidden",
                                  "src/main.cpp", "src/up", "été/", "été/naïve.txt"}));
    for (auto [name, method] : Methods(archive).asKeyValueRange()) {
        if (!name.endsWith('/') && !QFileInfo(folder + '/' + name).isSymLink()) {
            EXPECT_EQ(method, ZIP_CM_DEFLATE) << name.toStdString();
        }
    }
    EXPECT_TRUE(ZipArchive::SameContent(archive, folder, {}, &error)) << error.toStdString();

    const QString out = dir.filePath("out");
    ASSERT_TRUE(ZipArchive::ExtractAll(archive, out, &error)) << error.toStdString();
    // The pipe was left out of the archive, so it has to go from the source before the two trees
    // are compared.
    QFile::remove(folder + "/pipe");
    QMap<QString, QByteArray> expected = TreeWithLinks(folder);
    // TreeWithLinks records absolute targets, so the two relative links point into out after
    // extraction, not into Project, and are expected there. The dangling link is absolute and
    // reads the same in both trees.
    expected["src/up"] = "<link -> " + QFile::encodeName(QFileInfo(out + "/src/up").symLinkTarget()) + ">";
    expected["link.txt"] = "<link -> " + QFile::encodeName(out) + "/readme.txt>";
    for (const char* folderName : {"empty", "src", "été"})
        expected[folderName] = "<dir 700>"; // every folder Brimora makes is its owner's
    EXPECT_EQ(TreeWithLinks(out), expected);
    EXPECT_EQ(QFileInfo(out + "/dangling").symLinkTarget(), "/nowhere");
    for (const char* name : {"/readme.txt", "/run.sh", "/src/main.cpp", "/link.txt", "/src", "/empty"})
        EXPECT_EQ(ModificationTime(out + name), past) << name;
    EXPECT_TRUE(ZipArchive::SameContent(archive, out, {}, &error)) << error.toStdString();
}

// A link in an archive never leads the extraction out of the target folder: an entry below a link is
// refused before anything is written, and a link already in the target is replaced, not written through.
TEST(ZipArchive, ExtractionNeverWritesThroughALink) {
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside/");
    QDir().mkpath(outside);
    const QString source = dir.filePath("src");
    QDir().mkpath(source);
    ASSERT_EQ(symlink(outside.toUtf8().constData(), (source + "/escape").toUtf8().constData()), 0);
    const QString archive = dir.filePath("evil-Folder.zip");
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFolderContents(source, archive, &error)) << error.toStdString();
    // The archive grows an entry below the link, as a crafted one would have.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), 0, nullptr);
    ASSERT_NE(za, nullptr);
    // The 0 leaves the buffer with the caller, as a string literal must not be freed; 7 is the
    // length of escaped without its closing zero.
    zip_source_t* src = zip_source_buffer(za, "escaped", 7, 0);
    ASSERT_GE(zip_file_add(za, "escape/x.txt", src, 0), 0);
    ASSERT_EQ(zip_close(za), 0);

    const QString target = dir.filePath("target/");
    EXPECT_FALSE(ZipArchive::ExtractAll(archive, target, &error));
    EXPECT_TRUE(error.contains("escape/x.txt")) << error.toStdString();
    EXPECT_TRUE(FilesIn(outside).isEmpty());
    // The link entry alone could have been extracted, yet it is not written either: the archive is
    // judged as a whole before the first write.
    EXPECT_TRUE(FilesIn(target).isEmpty());

    // A file entry whose path is a link in the target folder replaces the link.
    WriteRawArchive(archive, {{"a.txt", "inside"}});
    WriteFile(outside + "victim.txt", "untouched");
    QDir().mkpath(target);
    // Opening a.txt for writing would follow this link and overwrite victim.txt, so the extraction
    // has to put a new file in the link's place.
    ASSERT_EQ(symlink((outside + "victim.txt").toUtf8().constData(), (target + "a.txt").toUtf8().constData()), 0);
    ASSERT_TRUE(ZipArchive::ExtractAll(archive, target, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(outside + "victim.txt"), "untouched");
    EXPECT_FALSE(QFileInfo(target + "a.txt").isSymLink());
    EXPECT_EQ(ReadFile(target + "a.txt"), "inside");
}

// While an archive is being written, every file beside it (the library's temporary one included) is its
// owner's only, and none of them takes a name a kill could leave behind as an item.
TEST(ZipArchive, FilesWrittenMeanwhileAreOwnerOnlyAndHidden) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Data");
    WriteFile(folder + "/a.txt", NoiseBytes(600000));
    const QString out = dir.filePath("out/");
    QDir().mkpath(out);
    // With this mask a new file would normally get mode 0644, so the 0600 seen below has to come
    // from the writing code. The mask belongs to the whole process and is put back after the two
    // writes.
    const mode_t before = umask(022);
    QStringList seen;
    // Runs in the middle of a write, which is when temporary files exist. Returning true lets the
    // write go on.
    const ByteProgress watch = [&](qint64, QString*) {
        for (const QFileInfo& info : QDir(out).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (info.fileName() == "Data-Folder.zip") continue; // written before
            seen << info.fileName();
            EXPECT_EQ(Mode(info.absoluteFilePath()), 0600) << info.fileName().toStdString();
            EXPECT_TRUE(IsLeftoverName(info.fileName())) << info.fileName().toStdString();
        }
        return true;
    };
    QString error;
    EXPECT_TRUE(ZipArchive::ZipFolderContents(folder, out + "Data-Folder.zip", &error, watch)) << error.toStdString();
    EXPECT_TRUE(ZipArchive::ZipFile(folder + "/a.txt", out + "a.txt-File.zip", "a.txt", &error, watch));
    umask(before);
    // Guards the checks inside watch: if no temporary file had been seen, they would have passed
    // without running.
    EXPECT_FALSE(seen.isEmpty());
    QStringList files = FilesIn(out);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Data-Folder.zip", "a.txt-File.zip"}));
    EXPECT_EQ(Mode(out + "Data-Folder.zip"), 0600);
}

TEST(ZipArchive, EmptyFolderGivesAnEmptyArchive) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Empty"));
    const QString archive = dir.filePath("Empty-Folder.zip");
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFolderContents(dir.filePath("Empty"), archive, &error)) << error.toStdString();
    // The list starts with an entry, so an empty result shows that EntryNames clears it rather
    // than appends.
    QStringList names{"x"};
    ASSERT_TRUE(ZipArchive::EntryNames(archive, &names, &error)) << error.toStdString();
    EXPECT_TRUE(names.isEmpty());
}

TEST(ZipArchive, MergeReplacesSamePathsAndKeepsTheRest) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("v1/a.txt"), "old a");
    WriteFile(dir.filePath("v1/sub/b.txt"), "b");
    WriteFile(dir.filePath("v2/a.txt"), "new a");
    WriteFile(dir.filePath("v2/sub/c.txt"), "c");
    const QString archive = dir.filePath("Docs-Folder.zip");
    QString error;
    ASSERT_TRUE(ZipArchive::ZipFolderContents(dir.filePath("v1"), archive, &error));
    ASSERT_TRUE(ZipArchive::MergeFolderContents(dir.filePath("v2"), archive, &error)) << error.toStdString();
    ASSERT_TRUE(ZipArchive::ExtractAll(archive, dir.filePath("out"), &error));
    EXPECT_EQ(
        Snapshot(dir.filePath("out")),
        (QMap<QString, QByteArray>{{"a.txt", "new a"}, {"sub", "<dir>"}, {"sub/b.txt", "b"}, {"sub/c.txt", "c"}}));
}

// A failure anywhere while writing (a file that cannot be read, one that vanished, a full disk) names the
// cause and leaves the earlier archive and the folder exactly as they were.
TEST(ZipArchive, FailedWriteLeavesTheEarlierArchive) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Data");
    WriteFile(folder + "/a.txt", NoiseBytes(300000));
    WriteFile(folder + "/b.txt", "b");
    const QString archive = dir.filePath("Data-Folder.zip");
    WriteFile(archive, "the earlier archive");
    const auto before = Snapshot(dir.path());

    // A progress callback that returns false ends the write, and the text it set becomes part of
    // the error. In the second row it removes b.txt and lets the write go on, so the file is
    // missing when its turn comes. The disk full row stops once 100000 bytes are done, well inside
    // the 300000 of a.txt.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        ByteProgress progress;
        const char* expected;
    } cases[] = {
        {"unreadable file", [&] { EXPECT_EQ(link("/proc/self/mem", (folder + "/mem").toUtf8().constData()), -1); },
         [&](qint64, QString* why) {
             *why = "Cannot read " + folder + "/a.txt";
             return false;
         },
         "Cannot read"},
        {"file vanishes during the write", [] {},
         [&](qint64, QString*) {
             QFile::remove(folder + "/b.txt");
             return true;
         },
         "b.txt"},
        {"disk full", [] {},
         [](qint64 done, QString* error) {
             *error = "No space left on device";
             return done < 100000;
         },
         "No space left on device"},
        // The archive is flushed to the disk before it takes the archive's name.
        {"the disk refuses the flush", [] {}, {}, "Cannot flush"},
    };
    for (const Case& c : cases) {
        c.arrange();
        QString error;
        const bool refuseFlush = std::string(c.name) == "the disk refuses the flush";
        // calls is a copy of the system's functions with fsync replaced by one that fails with
        // EIO. It is installed for the flush row alone, and taken out again before calls leaves
        // its scope, as the pointer passed refers to it.
        SafeWriteCalls calls = SystemSafeWriteCalls();
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        if (refuseFlush) SetSafeWriteCallsForTest(&calls);
        EXPECT_FALSE(ZipArchive::ZipFolderContents(folder, archive, &error, c.progress)) << c.name;
        SetSafeWriteCallsForTest(nullptr);
        EXPECT_TRUE(error.contains(c.expected)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(archive)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(ReadFile(archive), "the earlier archive") << c.name;
        EXPECT_EQ(FilesIn(dir.path()), (QStringList{"Data", "Data-Folder.zip"})) << c.name;
        QFile::remove(folder + "/mem");
        // The second row deleted b.txt, so it is written again for the next row and for the final
        // comparison with the snapshot.
        WriteFile(folder + "/b.txt", "b");
    }
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(ZipArchive, EntryNamesThatLeaveTheTargetAreRefused) {
    // Names are judged part by part, with a backslash counted as a separator like a slash.
    // a..b.txt and ..a contain dots but no part that is exactly two dots, while sub/../../x goes
    // down one level and up two. A drive letter with a colon is refused even without a slash after
    // it.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"sub/a.txt", true},
        {"./a.txt", true},
        {"sub/", true},
        {"a..b.txt", true},
        {"..a", true},
        {"../x", false},
        {"..", false},
        {"sub/../../x", false},
        {"..\\x", false},
        {"sub\\..\\..\\x", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"C:/Windows/x", false},
        {"c:x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipArchive::IsSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST(ZipArchive, ExtractionRefusesTheWholeArchiveBeforeWritingAnything) {
    QTemporaryDir dir;
    const QString target = dir.filePath("target/");
    QDir().mkpath(target);
    for (const QByteArray& evil :
         {QByteArray("../x"), QByteArray("/tmp/brimora-zip-slip-absolute"), QByteArray("ok/../../x")}) {
        const QString archive = dir.filePath("evil.zip");
        // The harmless entry comes first, so an extraction that checked names one by one while
        // writing would already have left first.txt in the target.
        WriteRawArchive(archive, {{"first.txt", "harmless"}, {evil, "escaped"}});
        QString error;
        EXPECT_FALSE(ZipArchive::ExtractAll(archive, target, &error)) << evil.constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(evil))) << error.toStdString();
        EXPECT_TRUE(FilesIn(target).isEmpty()) << evil.constData();
        // Seen from target, both ../x and ok/../../x end at this path.
        EXPECT_FALSE(QFile::exists(dir.filePath("x")));
        EXPECT_FALSE(QFile::exists("/tmp/brimora-zip-slip-absolute"));
    }
}

TEST(ZipArchive, BrokenArchiveGivesAClearError) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("bad.zip"), "this is not an archive");
    QString error;
    EXPECT_FALSE(ZipArchive::ExtractAll(dir.filePath("bad.zip"), dir.filePath("out"), &error));
    EXPECT_TRUE(error.startsWith("Cannot open the archive " + dir.filePath("bad.zip"))) << error.toStdString();
    EXPECT_FALSE(ZipArchive::ExtractFirstFile(dir.filePath("missing.zip"), dir.filePath("out.bin"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.bin")));
}

// The size an entry declares is not trusted for memory: an archive of a few hundred bytes that claims a
// 3 GiB entry is refused at once, and an entry whose bytes differ from its declared size is damaged.
TEST(ZipItemFile, ReadFirstZipEntryRefusesEntriesThatLieAboutTheirSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("item.txt-File.zip");
    const QByteArray content = "some text, some text, some text";
    // Makes a proper archive first and then overwrites the declared size alone, so the compressed
    // bytes and the checksum stay true to the content.
    auto archiveDeclaring = [&](quint32 declared) {
        WriteRawArchive(path, {{"item.txt", content}});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const auto patch = [&](const QByteArray& signature, int offset) {
            const qsizetype at = bytes.indexOf(signature);
            ASSERT_GE(at, 0);
            // Zip stores numbers with the low byte first: 3 GiB is C0000000 in hex and is written
            // as 00 00 00 C0.
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = char((declared >> (8 * i)) & 0xFF);
        };
        patch(QByteArray("PK\x03\x04", 4), 22); // local header: uncompressed size
        patch(QByteArray("PK\x01\x02", 4), 24); // central directory: uncompressed size
        file.seek(0);
        file.write(bytes);
    };
    // The content is 31 bytes long, so the rows declare 31, 3 GiB, 41 and 5. The huge size is
    // refused as more than so small an archive could hold; the near misses end in a read error
    // instead.
    const struct {
        const char* name;
        quint32 declared;
        const char* reason; // empty: read whole
    } cases[] = {
        {"true size", quint32(content.size()), ""},
        {"3 GiB", 3u << 30, "more than the archive can hold"},
        {"a little more", quint32(content.size() + 10), "Cannot read the archive"},
        {"less", 5, "Cannot read the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archiveDeclaring(c.declared);
        QString name, error;
        QByteArray bytes;
        const bool read = ReadFirstZipEntry(path, &name, &bytes, &error);
        EXPECT_EQ(read, std::string(c.reason).empty()) << error.toStdString();
        if (read) {
            EXPECT_EQ(bytes, content);
            EXPECT_EQ(name, "item.txt");
        } else {
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}
