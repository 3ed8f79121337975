// The product server's translations folder: the list of languages and the downloads into the settings folder,
// against a server on 127.0.0.1.
#include "LocalHttpServer.h"
#include "i18n/TranslationServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(TranslationServer, TheListIsTheLinesOfTranslationsTxt) {
    const struct {
        QByteArray body;
        QStringList names;
    } cases[] = {
        {"German\r\nSpanish\r\n", {"German", "Spanish"}},
        {"German\nSpanish", {"German", "Spanish"}},
        {"\xEF\xBB\xBFGerman\n\nSpanish\n", {"German", "", "Spanish"}}, // an empty line is an empty entry
        {"", {}},
        {"Fran\xC3\xA7"
         "ais\n",
         {QString::fromUtf8("Fran\xC3\xA7"
                            "ais")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationServer::ParseList(c.body), c.names) << c.body.toStdString();
}

TEST(TranslationServer, NamesThatAreNoFileOfTheSettingsFolderAreRefused) {
    for (const char* bad : {"", " ", "../German", "sub/German", "..\\German", ".hidden", "Ger\x01man"})
        EXPECT_FALSE(TranslationServer::NameProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
    for (const char* good : {"German", "Portugu\xC3\xAAs (Brasil)", "Serbian-Latin"})
        EXPECT_TRUE(TranslationServer::NameProblem(QString::fromUtf8(good)).isEmpty()) << good;
}

TEST(TranslationServer, FetchesTheListAndSaysWhyItCannot) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve("/translations/translations.txt", "German\r\nSpanish\r\n");
    const TranslationServer translations(server.url());
    const auto list = translations.FetchList();
    EXPECT_TRUE(list.ok) << list.error.toStdString();
    EXPECT_EQ(list.names, QStringList({"German", "Spanish"}));
    EXPECT_EQ(server.requests().last(), "/translations/translations.txt");

    server.remove("/translations/translations.txt");
    const auto missing = translations.FetchList();
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(missing.names.isEmpty());
}

// Files are written byte for byte under the language's name; the first failure stops the downloads and
// the files written before it stay.
TEST(TranslationServer, DownloadsTopToBottomAndStopsAtTheFirstFailure) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray german = "\xFF\xFE[\0S\0]\0", spanish = "[Strings]\r\nSave=Guardar\r\n";
    server.serve("/translations/German.clf", german);
    server.serve("/translations/Spanish.clf", spanish);
    QTemporaryDir settings;
    const QString folder = settings.path() + "/";
    const TranslationServer translations(server.url());

    QList<int> started;
    auto all = translations.Download({"German", "Spanish"}, folder, nullptr, [&](int i) { started << i; });
    EXPECT_TRUE(all.complete()) << all.error.toStdString();
    EXPECT_EQ(all.written, QStringList({"German", "Spanish"}));
    EXPECT_EQ(started, QList<int>({0, 1}));
    EXPECT_EQ(ReadAll(folder + "German.clf"), german);
    EXPECT_EQ(ReadAll(folder + "Spanish.clf"), spanish);
    EXPECT_EQ(QFile(folder + "German.clf").permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // The second of three fails: the first is written, the third never asked for.
    QFile::remove(folder + "German.clf");
    const QByteArray oldFrench = "[Strings]\r\nSave=Enregistrer\r\n";
    QFile french(folder + "French.clf");
    ASSERT_TRUE(french.open(QIODevice::WriteOnly) && french.write(oldFrench) == oldFrench.size());
    french.close();
    const int before = int(server.requests().size());
    auto failed = translations.Download({"German", "French", "Spanish"}, folder);
    EXPECT_FALSE(failed.complete());
    EXPECT_EQ(failed.written, QStringList({"German"}));
    EXPECT_EQ(failed.failedName, "French");
    EXPECT_TRUE(failed.error.contains("French")) << failed.error.toStdString();
    EXPECT_EQ(ReadAll(folder + "French.clf"), oldFrench) << "a failed download leaves the file as it was";
    EXPECT_EQ(server.requests().mid(before), QStringList({"/translations/German.clf", "/translations/French.clf"}));

    // A name that would leave the settings folder is refused before any request.
    const int beforeBad = int(server.requests().size());
    auto refused = translations.Download({"../German"}, folder);
    EXPECT_EQ(refused.failedName, "../German");
    EXPECT_TRUE(refused.error.contains("not a file name")) << refused.error.toStdString();
    EXPECT_EQ(server.requests().size(), beforeBad);
    EXPECT_FALSE(QFile::exists(settings.path() + "/../German.clf"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"French.clf", "German.clf", "Spanish.clf"}))
        << "no temporary file left";
}

TEST(TranslationServer, ACancelledDownloadWritesNothingMore) {
    LocalHttpServer server;
    server.serve("/translations/German.clf", "[Strings]\r\n");
    QTemporaryDir settings;
    std::atomic_bool cancel{true};
    const auto result = TranslationServer(server.url()).Download({"German"}, settings.path(), &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_FALSE(QFile::exists(settings.filePath("German.clf")));
}
