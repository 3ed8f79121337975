// Preview benchmarks: how soon the first lines of a large folder listing arrive, how long a 100 MB text
// file takes to show (its first part), and how fast the RTF reader is.
//   brimora_preview_bench [FILES]     (default 100000 files in the listed folder)
#include "capture/RtfDocument.h"
#include "common/Folders.h"
#include "preview/PreviewBuilder.h"
#include "repository/ItemRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Takes what BuildPreview shows and keeps only times and counts; the empty overrides are the parts
// not measured here. The owner must start the clock just before BuildPreview, as appendLines reads
// it. Use a new sink for each run, because nothing resets the values.
class TimingSink : public PreviewSink {
public:
    QElapsedTimer clock;
    // Stays -1 until the first batch of lines arrives, so a printed -1 means that no lines came.
    qint64 firstLinesMs = -1;
    qint64 lines = 0;
    qint64 textChars = 0;
    void alert(const QString&) override {}
    void closeAlert() override {}
    // Each call replaces the count, so the last text shown is what is reported. QString::size
    // counts UTF-16 units, not bytes of the file.
    void showText(const QString& t, bool) override { textChars = t.size(); }
    void appendLines(const QStringList& l) override {
        if (firstLinesMs < 0) firstLinesMs = clock.elapsed();
        lines += l.size();
    }
    void showRichText(const QByteArray&) override {}
    void showImage(const QImage&) override {}
    void showOfficeText(const QString&) override {}
    void showOfficeHtml(const QString&) override {}
    void showLocalPage(const QUrl&, const QList<QUrl>&) override {}
    void showSite(const QUrl&) override {}
    void showEmail(const QString&, const QString&) override {}
    void finished(bool) override {}
};

// Linux gives ru_maxrss in kilobytes. It is the highest value since the process started and never
// falls, so the figure printed at the end covers the listing, the text file and the RTF together.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An argument that is not a number becomes 0, and then no files are made.
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const Folders folders = Folders::ForAppFolder(dir.path());
    QDir().mkpath(folders.TempFolder);
    QDir().mkpath(folders.SettingsFolder);

    // A folder of many files in 100 subfolders.
    for (int i = 0; i < files; ++i) {
        // The remainder spreads the files evenly: file 205 goes to d5/file205.txt.
        const QString sub = folders.WorkingFolder + QStringLiteral("Big/d%1/").arg(i % 100);
        // The first 100 rounds meet each subfolder once, so every folder exists before its first
        // file is created.
        if (i < 100) QDir().mkpath(sub);
        QFile(sub + QStringLiteral("file%1.txt").arg(i)).open(QIODevice::WriteOnly);
    }
    PreviewRequest request;
    request.workingFolder = folders.WorkingFolder;
    request.tempFolder = folders.TempFolder;
    request.settingsFolder = folders.SettingsFolder;
    request.caption = QStringLiteral("Big");
    request.contentType = ContentKind::Folder;
    TimingSink listing;
    listing.clock.start();
    BuildPreview(request, listing, [] { return false; });
    std::printf("folder of %d files: first lines after %lld ms, all %lld lines after %lld ms\n", files,
                listing.firstLinesMs, listing.lines, listing.clock.elapsed());

    // A 100 MB text file.
    {
        // The block around this file matters: leaving it flushes and closes the file before the
        // preview is built from it.
        QFile big(folders.WorkingFolder + QStringLiteral("big.log"));
        big.open(QIODevice::WriteOnly);
        // A line is 100 bytes with its newline; 10,000 of them make a block of 1,000,000 bytes,
        // and 100 blocks make 100,000,000.
        const QByteArray line = QByteArray(99, 'x') + '\n';
        QByteArray block;
        for (int i = 0; i < 10000; ++i)
            block += line;
        for (int i = 0; i < 100; ++i)
            big.write(block);
    }
    // The request is used again: only caption and type change, the three folders stay as set
    // above.
    request.caption = QStringLiteral("big.log");
    request.contentType = ContentKind::File;
    TimingSink text;
    text.clock.start();
    BuildPreview(request, text, [] { return false; });
    std::printf("100 MB text file: %lld characters shown after %lld ms\n", text.textChars, text.clock.elapsed());

    // The RTF reader on about 1 MB of formatted text.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}";
    while (rtf.size() < 1024 * 1024)
        rtf += "\\pard\\qc {\\b bold} {\\i italic} {\\cf1 red} caf\\'e9 \\u8364? text text text text\\par\n";
    // Closes the group opened by the header; the loop adds whole paragraphs only, so the braces
    // balance.
    rtf += '}';
    QElapsedTimer clock;
    clock.start();
    QTextDocument doc;
    RtfDocument::Read(rtf, &doc);
    // Saved before the restart below, which sets the clock back to zero. It includes constructing
    // the empty document.
    const qint64 readMs = clock.elapsed();
    clock.restart();
    const QByteArray written = RtfDocument::Write(doc);
    std::printf("RTF of %lld KB: read in %lld ms (%d paragraphs), written in %lld ms (%lld KB)\n",
                static_cast<long long>(rtf.size() / 1024), readMs, doc.blockCount(), clock.elapsed(),
                static_cast<long long>(written.size() / 1024));
    std::printf("peak resident memory: %ld MB\n", PeakRssKb() / 1024);
    return 0;
}
