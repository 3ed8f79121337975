// Archives of stored files and folders: listing, extracting every entry and reading the first one.
#include "FuzzSupport.h"
#include "repository/ZipArchive.h"
#include "repository/ZipItemFile.h"

#include <QDir>
#include <QDirIterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = Fuzz::FreshFolder();
    const QString archive = Fuzz::WriteScratchFile(QStringLiteral("item-File.zip"), Fuzz::Bytes(data, size));
    const QString target = folder + QStringLiteral("out/inner");
    QDir().mkpath(target);
    QStringList names;
    QString error;
    ZipArchive::EntryNames(archive, &names, &error);
    ZipArchive::ExtractAll(archive, target, &error);
    // Nothing is ever written outside the folder extracted to.
    QDirIterator it(folder + QStringLiteral("out"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext())
        Fuzz::Check(it.next() == target, "extraction stays inside its folder");
    QString entryName;
    QByteArray bytes;
    ReadFirstZipEntry(archive, &entryName, &bytes, &error);
    ZipArchive::ExtractFirstFile(archive, folder + QStringLiteral("first"), &error);
    return 0;
}
