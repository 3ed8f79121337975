#pragma once

#include "repository/ItemRecord.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The plain bytes of "ClipboardContainer.stm" (the file holds them enciphered as one stream):
//
//   header  "BRMITEMS", u16 version, u16 flags, i32 next ID, u16 field count,
//           per field: u8 name length, name (UTF-8), u8 type, u16 size; u32 CRC-32 of the header so far
//   record  u8 operation, u32 payload length, u16 check (low half of the CRC-32 of the five bytes before),
//           payload, u32 CRC-32 of the payload
//
// A put payload holds the fields in header order; a delete payload holds the ID. Numbers are little-endian,
// texts a u32 byte count and UTF-8, date-times i64 wall-clock milliseconds (julian day * 86,400,000 + time of
// day) with the smallest i64 for the zero date-time, Booleans one byte.
namespace ContainerFormat {

inline constexpr char Magic[8] = {'B', 'R', 'M', 'I', 'T', 'E', 'M', 'S'};
inline constexpr quint16 Version = 1;
// The content of the table is line text: the conversion from comma text has been done or was never needed.
inline constexpr quint16 FlagLineText = 0x0001;

enum class Operation : quint8 { Put = 1, Delete = 2 };
inline constexpr int RecordHeaderSize = 7; // operation, length, check
inline constexpr int RecordTrailerSize = 4;
inline constexpr quint32 MaxPayload = 1u << 30;

struct Header {
    quint16 version = Version;
    quint16 flags = 0;
    qint32 nextId = 1;
    std::vector<FieldDef> fields;
};

enum class HeaderStatus { Ok, Incomplete, Damaged, NewerVersion };

QByteArray EncodeHeader(const Header& header);
// Parses a header at the start of plain; on Ok, size receives its length.
HeaderStatus ParseHeader(const QByteArray& plain, Header* header, qsizetype* size);

QByteArray EncodePut(const ItemRecord& record);

// A put record made piece by piece as it is written, so that a large content is not held a second time as
// UTF-8: the record header and the fields up to the content, the content in slices, then the fields after
// it with the check. Joined, the pieces are EncodePut's record.
class PutRecordPieces {
public:
    static constexpr qsizetype SliceChars = 1 << 20;

    explicit PutRecordPieces(const ItemRecord& record);
    // The whole record's bytes.
    qsizetype size() const { return RecordHeaderSize + m_payloadSize + RecordTrailerSize; }
    // The next piece; empty once the record is complete.
    QByteArray next();

private:
    // A content of one slice or less is encoded at once.
    bool shortContent() const { return m_content.size() <= SliceChars; }

    enum class Stage { Head, Content, Tail, Done };
    Stage m_stage = Stage::Head;
    QByteArray m_head;
    QString m_content; // shared with the record
    QByteArray m_shortContent;
    qsizetype m_contentPos = 0;
    QByteArray m_tail;
    qsizetype m_payloadSize = 0;
    quint32 m_crc = 0; // of the payload so far
};
QByteArray EncodeDelete(qint32 id);
// A put record of any field list (tests and tools that write tables of another layout).
QByteArray EncodeGenericPut(const std::vector<FieldDef>& fields, const QVariantList& values);

// Wraps a payload into a record.
QByteArray EncodeRecord(Operation op, const QByteArray& payload);

// Shares the data of short texts that repeat from row to row (application names, window titles, groups),
// so that a large table holds each of them once.
class TextPool {
public:
    QString share(QString text);

private:
    static constexpr qsizetype MaxEntries = 4096;
    static constexpr qsizetype MaxLength = 128;
    QSet<QString> m_texts;
};

// Decodes the payload of a put record written with the designed field list.
std::optional<ItemRecord> DecodePut(const char* payload, qsizetype size, TextPool* pool = nullptr);
// A put payload of the designed field list read in place: the fields but the two long texts, which stay as
// the payload's UTF-8 bytes (a caption is made into a string only where it is kept, a content never).
struct StoredPut {
    ItemRecord fields; // Caption and TheContent left empty
    QByteArrayView caption;
    QByteArrayView content;
};
bool DecodeStoredPut(const char* payload, qsizetype size, StoredPut* put, TextPool* pool = nullptr);
// The ID and the content of a put payload of the designed field list; false when it cannot be read.
bool DecodePutContent(const char* payload, qsizetype size, qint32* id, QString* content);

// Decodes the payload of a put record of any field list into one value per field.
std::optional<QVariantList> DecodeGenericPut(const std::vector<FieldDef>& fields, const char* payload, qsizetype size);

qint64 DateToStored(const QDateTime& dateTime);
QDateTime DateFromStored(qint64 stored);

} // namespace ContainerFormat
