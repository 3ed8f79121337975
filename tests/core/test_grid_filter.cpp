/*
 * Checks how LIKE patterns match text, how dates fall into groups and periods seen from a given
 * day, how filter conditions accept or reject item records, and what group rows and reminder hints
 * say. The day taken as today is passed in as a fixed date, so results do not depend on the clock.
 * Filter conditions build on the first two parts: one can carry a pattern or a date period, and
 * the matcher gets the day and the first weekday along with the filter.
 */
#include "browse/ColumnText.h"
#include "browse/GridColumns.h"
#include "browse/GridFilter.h"
#include "browse/LikePattern.h"
#include "browse/RelativeDates.h"

#include <gtest/gtest.h>

namespace {
// Its week runs from Monday the 14th to Sunday the 20th; expected values below are counted from
// this day, so moving it means reworking the tables.
const QDate kWednesday(2026, 12, 16);

// Noon by default keeps a value away from the day borders; cases that test a border pass hour 0 or
// 23.
QDateTime At(int y, int m, int d, int h = 12) {
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

ItemRecord Item(const QString& caption, const QDateTime& lastUsed = At(2026, 12, 16)) {
    ItemRecord r;
    r.Caption = caption;
    r.LastUsed = lastUsed;
    return r;
}
} // namespace

TEST(LikePattern, MatchesLikeSql) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // One character cannot serve two parts of a pattern: "a%a" needs two letters and "%aa%aa%"
    // needs four, so "aaa" fails. In "%ab%abc" against "ababc" the first "ab" has to take the
    // leading pair, since taking the later one would leave no "abc" for the end. A doubled percent
    // sign is two wildcards, not an escape, and an underscore needs exactly one character.
    const Case cases[] = {
        {"%word%", "a word here", true},
        {"%word%", "WORD", true},
        {"%word%", "wor d", false},
        {"% word %", "a word b", true}, // blanks kept inside the pattern
        {"% word %", "word b", false},
        {"% word %", "a word", false},
        {"%a_c%", "xxABCxx", true},
        {"%a_c%", "ac", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"a%c", "abbbc", true},
        {"a%c", "ab", false},
        {"a%a", "a", false},
        {"a%b%a", "aba", true},
        {"%ab%abc", "ababc", true},
        {"%aa%aa%", "aaa", false},
        {"%50%%", "50% off", true},
        {"", "", true},
        {"", "x", false},
        {"%", "", true},
        {"%%", "anything", true},
        {"_", "x", true},
        {"_", "", false},
        {"%_%_%", "ab", true},
        {"%_%_%", "a", false},
        {"%ÄPFEL%", "grüne äpfel", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LikePattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.match)
            << c.pattern << " / " << c.text;
    }
}

TEST(RelativeDates, GroupsSeenFromToday) {
    struct Case {
        QDateTime value;
        RelativeDateGroup group;
    };
    // Runs from the future back to the past, with cases on both sides of most borders. Nearer
    // groups win over wider ones: the 18th is in the current week but counts as future, and the
    // 15th is Yesterday, which leaves the 14th for ThisWeek. The 6th lies before last week (7th to
    // 13th), so it falls through to the month.
    const Case mondayWeeks[] = {
        {At(2026, 12, 18), RelativeDateGroup::InFuture},        {At(2026, 12, 17), RelativeDateGroup::Tomorrow},
        {At(2026, 12, 16, 0), RelativeDateGroup::Today},        {At(2026, 12, 15, 23), RelativeDateGroup::Yesterday},
        {At(2026, 12, 14), RelativeDateGroup::ThisWeek},        {At(2026, 12, 13), RelativeDateGroup::LastWeek},
        {At(2026, 12, 7), RelativeDateGroup::LastWeek},         {At(2026, 12, 6), RelativeDateGroup::EarlierThisMonth},
        {At(2026, 12, 1), RelativeDateGroup::EarlierThisMonth}, {At(2026, 11, 30), RelativeDateGroup::LastMonth},
        {At(2026, 11, 1), RelativeDateGroup::LastMonth},        {At(2026, 10, 31), RelativeDateGroup::EarlierThisYear},
        {At(2025, 12, 31), RelativeDateGroup::Older},           {QDateTime(), RelativeDateGroup::NoDate},
    };
    for (const Case& c : mondayWeeks)
        EXPECT_EQ(RelativeGroupOf(c.value, kWednesday, Qt::Monday), c.group) << c.value.toString().toStdString();

    // Yesterday wins over last week on a Monday; weeks starting on Sunday move the border.
    EXPECT_EQ(RelativeGroupOf(At(2026, 12, 13), QDate(2026, 12, 14), Qt::Monday), RelativeDateGroup::Yesterday);
    // With Sunday as first day the week is the 13th to the 19th, so the 13th moves from LastWeek
    // to ThisWeek.
    EXPECT_EQ(RelativeGroupOf(At(2026, 12, 13), kWednesday, Qt::Sunday), RelativeDateGroup::ThisWeek);
    // In January, December is last month and November of last year is older.
    EXPECT_EQ(RelativeGroupOf(At(2026, 12, 20), QDate(2027, 1, 5), Qt::Monday), RelativeDateGroup::LastMonth);
    EXPECT_EQ(RelativeGroupOf(At(2026, 11, 30), QDate(2027, 1, 5), Qt::Monday), RelativeDateGroup::Older);
    // After midnight the same item moves on.
    EXPECT_EQ(RelativeGroupOf(At(2026, 12, 16), kWednesday.addDays(1), Qt::Monday), RelativeDateGroup::Yesterday);
}

