/*
 * Drives ReminderScheduler with a fake clock over a repository in a temporary folder, then checks
 * which open target a caption leads to. Reminders are fields of an item; start announces those
 * already due, and later ones come out when passSecs moves the clock and calls check. The spy
 * keeps one id list per remindersDue signal, so tests compare whole announcements. No test waits
 * for real time.
 */
#include "FakeClock.h"
#include "TempWorkingFolder.h"
#include "reminders/OpenTarget.h"
#include "reminders/ReminderScheduler.h"
#include "repository/Repository.h"
#include "settings/SettingsFile.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
struct SchedulerFixture : ::testing::Test {
    TempWorkingFolder t;
    IniObject settings;
    // Two minutes before midnight, so a reminder 120 seconds ahead falls due at 00:00 of the next
    // day.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(23, 58))};
    ItemSourceInfo source;
    std::unique_ptr<Repository> repo;
    std::unique_ptr<ReminderScheduler> scheduler;
    std::unique_ptr<QSignalSpy> due;

    void SetUp() override {
        ASSERT_TRUE(SaveSettings(t.folders.SettingsFolder, settings));
        open();
    }
    void open() {
        // The scheduler was built on the old repository, which the next line destroys, so it has
        // to go first.
        scheduler.reset();
        repo = std::make_unique<Repository>(t.folders, settings, clock, source);
        ASSERT_TRUE(repo->LoadRepository(true));
        scheduler = std::make_unique<ReminderScheduler>(*repo, clock);
        // A new spy starts empty, so after a restart announcements() holds nothing from before it.
        due = std::make_unique<QSignalSpy>(scheduler.get(), &ReminderScheduler::remindersDue);
    }
    // remindInSecs counts from the fake clock's present, and a negative value puts the reminder in
    // the past. With on false the reminder fields stay as AddItem left them.
    qint32 add(const QString& text, qint64 remindInSecs = 0, bool on = true) {
        const qint32 id = repo->AddItem(text, 0).id;
        if (on)
            repo->UpdateItems({id}, [&](ItemRecord& r) {
                r.WithReminder = 4;
                r.ReminderDate = clock.now().addSecs(remindInSecs);
            });
        return id;
    }
    // The IDs of every announcement so far, in order.
    QList<QList<qint32>> announcements() const {
        QList<QList<qint32>> all;
        for (const QList<QVariant>& args : *due)
            all.append(args.at(0).value<QList<qint32>>());
        return all;
    }
    void passSecs(qint64 secs) {
        // The clock has to move before the check, which would otherwise judge by the old time.
        clock.advanceSecs(secs);
        scheduler->check(); // what the timer does when it fires
    }
};
} // namespace

TEST_F(SchedulerFixture, DueNowDueInThePastAndTwoAtTheSameSecondAreAnnouncedOnce) {
    const qint32 past = add("past", -3600), now = add("now", 0), later1 = add("later1", 120),
                 later2 = add("later2", 120);
    add("no reminder", 60, false);
    scheduler->start();
    // Both overdue reminders share one signal, the earlier due time first.
    ASSERT_EQ(announcements().size(), 1);
    EXPECT_EQ(announcements()[0], QList<qint32>({past, now}));
    // The item added with on false is 60 seconds ahead in the call but has no reminder, so the
    // next due time is that of the pair at 120.
    EXPECT_EQ(scheduler->nextDue(), clock.now().addSecs(120));
    // The next reminder is 120000 ms away, yet the wait is cut to 15000.
    EXPECT_EQ(scheduler->timerWaitMs(), 15000) << "never waits longer than the re-check span";

    passSecs(60);
    EXPECT_EQ(announcements().size(), 1) << "announced reminders are not repeated";
    passSecs(60); // past midnight: the day change does not matter
    ASSERT_EQ(announcements().size(), 2);
    EXPECT_EQ(announcements()[1], QList<qint32>({later1, later2}));
    // With nothing left to announce, nextDue gives an invalid date instead of an old one.
    EXPECT_FALSE(scheduler->nextDue().isValid());
}

TEST_F(SchedulerFixture, ClockChangesAndSleepAreNoticedAtTheNextCheck) {
    const qint32 id = add("in an hour", 3600);
    scheduler->start();
    EXPECT_TRUE(announcements().isEmpty());
    // The machine slept (or the clock was set forward) for two hours: the next check finds it.
    passSecs(7200);
    ASSERT_EQ(announcements().size(), 1);
    EXPECT_EQ(announcements()[0], QList<qint32>({id}));
    // A clock set back does not announce it again.
    passSecs(-7200);
    // Going back two hours puts the reminder in the future again, and this step makes it due a
    // second time. Its silence therefore rests on remembering what was announced, not on comparing
    // times.
    passSecs(7200);
    EXPECT_EQ(announcements().size(), 1);
}

