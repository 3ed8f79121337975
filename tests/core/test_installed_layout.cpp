#include "common/AppFolders.h"
#include "settings/InstallConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Where the data goes: beside a portable copy in a writable folder of its own; in the user's data folder
// for an installed copy (PREFIX/bin), even when that bin folder may be written (~/.local/bin).
TEST(InstalledLayout, DataFolderOfPortableAndInstalledCopies) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
    const struct {
        const char* executableFolder;
        const char* appFolder;
    } cases[] = {{"portable", "portable/"}, {".local/bin", "xdg/brimora/"}, {"usr/bin", "xdg/brimora/"}};
    for (const auto& c : cases) {
        QDir().mkpath(dir.filePath(c.executableFolder));
        EXPECT_EQ(ResolveAppFolder(dir.filePath(c.executableFolder)), dir.filePath(c.appFolder)) << c.executableFolder;
    }
    qunsetenv("XDG_DATA_HOME");
}

// An installed copy reads PREFIX/etc/brimora/brimora.conf; one beside the program still comes first.
TEST(InstalledLayout, InstallationConfigurationOfAPrefix) {
    QTemporaryDir dir;
    Write(dir.filePath("prefix/etc/brimora/brimora.conf"), "[Installation]\nSupportAddress=prefix@example.org\n");
    QDir().mkpath(dir.filePath("prefix/bin"));
    EXPECT_EQ(InstallConfig::Load(dir.filePath("prefix/bin/"), dir.filePath("none")).SupportAddress,
              "prefix@example.org");
    Write(dir.filePath("prefix/bin/brimora.conf"), "[Installation]\nSupportAddress=beside@example.org\n");
    EXPECT_EQ(InstallConfig::Load(dir.filePath("prefix/bin/"), dir.filePath("none")).SupportAddress,
              "beside@example.org");
}
