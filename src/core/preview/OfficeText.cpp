/*
 * Gets readable text out of office documents in two ways. ExtractText opens the file as a zip
 * archive, tells the format by the parts inside, unpacks the parts one at a time under a size
 * limit and gathers their text; WalkXml does this for text documents and slides, ExcelText for
 * workbooks. ConvertToHtml instead runs LibreOffice as a separate process and returns the path of
 * the page it wrote. Failures are reported through the error argument.
 */
#include "preview/OfficeText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <zip.h>

namespace OfficeText {

namespace {

// One open archive, closed on every way out.
class Archive {
public:
    // A failed open leaves m_zip null, so callers must ask isOpen() before using the other
    // methods.
    explicit Archive(const QString& path) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    }
    ~Archive() {
        // Discarding closes the archive without writing anything back.
        if (m_zip) zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const char* name) const { return zip_name_locate(m_zip, name, 0) >= 0; }
    QStringList names() const {
        QStringList out;
        const zip_int64_t n = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < n; ++i)
            if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0)) out << QString::fromUtf8(name);
        return out;
    }
    // The unpacked bytes of one part; false when missing, damaged or larger than the limit.
    bool read(const QString& name, qint64 limit, QByteArray* out, QString* error) const {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, utf8.constData(), 0, &st) != 0) {
            *error = QStringLiteral("The document has no part %1").arg(name);
            return false;
        }
        // The size stated in the archive allows a refusal before anything is unpacked. It may be
        // absent or too small, so the loop below counts the real bytes as well.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(limit)) {
            *error = QStringLiteral("The part %1 is too large to preview").arg(name);
            return false;
        }
        zip_file_t* file = zip_fopen(m_zip, utf8.constData(), 0);
        if (!file) {
            *error = QStringLiteral("The part %1 cannot be read").arg(name);
            return false;
        }
        // Earlier content is dropped, so one buffer can serve several parts in turn.
        out->clear();
        char buffer[65536];
        zip_int64_t got = 0;
        bool ok = true;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
            // Tested before appending, so out never grows past the limit: with a limit of 100000,
            // a first block of 65536 is kept and a second full one ends the loop.
            if (out->size() + got > limit) {
                ok = false;
                break;
            }
            out->append(buffer, static_cast<qsizetype>(got));
        }
        // A negative count is a read error, which ends the loop just as the end of the part (0)
        // does.
        if (got < 0) ok = false;
        zip_fclose(file);
        if (!ok) *error = QStringLiteral("The part %1 is damaged or too large").arg(name);
        return ok;
    }

private:
    zip_t* m_zip = nullptr;
};

// Walks one XML part: paragraph elements end a line, cell elements add a tab, text elements add text.
struct XmlRules {
    QStringList paragraph; // qualified names that end a line
    QStringList cell;      // qualified names followed by a tab
    QStringList row;       // qualified names that end a table row
    QStringList text;      // qualified names whose character data is text
    QStringList tab;       // empty elements that stand for a tab
    QStringList lineBreak; // empty elements that stand for a line break
    QString spaces;        // ODF's <text:s text:c="N"/>
};

