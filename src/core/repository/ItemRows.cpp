/*
 * Holds the item rows in one list, with their captions in byte buffers beside it and their short
 * repeating texts in a pool counted by use. Adding, changing and removing rows pass through the
 * same few helpers, which keep three things in step: the list, the use counts and the tally of
 * caption bytes that no row points to any more. Caption bytes are added at the end and never
 * changed in place; once the unused ones weigh enough, all captions are packed anew and each row's
 * position is rewritten. Contents are represented by a 64-bit hash, made here from either text
 * form.
 */
#include "repository/ItemRows.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <limits>

namespace {
// The fields a row keeps as they are in the record (all but the ID and the texts).
void CopyPlainFields(const ItemRecord& r, ItemRows::Row* row) {
    row->contentType = r.ContentType;
    row->lastUsed = r.LastUsed;
    row->reminderDate = r.ReminderDate;
    row->timesUsed = r.TimesUsed;
    row->itemSize = r.ItemSize;
    row->withReminder = r.WithReminder;
    row->eventType = r.EventType;
    row->isProtected = r.Protected;
    row->favorite = r.Favorite;
}

// Captions replaced or removed are dropped from the buffer once they outweigh the live ones.
constexpr qint64 MinCaptionGarbage = 1 << 20;
} // namespace