TEST_F(SchedulerFixture, SnoozeAndDismissWriteTheFieldsAndSurviveARestart) {
    const qint32 a = add("a", 0), b = add("b", 0);
    scheduler->start();
    ASSERT_EQ(announcements().size(), 1);
    // A snooze counts from the present, not from the old due time. It also takes the id out of
    // announced(), since a remembered id would stay quiet when it falls due again.
    scheduler->snooze({a}, 5 * 60);
    EXPECT_EQ(repo->table().findById(a)->ReminderDate, clock.now().addSecs(300));
    EXPECT_EQ(repo->table().findById(a)->WithReminder, 4);
    EXPECT_FALSE(scheduler->announced().contains(a));
    scheduler->dismiss({b});
    EXPECT_EQ(repo->table().findById(b)->WithReminder, 0);
    EXPECT_FALSE(scheduler->announced().contains(b));

    // Restart before the snooze ends: nothing due at start; then it comes back.
    open();
    scheduler->start();
    EXPECT_TRUE(announcements().isEmpty());
    EXPECT_EQ(repo->table().findById(b)->WithReminder, 0);
    // The snooze ends 300 seconds on: at 299 nothing comes, and one second later, at exactly the
    // due time, it does.
    passSecs(299);
    EXPECT_TRUE(announcements().isEmpty());
    passSecs(1);
    ASSERT_EQ(announcements().size(), 1);
    EXPECT_EQ(announcements()[0], QList<qint32>({a}));
}

TEST_F(SchedulerFixture, CancelledOrDeletedRemindersAreForgotten) {
    const qint32 a = add("a", 60), b = add("b", 60);
    scheduler->start();
    // Both changes go through the repository and not the scheduler, which must still drop the two
    // reminders before they fall due.
    repo->UpdateItems({a}, [](ItemRecord& r) { r.WithReminder = 0; }); // cancelled from the grid
    repo->DeleteItems({b});
    passSecs(120);
    EXPECT_TRUE(announcements().isEmpty());
    EXPECT_EQ(scheduler->reminderCount(), 0);
    // A wait of -1 means that no reminder is left to wait for.
    EXPECT_EQ(scheduler->timerWaitMs(), -1);
}

TEST_F(SchedulerFixture, AThousandRemindersAmongManyItemsAreFoundWithoutWalkingTheTable) {
    std::vector<ItemRecord> rows;
    const int items = 100000;
    for (int i = 0; i < items; ++i) {
        ItemRecord r;
        r.ID = i + 1;
        r.Caption = r.TheContent = QString::number(i);
        r.LastUsed = clock.now();
        // Rows 0, 100, 200 and so on give 1000 reminders, due from 60 to 1059 seconds ahead.
        if (i % 100 == 0) {
            r.WithReminder = 4;
            r.ReminderDate = clock.now().addSecs(60 + i / 100); // one per second from a minute on
        }
        rows.push_back(r);
    }
    repo->table().reset(std::move(rows), items + 1);
    scheduler->start();
    EXPECT_EQ(scheduler->reminderCount(), 1000);
    EXPECT_TRUE(announcements().isEmpty());
    passSecs(60);
    ASSERT_EQ(announcements().size(), 1);
    EXPECT_EQ(announcements()[0].size(), 1);
    // One reminder is due at second 60, and looking at the one for second 61 ends the search,
    // which makes two visits.
    EXPECT_LE(scheduler->lastCheckVisited(), 2);
    passSecs(10);
    ASSERT_EQ(announcements().size(), 2);
    // Seconds 61 to 70 bring ten reminders. With the next one that is eleven visits, inside the
    // bound of 12.
    EXPECT_EQ(announcements()[1].size(), 10);
    EXPECT_LE(scheduler->lastCheckVisited(), 12) << "a check looks at the due reminders and the next one only";
}

TEST(OpenTarget, FourCasesInOrder) {
    const QString wf = "/data/";
    // These two answers overlap on .txt: notes.txt is a text file and has a program, and the
    // program wins. notes.log has none, so it goes to the text editor.
    auto textFiles = [](const QString& path) { return path.endsWith(".txt") || path.endsWith(".log"); };
    auto programs = [](const QString& ext) { return ext == ".txt"; };
    struct Case {
        QString caption;
        OpenTarget expected;
    } cases[] = {
        {"notes.log", {OpenTarget::Kind::TextEditor, "/data/notes.log"}},
        {"notes.txt", {OpenTarget::Kind::Path, "/data/notes.txt"}}, // its extension has a program
        {"HTTPS://Example.org/A", {OpenTarget::Kind::Url, "HTTPS://Example.org/A"}},
        {"www.example.org", {OpenTarget::Kind::Url, "www.example.org"}},
        {"ann@example.org", {OpenTarget::Kind::Mail, "mailto:ann@example.org"}},
        {"photo.jpg", {OpenTarget::Kind::Path, "/data/photo.jpg"}},
        {"project", {OpenTarget::Kind::Path, "/data/project"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseOpenTarget(c.caption, wf, textFiles, programs), c.expected) << c.caption.toStdString();
    // The extension starts at the last dot and includes it; a name without a dot gives an empty
    // string.
    EXPECT_EQ(ExtensionOf("a.b.txt"), ".txt");
    EXPECT_EQ(ExtensionOf("README"), "");
}
