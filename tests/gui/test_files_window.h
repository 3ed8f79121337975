#pragma once

// A main window on a fresh data folder with the fake platform, for the tests of files stored from drops
// and from the shell source.

#include "capture/FileCopyJob.h"
#include "common/AppFolders.h"
#include "main/fMain.h"
#include "platform/fake/FakePlatform.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

struct FilesWindowFixture : ::testing::Test {
    QTemporaryDir dir;
    QTemporaryDir sources;
    AppContext ctx;
    std::unique_ptr<TfrmMain> window;

    void SetUp() override {
        ctx.folders = Folders::ForAppFolder(dir.path());
        QString error;
        ASSERT_TRUE(CreateDataFolders(ctx.folders, &error));
        ctx.platform = std::make_unique<FakePlatform>();
        Write(ctx.settings, Keys::ClipboardAsSource, false);
    }
    void TearDown() override { window.reset(); }

    // Starts the window on the settings made so far (written first, as start-up reads them from the file).
    void start() {
        ASSERT_TRUE(SaveSettings(ctx.folders.SettingsFolder, ctx.settings));
        window = std::make_unique<TfrmMain>(ctx);
        window->startUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    FileCopyJob* job() const { return window->findChild<FileCopyJob*>(QStringLiteral("fileCopyJob")); }
    std::vector<ItemRecord> items() const {
        std::vector<ItemRecord> out;
        for (const auto& r : Repository::ReadItemTable(ctx.folders.SettingsFolder).rows)
            out.push_back(*r);
        return out;
    }
    QStringList captions() const {
        QStringList out;
        for (const ItemRecord& r : items())
            out << r.Caption;
        return out;
    }
    QString source(const QString& relative, const QByteArray& content = "content") const {
        const QString path = sources.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return path;
    }
    // A top-level window of the application with this object name, or null.
    static QWidget* topLevel(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
};