namespace {
constexpr quint64 HashStart = 14695981039346656037ull;
// FNV-1a: simple, stable, and fast enough for texts of any size.
quint64 HashBytes(quint64 h, const char* bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        // Without the cast, bytes from 0x80 up could be sign-extended where char is signed and
        // change the hash.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

quint64 ContentHash(QByteArrayView utf8) {
    return HashBytes(HashStart, utf8.data(), utf8.size());
}

quint64 ContentHash(QStringView content) {
    // Encoded in slices, so a large text is not held a second time as UTF-8.
    constexpr qsizetype Slice = 4096;
    quint64 h = HashStart;
    QStringEncoder encoder(QStringEncoder::Utf8);
    char buffer[Slice * 3];
    for (qsizetype pos = 0; pos < content.size();) {
        qsizetype n = std::min(Slice, content.size() - pos);
        // A slice that would end between the two halves of a surrogate pair gives its last unit to
        // the next one. So each slice encodes on its own, and the hash equals that of the whole
        // text's UTF-8. A unit needs at most 3 bytes and a pair 4, which is what the buffer is
        // sized for.
        if (pos + n < content.size() && content.at(pos + n - 1).isHighSurrogate()) --n;
        char* end = encoder.appendToBuffer(buffer, content.sliced(pos, n));
        h = HashBytes(h, buffer, end - buffer);
        pos += n;
    }
    return h;
}

ItemRows::ItemRows() {
    clear();
}

void ItemRows::clear() {
    m_rows = QList<Row>();
    m_captions.clear();
    m_moreCaptions.clear();
    m_captionGarbage = 0;
    // Slot 0 must exist before any row does: an empty text is stored as index 0 and read back from
    // there.
    m_texts.assign(1, QString());
    m_textUses.assign(1, 0);
    m_freeTexts.clear();
    m_textIndex.clear();
}

quint32 ItemRows::shareText(const QString& text) {
    if (text.isEmpty()) return 0;
    const auto it = m_textIndex.constFind(text);
    // A first "Mail" may get slot 1 with one use; a second row with "Mail" gets slot 1 again, now
    // with two. Each call therefore needs one releaseText when the row lets go of the text.
    if (it != m_textIndex.cend()) {
        ++m_textUses[*it];
        return *it;
    }
    quint32 index;
    if (!m_freeTexts.empty()) {
        index = m_freeTexts.back();
        m_freeTexts.pop_back();
        m_texts[index] = text;
        m_textUses[index] = 1;
    } else {
        index = static_cast<quint32>(m_texts.size());
        m_texts.push_back(text);
        m_textUses.push_back(1);
    }
    m_textIndex.insert(text, index);
    return index;
}

void ItemRows::releaseText(quint32 index) {
    if (index == 0 || --m_textUses[index] > 0) return;
    // The lookup entry goes while the slot still holds the text, which is its key. The slot is
    // then reused, so the other rows' indexes stay valid.
    m_textIndex.remove(m_texts[index]);
    m_texts[index] = QString();
    m_freeTexts.push_back(index);
}

qint64 ItemRows::captionSpace() const {
    if (m_moreCaptions.empty()) return m_captions.size();
    // Blocks before the last count as full, even if a caption that did not fit left their end
    // unused, because captionAt counts the same way.
    return m_captions.size() + qint64(m_moreCaptions.size() - 1) * CaptionBlock + m_moreCaptions.back().size();
}

bool ItemRows::captionGarbageDue() const {
    return m_captionGarbage > MinCaptionGarbage && m_captionGarbage > captionSpace() / 2;
}

const char* ItemRows::captionData(const Row& row) const {
    if (row.captionBytes == 0) return "";
    if (row.captionAt < quint64(m_captions.size())) return m_captions.constData() + row.captionAt;
    // With 300 bytes in m_captions, a captionAt of 1,048,976 gives 1,048,676 here: block 1, byte
    // 100.
    const qint64 at = qint64(row.captionAt) - m_captions.size();
    return m_moreCaptions[std::size_t(at / CaptionBlock)].constData() + at % CaptionBlock;
}

void ItemRows::storeCaption(Row& row, QByteArrayView utf8) {
    if (m_moreCaptions.empty() || m_moreCaptions.back().size() + utf8.size() > CaptionBlock) {
        // A new block, its room taken at once (untouched room costs no memory), each caption whole in one.
        const qint64 end = m_captions.size() + qint64(m_moreCaptions.size() + 1) * CaptionBlock;
        // Positions are 32-bit, so the captions are packed before a block could reach past 4 GB.
        // Packing empties the block list, and the new block becomes the first.
        if (end > qint64(std::numeric_limits<quint32>::max())) compactCaptions();
        m_moreCaptions.emplace_back();
        m_moreCaptions.back().reserve(CaptionBlock);
    }
    QByteArray& block = m_moreCaptions.back();
    row.captionAt =
        static_cast<quint32>(m_captions.size() + qint64(m_moreCaptions.size() - 1) * CaptionBlock + block.size());
    row.captionBytes = static_cast<quint16>(utf8.size());
    block.append(utf8.data(), utf8.size());
}

void ItemRows::compactCaptions() {
    QByteArray packed;
    packed.reserve(captionSpace() - m_captionGarbage);
    for (Row& row : m_rows) {
        const quint32 at = static_cast<quint32>(packed.size());
        // The old position is read before it is overwritten, and the old buffers stay until the
        // last row has been copied.
        packed.append(captionData(row), row.captionBytes);
        row.captionAt = at;
    }
    m_captions = std::move(packed);
    m_moreCaptions.clear();
    m_captionGarbage = 0;
}

QByteArrayView ItemRows::captionUtf8(int index) const {
    const Row& row = at(index);
    return QByteArrayView(captionData(row), row.captionBytes);
}

QString ItemRows::caption(int index) const {
    return QString::fromUtf8(captionUtf8(index));
}

ItemRecord ItemRows::fields(int index) const {
    ItemRecord r;
    fieldsInto(index, &r);
    return r;
}

void ItemRows::fieldsInto(int index, ItemRecord* out) const {
    const Row& row = at(index);
    ItemRecord& r = *out;
    r.ID = row.id;
    const QByteArrayView utf8 = captionUtf8(index);
    r.Caption.resize(utf8.size()); // never more UTF-16 units than UTF-8 bytes
    QStringDecoder decoder(QStringDecoder::Utf8);
    QChar* end = decoder.appendToBuffer(r.Caption.data(), utf8);
    // Cuts the caption to what was decoded: "é" is 2 bytes but one unit.
    r.Caption.truncate(end - r.Caption.constData());
    r.LastUsed = row.lastUsed;
    r.CopiedFrom = m_texts[row.copiedFrom];
    r.Group = m_texts[row.group];
    r.ContentType = row.contentType;
    r.Protected = row.isProtected;
    r.Favorite = row.favorite;
    r.TimesUsed = row.timesUsed;
    r.ApplicationName = m_texts[row.application];
    r.ReminderDate = row.reminderDate;
    r.ItemSize = row.itemSize;
    r.WithReminder = row.withReminder;
    r.EventType = row.eventType;
    // A reused record may still hold the content of an earlier row.
    r.TheContent.clear();
}

void ItemRows::append(const ItemRecord& record, quint64 contentHash, ContentLocation where) {
    const QByteArray caption = CutToField(record.Caption, 255).toUtf8();
    appendStored(record, caption, contentHash, where);
}

void ItemRows::appendStored(const ItemRecord& r, QByteArrayView captionUtf8, quint64 contentHash,
                            ContentLocation where) {
    Row row;
    row.id = r.ID;
    CopyPlainFields(r, &row);
    row.copiedFrom = shareText(CutToField(r.CopiedFrom, 255));
    row.group = shareText(CutToField(r.Group, 50));
    row.application = shareText(CutToField(r.ApplicationName, 100));
    row.contentHash = contentHash;
    row.location = where;
    storeCaption(row, captionUtf8.first(std::min<qsizetype>(captionUtf8.size(), 0xFFFF)));
    m_rows.push_back(row);
}

void ItemRows::assign(int index, const ItemRecord& r) {
    Row& row = m_rows[std::size_t(index)];
    const QByteArray caption = CutToField(r.Caption, 255).toUtf8();
    // An unchanged caption keeps its bytes, so updating the other fields leaves no garbage behind.
    if (captionUtf8(index) != QByteArrayView(caption)) {
        dropCaption(row);
        storeCaption(row, caption);
    }
    auto replaceText = [this](quint32& slot, const QString& text) {
        // The new text is taken before the old one is released. If both are the same text with one
        // use, the count goes from 1 to 2 and back to 1; the other way round the slot would be
        // freed and filled again.
        const quint32 shared = shareText(text);
        releaseText(slot);
        slot = shared;
    };
    replaceText(row.copiedFrom, CutToField(r.CopiedFrom, 255));
    replaceText(row.group, CutToField(r.Group, 50));
    replaceText(row.application, CutToField(r.ApplicationName, 100));
    CopyPlainFields(r, &row);
    if (captionGarbageDue()) compactCaptions();
}

void ItemRows::setContent(int index, quint64 contentHash, ContentLocation where) {
    Row& row = m_rows[std::size_t(index)];
    row.contentHash = contentHash;
    row.location = where;
}

void ItemRows::erase(int first, int last) {
    for (int i = first; i <= last; ++i) {
        const Row& row = m_rows[std::size_t(i)];
        dropCaption(row);
        releaseText(row.copiedFrom);
        releaseText(row.group);
        releaseText(row.application);
    }
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    if (captionGarbageDue()) compactCaptions();
}

void ItemRows::eraseMarked(const std::vector<bool>& marked) {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Rows past the end of a shorter flag list are kept.
        if (std::size_t(i) < marked.size() && marked[std::size_t(i)]) {
            const Row& row = m_rows[i];
            dropCaption(row);
            releaseText(row.copiedFrom);
            releaseText(row.group);
            releaseText(row.application);
            continue;
        }
        // Kept rows slide down over removed ones in their order, so the IDs stay ascending.
        if (kept != i) m_rows[kept] = std::move(m_rows[i]);
        ++kept;
    }
    m_rows.resize(kept);
    if (captionGarbageDue()) compactCaptions();
}

int ItemRows::indexOfId(qint32 id) const {
    // Relies on ascending IDs. Among 2, 5 and 9, a search for 6 stops at 9, whose ID differs, and
    // gives -1.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id, [](const Row& r, qint32 v) { return r.id < v; });
    if (it == m_rows.end() || it->id != id) return -1;
    return static_cast<int>(it - m_rows.begin());
}
