// The control channel of the running program (a second start, brimora-cli): where its socket lies.
#include "main/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// Sets XDG_RUNTIME_DIR (or unsets it) until destroyed.
class RuntimeFolderSetting {
public:
    explicit RuntimeFolderSetting(const std::optional<QString>& folder)
        : m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), m_old(qgetenv("XDG_RUNTIME_DIR")) {
        if (folder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*folder));
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeFolderSetting() {
        if (m_had)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The sockets in a folder.
QStringList SocketsIn(const QString& folder) {
    QStringList sockets;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            sockets << entry.absoluteFilePath();
    }
    return sockets;
}

// The socket lies in the user's runtime folder when that folder is the user's alone, else in the settings
// folder (made for the user alone), never under a bare name in the shared temporary folder; a second start
// reaches it there.
TEST(SingleInstance, TheControlSocketLiesWhereOnlyTheUserCanAddEntries) {
    const struct {
        const char* name;
        std::optional<mode_t> runtimeMode; // none: XDG_RUNTIME_DIR unset
        bool inRuntime;
    } cases[] = {
        {"a private runtime folder", 0700, true},
        {"no runtime folder", std::nullopt, false},
        {"a runtime folder others may write in", 0777, false},
        {"a runtime folder its group may write in", 0770, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir runtime, data;
        const QString settingsFolder = data.path() + "/BrimoraSettings/";
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(settingsFolder).constData(), 0700), 0);
        if (c.runtimeMode) {
            ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), *c.runtimeMode), 0);
        }
        RuntimeFolderSetting setting(c.runtimeMode ? std::optional<QString>(runtime.path()) : std::nullopt);

        SingleInstance running;
        ASSERT_EQ(running.acquire(settingsFolder), SingleInstance::Result::Acquired) << c.name;
        const QStringList inRuntime = SocketsIn(runtime.path()), inSettings = SocketsIn(settingsFolder);
        EXPECT_EQ(inRuntime.size(), c.inRuntime ? 1 : 0) << c.name;
        EXPECT_EQ(inSettings.size(), c.inRuntime ? 0 : 1) << c.name;
        const QString socketPath = c.inRuntime ? inRuntime.value(0) : inSettings.value(0);
        EXPECT_EQ(QFileInfo(socketPath).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0)
            << c.name;

        QSignalSpy shown(&running, &SingleInstance::showRequested);
        SingleInstance second;
        EXPECT_EQ(second.acquire(settingsFolder), SingleInstance::Result::OtherActivated) << c.name;
        EXPECT_TRUE(shown.wait(5000)) << c.name << ": the second start reached the first";
    }
}

} // namespace

namespace {

// When the channel cannot listen (no place for its socket), the program still runs on its folder but knows
// that it cannot be reached, and why.
TEST(SingleInstance, AChannelThatCannotListenSaysWhy) {
    const struct {
        const char* name;
        int nameLength; // of a folder on the way to the settings folder
        mode_t settingsMode;
        const char* reason;
    } cases[] = {
        {"a path too long for a socket", 120, 0700, "brimora.sock"},
        {"a settings folder others may write in", 8, 0777, "no one else may write in"},
    };
    for (const auto& c : cases) {
        QTemporaryDir data;
        const QString settingsFolder = data.path() + '/' + QString(c.nameLength, 'd') + "/BrimoraSettings/";
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(settingsFolder).constData(), c.settingsMode), 0);
        RuntimeFolderSetting setting(std::nullopt);
        SingleInstance running;
        ASSERT_EQ(running.acquire(settingsFolder), SingleInstance::Result::Acquired) << c.name;
        EXPECT_FALSE(running.listening()) << c.name;
        EXPECT_TRUE(running.listenError().contains("control channel")) << running.listenError().toStdString();
        EXPECT_TRUE(running.listenError().contains(c.reason)) << running.listenError().toStdString();
        EXPECT_TRUE(SocketsIn(settingsFolder).isEmpty()) << c.name;
    }
}

} // namespace

// The lock file is its owner's only, whatever the process's umask, like every file Brimora makes.
TEST(SingleInstance, TheLockFileIsItsOwnersOnly) {
    QTemporaryDir dir;
    const mode_t before = ::umask(022);
    SingleInstance running;
    const auto result = running.acquire(dir.path());
    ::umask(before);
    ASSERT_EQ(result, SingleInstance::Result::Acquired);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(SingleInstance::LockFileName())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
}