// Appends to out as it reads, so several parts can follow one another in the same text. Elements
// are compared by their qualified names, prefix included. On an XML error the text gathered so far
// stays in out.
bool WalkXml(const QByteArray& xml, const XmlRules& rules, QString* out, QString* error) {
    QXmlStreamReader reader(xml);
    // Depth counters instead of flags: when one such element lies inside another, the end of the
    // inner one must not switch the outer one off.
    int inText = 0;
    // ODF puts text directly inside paragraphs and spans; OOXML only inside its text elements.
    const bool anyText = rules.text.isEmpty();
    int inParagraph = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            if (rules.text.contains(name))
                ++inText;
            else if (rules.paragraph.contains(name))
                ++inParagraph;
            else if (rules.tab.contains(name))
                *out += u'\t';
            else if (rules.lineBreak.contains(name))
                *out += u'\n';
            else if (!rules.spaces.isEmpty() && name == rules.spaces) {
                // A missing count reads as 0 and becomes 1 space; a count of 5000 is cut to 1000,
                // so a damaged document cannot ask for endless blanks.
                const int count = std::clamp(reader.attributes().value(QStringLiteral("text:c")).toInt(), 1, 1000);
                *out += QString(count, u' ');
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString name = reader.qualifiedName().toString();
            if (rules.text.contains(name))
                --inText;
            else if (rules.paragraph.contains(name)) {
                --inParagraph;
                *out += u'\n';
            } else if (rules.cell.contains(name)) {
                // The last paragraph in a cell has already ended its line. That line end gives way
                // to the tab, so the next cell stays on the same line: "A" and "B" become
                // "A\tB\t".
                if (out->endsWith(u'\n')) out->chop(1);
                *out += u'\t';
            } else if (rules.row.contains(name)) {
                // The tab after the last cell is replaced by the line end: "A\tB\t" becomes
                // "A\tB\n".
                if (out->endsWith(u'\t')) out->chop(1);
                *out += u'\n';
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Characters outside text are mostly the line breaks and indents of the XML itself and
            // are dropped.
            if (inText > 0 || (anyText && inParagraph > 0)) *out += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        *error = QStringLiteral("The document is damaged: %1").arg(reader.errorString());
        return false;
    }
    return true;
}

// Parts numbered by their name ("slide2.xml" after "slide1.xml", "slide10.xml" last).
QStringList NumberedParts(const QStringList& names, const QString& prefix) {
    // Keeps names that go straight from the prefix to ".xml" with no further folder between.
    QStringList parts;
    for (const QString& n : names)
        if (n.startsWith(prefix) && n.endsWith(QLatin1String(".xml")) && !n.mid(prefix.size()).contains(u'/'))
            parts << n;
    std::sort(parts.begin(), parts.end(), [&prefix](const QString& a, const QString& b) {
        // Compares numbers, not letters: "slide12.xml" loses its prefix "slide" and the 4
        // characters of ".xml", leaving 12. A rest that is no number counts as 0 and comes first.
        return a.mid(prefix.size()).chopped(4).toInt() < b.mid(prefix.size()).chopped(4).toInt();
    });
    return parts;
}

// Reads a workbook into lines of cells separated by tabs, with an empty line after each sheet. The
// strings must be loaded before the sheets, because cells refer to them by position.
bool ExcelText(const Archive& zip, qint64 limit, QString* text, QString* error) {
    // Shared strings first: cells of type "s" hold an index into them.
    QStringList shared;
    QByteArray xml;
    // A workbook without text cells may have no such part, so its absence is no error.
    if (zip.has("xl/sharedStrings.xml")) {
        if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), limit, &xml, error)) return false;
        QXmlStreamReader reader(xml);
        QString current;
        bool inSi = false, inT = false;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == QLatin1String("si")) {
                    inSi = true;
                    // One entry may hold several t elements, one for each differently formatted
                    // run; current joins them into one string.
                    current.clear();
                } else if (reader.name() == QLatin1String("t"))
                    inT = true;
            } else if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == QLatin1String("si")) {
                    inSi = false;
                    // Empty entries are added too, or the later indexes would point to the wrong
                    // strings.
                    shared << current;
                } else if (reader.name() == QLatin1String("t"))
                    inT = false;
            } else if (token == QXmlStreamReader::Characters && inSi && inT) {
                current += reader.text();
            }
        }
        if (reader.hasError()) {
            *error = QStringLiteral("The document is damaged: %1").arg(reader.errorString());
            return false;
        }
    }
    // Sheets follow the numbers in their part names.
    const QStringList sheets = NumberedParts(zip.names(), QStringLiteral("xl/worksheets/sheet"));
    for (const QString& sheet : sheets) {
        if (!zip.read(sheet, limit, &xml, error)) return false;
        QXmlStreamReader reader(xml);
        QString type, value;
        bool inValue = false;
        QString row;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == QLatin1String("c")) {
                    type = reader.attributes().value(QStringLiteral("t")).toString();
                    value.clear();
                } else if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
                    // Only v and t switch this on, so the formula of a cell is left out and its
                    // stored result is taken. Text written directly in the cell sits in t.
                    inValue = true;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
                    inValue = false;
                } else if (reader.name() == QLatin1String("c")) {
                    if (type == QLatin1String("s")) {
                        const int index = value.toInt();
                        // With the shared strings "Name" and "Sum", a cell of type "s" and value 1
                        // shows "Sum". An index outside the list gives an empty cell.
                        value = index >= 0 && index < shared.size() ? shared[index] : QString();
                    }
                    if (!row.isEmpty()) row += u'\t';
                    row += value;
                } else if (reader.name() == QLatin1String("row")) {
                    *text += row + u'\n';
                    // The row is collected apart from text, so that it starts empty for the test
                    // that decides on a tab.
                    row.clear();
                }
            } else if (token == QXmlStreamReader::Characters && inValue) {
                value += reader.text();
            }
        }
        if (reader.hasError()) {
            *error = QStringLiteral("The document is damaged: %1").arg(reader.errorString());
            return false;
        }
        *text += u'\n';
    }
    return true;
}

} // namespace

