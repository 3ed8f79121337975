// The report a fatal error left in the settings folder, taken at the next start.
#include "diagnostics/CrashReportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Only a regular file of a report's size is read; whatever else stands under the name (a FIFO, a link, a huge
// file) neither holds up the start nor is offered, and it does not stay to be met again.
TEST(CrashReportFile, OnlyARegularFileOfAReportsSizeIsRead) {
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("notes.txt");
    Write(outside, "the user's own notes");
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        QString taken;
        bool entryStays;
    } cases[] = {
        {"a report", [](const QString& p) { Write(p, "application version : 1.7.0\nstack:\n#0 main\n"); },
         "application version : 1.7.0\nstack:\n#0 main\n", false},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, {}, false},
        {"a link to another file", [&](const QString& p) { ASSERT_TRUE(QFile::link(outside, p)); }, {}, false},
        {"a huge file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(64) << 20)); // sparse: takes no room
         },
         {},
         false},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, {}, true},
        {"nothing", [](const QString&) {}, {}, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.path() + '/';
        const QString path = folder + CrashReportFileName;
        c.make(path);
        auto taking = std::async(std::launch::async, [&] { return TakeCrashReport(folder); });
        if (taking.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": taking the report did not return";
            // Lets a reader blocked on the FIFO go on, so the test ends.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        EXPECT_EQ(taking.get(), c.taken) << c.name;
        struct stat entry {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &entry) == 0, c.entryStays) << c.name;
    }
    EXPECT_TRUE(QFile::exists(outside)) << "what a link led to is left alone";
}

} // namespace
