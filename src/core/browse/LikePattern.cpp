/*
 * Matches text against a pattern that the constructor cuts once into case-folded segments at each
 * "%". matches pins the first and last segment to the ends of the text where no "%" stands there,
 * then places the others from left to right in the space between. No backtracking is needed.
 */
#include "browse/LikePattern.h"

namespace {
constexpr QChar kAnyChar = u'_';

inline QChar Fold(QChar c) {
    return c.toCaseFolded();
}
} // namespace

LikePattern::LikePattern(const QString& pattern) : m_pattern(pattern) {
    m_anchoredStart = !pattern.startsWith(u'%');
    m_anchoredEnd = !pattern.endsWith(u'%');
    Segment current;
    for (QChar c : pattern) {
        if (c == u'%') {
            // Neighbouring "%" leave an empty segment, which is dropped, so "a%%b" works like
            // "a%b".
            if (!current.folded.isEmpty()) m_segments.push_back(std::move(current));
            current = Segment{};
            continue;
        }
        if (c == kAnyChar) current.hasAnyChar = true;
        current.folded.append(c == kAnyChar ? c : Fold(c));
    }
    if (!current.folded.isEmpty()) m_segments.push_back(std::move(current));
}

bool LikePattern::matchesAt(const Segment& segment, QStringView text, qsizetype pos) {
    const qsizetype n = segment.folded.size();
    if (pos + n > text.size()) return false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar p = segment.folded.at(i);
        if (p == kAnyChar) continue;
        if (Fold(text.at(pos + i)) != p) return false;
    }
    return true;
}

qsizetype LikePattern::find(const Segment& segment, QStringView text, qsizetype from) {
    // Without "_" a plain search is enough; the loop below tries each position, since "_" has to
    // accept whatever character it meets.
    if (!segment.hasAnyChar) return text.indexOf(QStringView(segment.folded), from, Qt::CaseInsensitive);
    for (qsizetype pos = from; pos + segment.folded.size() <= text.size(); ++pos) {
        if (matchesAt(segment, text, pos)) return pos;
    }
    return -1;
}

bool LikePattern::matches(QStringView text) const {
    if (m_segments.empty()) // "" matches only the empty text; "%" (or "%%") everything
        return m_pattern.isEmpty() ? text.isEmpty() : true;
    std::size_t first = 0;
    std::size_t last = m_segments.size(); // one past the last segment still to place
    qsizetype pos = 0;
    qsizetype end = text.size();
    if (m_anchoredStart) {
        if (!matchesAt(m_segments.front(), text, 0)) return false;
        pos = m_segments.front().folded.size();
        first = 1;
        // One segment anchored at both ends means a pattern without "%". matchesAt has checked
        // only the beginning, so the length decides: "abc" must not match "abcd".
        if (m_segments.size() == 1 && m_anchoredEnd) return pos == text.size();
    }
    if (m_anchoredEnd && last > first) {
        const Segment& tail = m_segments.back();
        const qsizetype at = text.size() - tail.folded.size();
        // The tail must not reuse characters of the head: for "ab%ba" and "aba" the tail would
        // start at 1, before pos 2, so there is no match.
        if (at < pos || !matchesAt(tail, text, at)) return false;
        end = at;
        --last;
    }
    // The segments in between: the leftmost place of each leaves the most room for the rest.
    for (std::size_t i = first; i < last; ++i) {
        const qsizetype at = find(m_segments[i], text.left(end), pos);
        if (at < 0) return false;
        pos = at + m_segments[i].folded.size();
    }
    return true;
}
