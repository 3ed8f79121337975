/*
 * Checks that text can be taken out of word-processor and spreadsheet documents, and that a
 * document which cannot be read is refused with a reason. The good Writer files come from the test
 * data folder, while the spreadsheet and the damaged files are put together on the spot: parts are
 * written into a folder, zipped and handed to the extractor. Text and error come back through
 * pointers, and the boolean result tells which one to look at.
 */
#include "TempWorkingFolder.h"
#include "preview/OfficeText.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
QString Fixture(const char* name) {
    return QStringLiteral(BRIMORA_TEST_DATA "/preview/") + QLatin1String(name);
}
} // namespace

// Documents LibreOffice Writer wrote from one page: paragraphs, a table, a picture, non-ASCII text.
TEST(OfficeText, ReadsWriterDocumentsInBothFormats) {
    for (const char* name : {"sample.docx", "sample.odt"}) {
        QString text, error;
        ASSERT_TRUE(OfficeText::ExtractText(Fixture(name), &text, &error)) << name << error.toStdString();
        // The tab between cells and the line end after a row belong to the expected text, so the
        // table must keep its shape and both formats must yield the same layout.
        for (const char* expected : {"Bold start then italic, underlined and struck words.", "Red centred large",
                                     "Right: Ünïcödé – € “quotes” Привет 日本語", "cell one\tcell two\n",
                                     "cell three\tcell four\n", "after picture"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << name << ": " << expected << "\n"
                                                                    << text.toStdString();
    }
}

TEST(OfficeText, ReadsSpreadsheetCellsAndSharedStrings) {
    TempWorkingFolder temp;
    const QString folder = temp.appFolder() + "xlsx/";
    TempWorkingFolder::WriteBytes(folder + "xl/workbook.xml", "<workbook/>");
    TempWorkingFolder::WriteBytes(folder + "xl/sharedStrings.xml",
                                  "<sst><si><t>Name</t></si><si><r><t>Ann</t></r><r><t>a</t></r></si></sst>");
    TempWorkingFolder::WriteBytes(folder + "xl/worksheets/sheet1.xml",
                                  "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c><v>42</v></c></row>"
                                  "<row><c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t>inline</t></is></c>"
                                  "<c t=\"s\"><v>99</v></c></row></sheetData></worksheet>");
    const QString xlsx = temp.appFolder() + "book.xlsx";
    ASSERT_TRUE(ZipArchive::ZipFolderContents(folder, xlsx, nullptr));
    QString text, error;
    ASSERT_TRUE(OfficeText::ExtractText(xlsx, &text, &error)) << error.toStdString();
    // A cell of type s holds an index into the shared strings: 0 gives Name, and 1 gives Anna,
    // joined from its two runs. Index 99 lies past the two strings and gives an empty cell, so the
    // second row ends in a tab. Each row closes with a newline, and one more follows the rows.
    EXPECT_EQ(text, "Name\t42\nAnna\tinline\t\n\n");
}

// Covers a file that is no zip, a zip whose XML breaks off, a zip without word/document.xml, and a
// part that is too large.
TEST(OfficeText, DamagedDocumentsGiveAReason) {
    TempWorkingFolder temp;
    const QString notZip = temp.appFolder() + "a.docx";
    TempWorkingFolder::WriteBytes(notZip, "plain text, no archive");
    const QString folder = temp.appFolder() + "bad/";
    TempWorkingFolder::WriteBytes(folder + "word/document.xml", "<w:document><w:p><w:t>cut");
    const QString badXml = temp.appFolder() + "b.docx";
    ASSERT_TRUE(ZipArchive::ZipFolderContents(folder, badXml, nullptr));
    TempWorkingFolder::WriteBytes(temp.appFolder() + "other/readme.txt", "x");
    const QString otherZip = temp.appFolder() + "c.docx";
    ASSERT_TRUE(ZipArchive::ZipFolderContents(temp.appFolder() + "other/", otherZip, nullptr));
    // Twice the 100,000 passed as the limit below. Its call stands apart from the loop because the
    // other files run with the default limit.
    TempWorkingFolder::WriteBytes(temp.appFolder() + "big/word/document.xml", QByteArray(200000, ' '));
    const QString big = temp.appFolder() + "d.docx";
    ASSERT_TRUE(ZipArchive::ZipFolderContents(temp.appFolder() + "big/", big, nullptr));
    for (const QString& path : {notZip, badXml, otherZip}) {
        QString text, error;
        EXPECT_FALSE(OfficeText::ExtractText(path, &text, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString text, error;
    EXPECT_FALSE(OfficeText::ExtractText(big, &text, &error, 100000)) << "a part larger than the limit is refused";
}

// With LibreOffice installed, a document converts to HTML in a folder of its own.
TEST(OfficeText, ConvertsWithLibreOfficeWhenInstalled) {
    const QString soffice = OfficeText::FindLibreOffice();
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    TempWorkingFolder temp;
    QString error;
    const QString html =
        OfficeText::ConvertToHtml(soffice, Fixture("sample.odt"), temp.appFolder() + "out/", &error, {}, 240000);
    ASSERT_FALSE(html.isEmpty()) << error.toStdString();
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("centred large"));
}
