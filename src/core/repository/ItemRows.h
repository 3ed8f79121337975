#pragma once

#include "repository/ItemRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

// Where the put record that holds a row's content lies in the item log.
struct ContentLocation {
    qint64 offset = -1; // plain offset of the record's first byte; -1 while the row is not in the file
    quint32 size = 0;   // bytes of the whole record, header and check included
    quint16 key = 0;    // the cipher's running key at offset

    bool inFile() const { return offset >= 0; }
    bool operator==(const ContentLocation&) const = default;
};

// A stable 64-bit hash of a content's UTF-8 form, as the item log stores it (the same in every run and
// version: it is kept in the index file).
quint64 ContentHash(QByteArrayView utf8);
quint64 ContentHash(QStringView content);

// The rows of the item table in a compact form: the fields the grid, the filters and the quick lists read,
// a hash of the content and where the content lies in the item log; never the content itself. Captions are
// kept as UTF-8 side by side in one buffer, the short texts that repeat from row to row (window titles,
// groups, application names) once each. Rows are in ID order.
class ItemRows {
public:
    struct Row {
        qint32 id = 0;
        qint32 contentType = 0;
        QDateTime lastUsed;
        QDateTime reminderDate;
        qint64 timesUsed = 0;
        double itemSize = 0;
        qint32 withReminder = 0;
        qint32 eventType = 0;
        quint32 captionAt = 0;
        quint16 captionBytes = 0;
        bool isProtected = false;
        bool favorite = false;
        quint32 copiedFrom = 0; // indexes into the shared texts
        quint32 group = 0;
        quint32 application = 0;
        quint64 contentHash = 0;
        ContentLocation location;
    };

    ItemRows();

    int size() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    void reserve(int count) { m_rows.reserve(static_cast<std::size_t>(count)); }
    const Row& at(int index) const { return m_rows[static_cast<std::size_t>(index)]; }

    // Every field of the row but TheContent, which is left empty.
    ItemRecord fields(int index) const;
    // The same into a record used again and again (its caption's buffer is reused): readers of many rows.
    void fieldsInto(int index, ItemRecord* record) const;
    QString caption(int index) const;
    QByteArrayView captionUtf8(int index) const;
    const QString& copiedFrom(int index) const { return m_texts[at(index).copiedFrom]; }
    const QString& group(int index) const { return m_texts[at(index).group]; }
    const QString& applicationName(int index) const { return m_texts[at(index).application]; }

    // Appends a row with the fields of the record (its TheContent is not kept). IDs must increase.
    void append(const ItemRecord& record, quint64 contentHash, ContentLocation where);
    // Appends a row whose caption is given as UTF-8 (readers of stored rows: no round trip through UTF-16).
    void appendStored(const ItemRecord& fieldsWithoutCaption, QByteArrayView captionUtf8, quint64 contentHash,
                      ContentLocation where);
    // Gives the row the fields of the record (ID, content hash and location stay).
    void assign(int index, const ItemRecord& record);
    void setContent(int index, quint64 contentHash, ContentLocation where);
    void setLocation(int index, ContentLocation where) { m_rows[std::size_t(index)].location = where; }
    // Removes the rows [first, last].
    void erase(int first, int last);
    // Removes the rows whose flag is set (one pass).
    void eraseMarked(const std::vector<bool>& marked);
    void clear();

    // The row of an ID by binary search, -1 when there is none.
    int indexOfId(qint32 id) const;

private:
    // The index file reads and writes the buffers whole: the shared texts once, not once per row.
    friend class ItemIndexFile;

    quint32 shareText(const QString& text);
    void releaseText(quint32 index);
    void storeCaption(Row& row, QByteArrayView utf8);
    void dropCaption(const Row& row) { m_captionGarbage += row.captionBytes; }
    void compactCaptions();

    // A QList of a relocatable type grows by reallocating its block (the rows are not copied one by one): at a
    // million rows the first append after the start costs no pause.
    QList<Row> m_rows;
    // The rows' captions in UTF-8, one after another, with gaps of replaced ones: the captions as loaded (or
    // packed) in one buffer, then those added since in blocks that are never moved, so that a new caption
    // never makes the buffer of a million captions be copied. A row's captionAt counts through both.
    static constexpr qsizetype CaptionBlock = 1 << 20;
    const char* captionData(const Row& row) const;
    qint64 captionSpace() const;
    bool captionGarbageDue() const;
    QByteArray m_captions;
    std::vector<QByteArray> m_moreCaptions;
    qint64 m_captionGarbage = 0;
    // The shared texts: index 0 is the empty text. A text goes when no row uses it.
    std::vector<QString> m_texts;
    std::vector<quint32> m_textUses;
    std::vector<quint32> m_freeTexts;
    QHash<QString, quint32> m_textIndex;
};

Q_DECLARE_TYPEINFO(ItemRows::Row, Q_RELOCATABLE_TYPE);