// The extension is expected with its dot, in any letter case.
bool IsOpenDocumentFile(const QString& extension) {
    const QString e = extension.toLower();
    return e == QLatin1String(".odt") || e == QLatin1String(".ods") || e == QLatin1String(".odp");
}

// The name of the file plays no part here; each format is known by a part that it has. On failure
// text may hold what was read before the error.
bool ExtractText(const QString& path, QString* text, QString* error, qint64 maxPartBytes) {
    text->clear();
    Archive zip(path);
    if (!zip.isOpen()) {
        *error = QStringLiteral("The document is not an archive of XML parts");
        return false;
    }
    QByteArray xml;
    if (zip.has("word/document.xml")) {
        // The lists follow the order of the fields in XmlRules: paragraph, cell, row, text, tab,
        // line break, spaces.
        const XmlRules rules{{"w:p"}, {"w:tc"}, {"w:tr"}, {"w:t"}, {"w:tab"}, {"w:br", "w:cr"}, {}};
        return zip.read(QStringLiteral("word/document.xml"), maxPartBytes, &xml, error) &&
               WalkXml(xml, rules, text, error);
    }
    if (zip.has("xl/workbook.xml")) return ExcelText(zip, maxPartBytes, text, error);
    if (zip.has("ppt/presentation.xml")) {
        const XmlRules rules{{"a:p"}, {"a:tc"}, {"a:tr"}, {"a:t"}, {}, {"a:br"}, {}};
        for (const QString& slide : NumberedParts(zip.names(), QStringLiteral("ppt/slides/slide"))) {
            // One slide that cannot be read ends the whole extraction with false.
            if (!zip.read(slide, maxPartBytes, &xml, error) || !WalkXml(xml, rules, text, error)) return false;
            *text += u'\n';
        }
        return true;
    }
    if (zip.has("content.xml")) {
        // The empty fourth list makes WalkXml take any characters inside a paragraph.
        const XmlRules rules{{"text:p", "text:h"}, {"table:table-cell"}, {"table:table-row"},     {},
                             {"text:tab"},         {"text:line-break"},  QStringLiteral("text:s")};
        return zip.read(QStringLiteral("content.xml"), maxPartBytes, &xml, error) && WalkXml(xml, rules, text, error);
    }
    *error = QStringLiteral("The archive holds no document this program can read");
    return false;
}

QString FindLibreOffice() {
    // The first name found in the search path wins; an empty result means neither is there.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// Blocks the calling thread until the conversion ends, is cancelled or runs out of time. Returns
// the path of the page, or an empty string with the reason in error.
QString ConvertToHtml(const QString& soffice, const QString& path, const QString& outFolder, QString* error,
                      const std::function<bool()>& cancelled, int timeoutMs) {
    QDir().mkpath(outFolder);
    // A profile of its own keeps this run apart from a LibreOffice the user has open, which would
    // otherwise hold the lock on the shared profile.
    const QString profile =
        QUrl::fromLocalFile(QDir(outFolder).absoluteFilePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                            QStringLiteral("--outdir"), outFolder, path});
    // The wait for the start has its own limit of 10 seconds; timeoutMs counts from after it.
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("LibreOffice could not be started");
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    // Waiting in slices of 100 ms lets a cancellation be noticed soon.
    while (!process.waitForFinished(100)) {
        if ((cancelled && cancelled()) || clock.elapsed() > timeoutMs) {
            process.kill();
            // Gives the killed process time to end before the QProcess object is destroyed.
            process.waitForFinished(2000);
            *error = QStringLiteral("LibreOffice did not finish the conversion");
            return {};
        }
    }
    // Only the last extension is exchanged, as LibreOffice does: "a.b.docx" gives "a.b.html".
    const QString html = QDir(outFolder).absoluteFilePath(QFileInfo(path).completeBaseName() + QStringLiteral(".html"));
    // The exit code alone is not enough, since the converter can end with 0 and write no page.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(html)) {
        *error = QStringLiteral("LibreOffice could not convert the document");
        return {};
    }
    return html;
}

} // namespace OfficeText
