#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A "like" pattern: "%" stands for any series of characters, "_" for any single character, every
// other character for itself without regard to case. The whole text must match, so "%word%" finds
// the word anywhere.
class LikePattern {
public:
    LikePattern() = default;
    explicit LikePattern(const QString& pattern);

    bool matches(QStringView text) const;
    const QString& pattern() const { return m_pattern; }

private:
    // A run of characters between two "%"; "_" stays in it as the any-character mark.
    struct Segment {
        QString folded;
        bool hasAnyChar = false;
    };
    // Whether the segment matches the text at pos; where it matches first from pos on, or -1.
    static bool matchesAt(const Segment& segment, QStringView text, qsizetype pos);
    static qsizetype find(const Segment& segment, QStringView text, qsizetype from);

    QString m_pattern;
    std::vector<Segment> m_segments;
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
};