TEST(RelativeDates, LastUsedOffersNoEntriesThatLookIntoTheFuture) {
    QStringList offered;
    for (DatePeriod p : PastDatePeriods())
        offered.append(DatePeriodText(p));
    const QStringList future{"Tomorrow",     "Next 7 days", "Next week", "Next 14 days", "Next two weeks",
                             "Next 30 days", "Next month",  "Next year", "In future"};
    for (const QString& f : future)
        EXPECT_FALSE(offered.contains(f)) << f.toStdString();
    // Together with the loop above, the count shows that nothing else was dropped: a new period
    // must be offered or be listed as future here.
    EXPECT_EQ(offered.size() + future.size(), AllDatePeriods().size());
    for (const char* kept : {"Today", "Yesterday", "This week", "Last week", "Last month", "This year", "In past"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(kept))) << kept;
}

TEST(RelativeDates, PeriodsContainTheirDays) {
    struct Case {
        DatePeriod period;
        QDateTime value;
        bool in;
    };
    // Unlike the groups, periods overlap and cover their whole span: ThisWeek includes Sunday the
    // 20th although it lies ahead. Last7Days reaches back six days before today, so the 10th is in
    // and the 9th is out. Today belongs to neither InPast nor InFuture.
    const Case cases[] = {
        {DatePeriod::Today, At(2026, 12, 16, 23), true}, {DatePeriod::Today, At(2026, 12, 15), false},
        {DatePeriod::ThisWeek, At(2026, 12, 14), true},  {DatePeriod::ThisWeek, At(2026, 12, 20), true},
        {DatePeriod::ThisWeek, At(2026, 12, 13), false}, {DatePeriod::LastWeek, At(2026, 12, 7), true},
        {DatePeriod::LastWeek, At(2026, 12, 14), false}, {DatePeriod::Last7Days, At(2026, 12, 10), true},
        {DatePeriod::Last7Days, At(2026, 12, 9), false}, {DatePeriod::LastMonth, At(2026, 11, 30), true},
        {DatePeriod::LastYear, At(2025, 1, 1), true},    {DatePeriod::InPast, At(2026, 12, 15), true},
        {DatePeriod::InPast, At(2026, 12, 16), false},   {DatePeriod::InFuture, At(2026, 12, 17), true},
        {DatePeriod::Today, QDateTime(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatePeriodContains(c.period, c.value, kWednesday, Qt::Monday), c.in)
            << DatePeriodText(c.period).toStdString() << " " << c.value.toString().toStdString();
}

TEST(GridFilter, ConditionsOnColumns) {
    ItemRecord report = Item("Quarterly Report");
    report.Group = "Work";
    report.CopiedFrom = "";
    ItemRecord note = Item("note", At(2026, 11, 2));
    note.Group = "";
    note.Favorite = true;

    // Conditions go through setCondition in the order given, which also switches the filter on; a
    // direct append to the list does not.
    auto accepts = [](std::initializer_list<FilterCondition> conditions, const ItemRecord& r) {
        GridFilter f;
        for (const FilterCondition& c : conditions)
            f.setCondition(c);
        return FilterMatcher(f, kWednesday, Qt::Monday).accepts(r);
    };
    using Op = FilterCondition::Op;
    EXPECT_TRUE(accepts({{GridCol::Caption, Op::Like, "%REPORT%"}}, report));
    EXPECT_FALSE(accepts({{GridCol::Caption, Op::Like, "%REPORT%"}}, note));
    EXPECT_TRUE(accepts({{GridCol::Group, Op::Equal, "work"}}, report));  // case ignored
    EXPECT_TRUE(accepts({{GridCol::Group, Op::Equal, QString()}}, note)); // null and empty alike
    EXPECT_TRUE(accepts({{GridCol::Group, Op::Blanks, {}}}, note));
    EXPECT_FALSE(accepts({{GridCol::Group, Op::NonBlanks, {}}}, note));
    EXPECT_TRUE(accepts({{GridCol::Favorite, Op::Equal, true}}, note));
    EXPECT_TRUE(accepts({{GridCol::LastUsed, Op::InPeriod, int(DatePeriod::Today)}}, report));
    EXPECT_FALSE(accepts({{GridCol::LastUsed, Op::InPeriod, int(DatePeriod::Today)}}, note));
    // The month is coded as year times 100 plus month: 2026 * 100 + 11 = 202611.
    EXPECT_TRUE(accepts({{GridCol::LastUsed, Op::InMonth, 202611}}, note));
    EXPECT_TRUE(accepts({{GridCol::LastUsed, Op::InYear, 2026}}, note));
    // All conditions must hold; a second condition on a column replaces the first.
    EXPECT_FALSE(accepts({{GridCol::Caption, Op::Like, "%report%"}, {GridCol::Favorite, Op::Equal, true}}, report));
    // "note" has no x, so this passes only because the second pattern took the place of the first.
    EXPECT_TRUE(accepts({{GridCol::Caption, Op::Like, "%x%"}, {GridCol::Caption, Op::Like, "%note%"}}, note));

    GridFilter off;
    off.conditions.append({GridCol::Caption, Op::Like, "%nothing%"});
    EXPECT_TRUE(FilterMatcher(off, kWednesday, Qt::Monday).accepts(note)); // switched off
}

TEST(GridFilter, JsonRoundTrip) {
    using Op = FilterCondition::Op;
    GridFilter f;
    f.setCondition({GridCol::Caption, Op::Like, "% a_b %"});
    f.setCondition({GridCol::LastUsed, Op::InPeriod, int(DatePeriod::LastWeek)});
    f.setCondition({GridCol::Favorite, Op::Equal, true});
    f.setCondition({GridCol::ItemSize, Op::Equal, 12.345});
    f.setCondition({GridCol::Group, Op::Blanks, {}});
    f.setCondition({GridCol::ApplicationName, Op::Equal, "Kate"});
    const GridFilter back = GridFilter::fromJson(f.toJson());
    EXPECT_EQ(back.active, true);
    ASSERT_EQ(back.conditions.size(), f.conditions.size());
    // Meets all six conditions at once: the underscore takes the hyphen, the outer blanks must
    // survive the JSON, the 8th lies in last week, the group is left blank and the application
    // name differs only in case.
    ItemRecord r = Item(" a-b ", At(2026, 12, 8));
    r.Favorite = true;
    r.ItemSize = 12.345;
    r.ApplicationName = "kate";
    EXPECT_TRUE(FilterMatcher(back, kWednesday, Qt::Monday).accepts(r));
    // The LastWeek condition is the one whose result shifts with the current day.
    EXPECT_TRUE(back.usesToday());
}

TEST(ColumnText, GroupRowsOfPictureColumnsNameTheirValue) {
    DisplaySettings s;
    s.today = kWednesday;
    ItemRecord r = Item("x");
    EXPECT_EQ(GroupValueText(r, GridCol::Favorite, s), "Favorite: No");
    EXPECT_EQ(GroupValueText(r, GridCol::Protected, s), "Protected: No");
    EXPECT_EQ(GroupValueText(r, GridCol::WithReminder, s), "Reminder: No");
    r.Favorite = r.Protected = true;
    r.WithReminder = 4;
    EXPECT_EQ(GroupValueText(r, GridCol::Favorite, s), "Favorite: Yes");
    EXPECT_EQ(GroupValueText(r, GridCol::Protected, s), "Protected: Yes");
    EXPECT_EQ(GroupValueText(r, GridCol::WithReminder, s), "Reminder: Yes");
    r.WithReminder = 2; // only 4 means a reminder
    EXPECT_EQ(GroupValueText(r, GridCol::WithReminder, s), "Reminder: No");
    // A date column is grouped by its relative name, so this text depends on s.today matching the
    // item's default last use.
    EXPECT_EQ(GroupValueText(r, GridCol::LastUsed, s), "Today");
    // Data cells of picture columns show no text.
    EXPECT_EQ(CellText(r, GridCol::Favorite, s), "");
}

TEST(ColumnText, ReminderHintCountsMinutesWithoutSign) {
    const QLocale c = QLocale::c();
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    ItemRecord r = Item("x");
    EXPECT_EQ(ReminderHint(r, now, c), "No reminder for this item");
    r.ReminderDate = now.addSecs(90 * 60);
    EXPECT_EQ(ReminderHint(r, now, c), "No reminder for this item"); // WithReminder 0
    r.WithReminder = 4;
    // 90 * 60 seconds are 90 minutes. Only the end is compared, which leaves the wording before
    // the bracket free.
    EXPECT_TRUE(ReminderHint(r, now, c).endsWith("(90.00 minute(s) remaining)"))
        << ReminderHint(r, now, c).toStdString();
    // 2000 * 60 + 30 seconds in the past is -2000.5 minutes; the hint drops the sign and keeps two
    // decimals.
    r.ReminderDate = now.addSecs(-(2000 * 60 + 30));
    EXPECT_TRUE(ReminderHint(r, now, c).endsWith("(2,000.50 minute(s) remaining)"))
        << ReminderHint(r, now, c).toStdString();
}
