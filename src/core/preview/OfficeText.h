#pragma once

#include <QString>
#include <functional>

// The text of office documents for the preview: Office Open XML (.docx, .xlsx, .pptx) and OpenDocument
// (.odt, .ods, .odp) files are zip archives of XML parts, read here with libzip and QXmlStreamReader.
// Paragraphs become lines, table cells and tabs become tabs, slides and sheets are separated by a line.
namespace OfficeText {

// Whether the extension (with its dot, any case) names an OpenDocument file the preview reads.
bool IsOpenDocumentFile(const QString& extension);

// The text of the document; false with a reason when it is no such document or is damaged.
// Parts larger than maxPartBytes once unpacked are refused (a small archive may unpack to gigabytes).
bool ExtractText(const QString& path, QString* text, QString* error, qint64 maxPartBytes = 64 * 1024 * 1024);

// Converts the document to HTML with LibreOffice ("soffice --headless --convert-to html") into outFolder,
// with a private LibreOffice profile below it so a running LibreOffice is not disturbed. Returns the HTML
// file's path, or empty with a reason. cancelled is asked while LibreOffice runs; a true answer stops it.
QString ConvertToHtml(const QString& soffice, const QString& path, const QString& outFolder, QString* error,
                      const std::function<bool()>& cancelled = {}, int timeoutMs = 60000);

// The LibreOffice program found on the PATH, or empty.
QString FindLibreOffice();

} // namespace OfficeText
