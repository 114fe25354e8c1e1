/*
 * Writes the notes on workers: four fixed ones for a single worker, then ninety drawn at random
 * from the roster. Both kinds pass through the add lambda, which stamps a note with its own day
 * and time and pads the author. The fixed notes use no random draws, so they are the same for a
 * given day whatever the seed.
 */
#include "demo/demo_notes.h"

#include <QDateTime>

namespace {

const std::vector<QString> kComments = {
    "Arrived late, bus delay.",
    "Very careful with the young plants, good spacing work.",
    "Asked for a change to the late shift from next month.",
    "Forgot to clock out; supervisor added the end punch.",
    "Completed forklift refresher training.",
    "Left early for a medical appointment.",
    "Harvest quality check: 2 % rejects, well below target.",
    "Reminded about wearing gloves in the spray area.",
    "Covered for the packhouse during the order peak.",
    "Badge replaced, the old one no longer reads at clock 3.",
    "Trained two new starters on deleafing.",
    "Requested a day off next Friday; approved.",
};

const QString kAuthors[] = {QStringLiteral("SUPER"), QStringLiteral("HR")};

}  // namespace

void writeNotes(DemoContext& context, const std::vector<DemoWorker>& roster) {
    // The note's day and the time of its last change are separate columns; two notes on one day
    // differ only in the latter's time.
    TableWriter notes(context.db, QStringLiteral("worker_note"),
                      {"employee", "note_date", "comment", "modified", "modifier"});
    // The author is stored blank-padded to eight characters, as it is read back.
    auto add = [&](int employee, const QDate& day, const QString& comment, const QTime& time, const QString& author) {
        // "HR" gains six blanks and "SUPER" three. leftJustified() does not cut, so a longer name
        // would keep its full length.
        notes.add({employee, day, comment, QDateTime(day, time), author.leftJustified(8)});
    };

    // On 29 February this gives 28 February, as QDate takes the last valid day of the month.
    const QDate yearAgo = context.today.addYears(-1);
    add(demo_worker::TwoLiveOneVoided, yearAgo, QStringLiteral("Annual review: reliable, wants to learn grafting."),
        QTime(10, 15), kAuthors[0]);
    add(demo_worker::TwoLiveOneVoided, yearAgo.addDays(-1), QStringLiteral("Review meeting moved to tomorrow."),
        QTime(16, 40), kAuthors[0]);
    const QDate recent = context.today.addDays(-3);
    add(demo_worker::TwoLiveOneVoided, recent, QStringLiteral("Started on the transplanting line."), QTime(7, 5),
        kAuthors[0]);
    add(demo_worker::TwoLiveOneVoided, recent, QStringLiteral("Moved back to seeding after lunch."), QTime(13, 20),
        kAuthors[1]);

    // Counted in days because months differ in length; the draw below then stays within thirteen
    // months of today.
    const int span = int(context.today.addMonths(-13).daysTo(context.today));
    for (int i = 0; i < 90; ++i) {
        // Workers are drawn with repeats, so one may get several notes and another none. The
        // roster must not be empty.
        const DemoWorker& worker = context.random.pick(roster);
        const QDate day = context.today.addDays(-context.random.between(0, span));
        const QTime time(context.random.between(7, 17), context.random.between(0, 59), context.random.between(0, 59));
        add(worker.employee, day, context.random.pick(kComments), time, kAuthors[context.random.between(0, 1)]);
    }
}
