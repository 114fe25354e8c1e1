// Punch corrections on record: each add, void, restore and change leaves one
// audit row written with it, and a failed one leaves nothing at all.
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

// One worker for each situation: corrected step by step, target of failing calls, moved between
// teams, and never seen by SUPER.
constexpr int kCorrected = 7001, kFailing = 7002, kMoved = 7003, kHidden = 7004;
// Numbers from the reason list; the history shows them as Forgot to punch and Wrong activity.
constexpr int kForgot = 1, kWrongActivity = 2;

wire::Param commentParam(const std::string& text) { return {"COMMENT", wire::Value::string(text, wire::Type::WideString)}; }

// The activity is fixed to Packing, which the audit texts show as 107. The default comment is the
// one expected in the first row of the history.
std::vector<wire::Param> addParams(int employee, const QDateTime& starting, int reason = kForgot,
                                   const std::string& comment = "badge left at home") {
    return {intParam("EMPLOYEE", employee), dateTimeParam("STARTING", starting), intParam("ACTIVITY", Packing),
            intParam("GREENHOUSE", 3),      intParam("PHASE", 4),                intParam("PATH", 301),
            intParam("REASON", reason),     commentParam(comment)};
}

// Void and restore need only the punch's number and a reason, as the punch keeps its time and
// activity.
std::vector<wire::Param> byNumber(long long workId, int reason = kForgot, const std::string& comment = "") {
    return {intParam("WORKID", workId), intParam("REASON", reason), commentParam(comment)};
}

// WORKID names the punch to replace; STARTING and ACTIVITY are the new values.
std::vector<wire::Param> changeParams(long long workId, const QDateTime& starting, int activity,
                                      int reason = kWrongActivity) {
    return {intParam("WORKID", workId), dateTimeParam("STARTING", starting), intParam("ACTIVITY", activity),
            intParam("REASON", reason), commentParam("")};
}

class Corrections : public LabourSuite {
protected:
    // The first argument of at() counts days back from today: at(1, 6) is yesterday at six and
    // at(-400, 6) is 400 days ahead.
    void populate(LabourPlant& p) override {
        p.worker(kCorrected);
        p.worker(kFailing);
        p.work(kFailing, {p.at(1, 6)});
        // In team 1 until two days ago, then in team 3, which SUPER does not see.
        p.worker(kMoved);
        p.team(kMoved, p.today().addDays(-2), 3);
        // One punch on each side of the move: SUPER may see the worker three days ago but not
        // yesterday.
        p.work(kMoved, {p.at(3, 6)});
        p.work(kMoved, {p.at(1, 6)});
        p.worker(kHidden, 3);
        p.work(kHidden, {p.at(1, 6)});
    }

    // The timetype is part of the search because a voided punch stays in the table with its
    // starting time. By default only a live one is found.
    long long punchAt(int employee, const QDateTime& starting, int timetype = Live) {
        return rig->scalar("SELECT work_id FROM work_data WHERE employee = ? AND starting = ? AND timetype = ?",
                           {employee, starting, timetype})
            .toLongLong();
    }
    // A table name cannot be bound as a parameter, so it is joined into the SQL; callers pass
    // fixed names.
    int count(const QString& table) { return rig->scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    // Returns the raw answer, so that a test can check a refusal's status and error text.
    server_test::Answer execute(const std::string& provider, const std::vector<wire::Param>& params) {
        return rig->call(provider, "execute", params);
    }
};

TEST_P(Corrections, EveryCorrectionIsOnRecordWithBeforeAfterWhoWhenAndWhy) {
    const QDateTime ten = plant->at(1, 10), quarterPast = plant->at(1, 10, 15);
    ASSERT_EQ(execute("LM_AddPunch", addParams(kCorrected, ten)).status, 200);
    const long long added = punchAt(kCorrected, ten);
    ASSERT_GT(added, 0);
    struct Step {
        const char* provider;
        std::vector<wire::Param> params;
        const char* audit;  // action, before and after as the history shows them
    };
    // The steps depend on their order, and the state after one is the state before the next.
    // Timetype 0 is live and -11 voided; a live punch cannot be restored, so the void has to come
    // first.
    const std::vector<Step> steps = {
        {"LM_VoidPunch", byNumber(added, kForgot, "double tap"), "VOID 10:00 107 0 -> 10:00 107 -11"},
        {"LM_RestorePunch", byNumber(added), "RESTORE 10:00 107 -11 -> 10:00 107 0"},
        {"LM_ChangePunch", changeParams(added, quarterPast, Harvesting), "CHANGE 10:00 107 0 -> 10:15 104 0"},
    };
    for (const Step& step : steps) {
        const server_test::Answer answer = execute(step.provider, step.params);
        EXPECT_EQ(answer.status, 200) << step.provider << ": " << answer.error();
    }
    // A change does not edit the row. It voids the old punch and stores a new one under another
    // number, so the old number must now read as voided.
    const long long changed = punchAt(kCorrected, quarterPast);
    ASSERT_GT(changed, 0);
    EXPECT_EQ(rig->scalar("SELECT timetype FROM work_data WHERE work_id = ?", {added}).toInt(), Voided);

    // Asked with the new punch's number, the history still goes back to the add of the old one and
    // gives four rows, oldest first.
    const wire::Rows history = rig->open("LM_PunchHistory", {intParam("WORKID", changed)});
    std::vector<std::string> shown;
    for (std::size_t r = 0; r < history.rowCount(); ++r) {
        // Cuts hours and minutes out of an ISO stamp: ten characters of date and one separator
        // come first, so 2026-12-19T10:15:00 gives 10:15. A missing time becomes a dash.
        const auto stamp = [&](const char* column) {
            const std::string text = cellText(history, r, column);
            return text.empty() ? std::string("-") : text.substr(11, 5);
        };
        shown.push_back(cellText(history, r, "ACTION") + " " + stamp("BEFORE_STARTING") + " " +
                        cellText(history, r, "BEFORE_ACTIVITY") + " " + cellText(history, r, "BEFORE_TIMETYPE") +
                        " -> " + stamp("AFTER_STARTING") + " " + cellText(history, r, "AFTER_ACTIVITY") + " " +
                        cellText(history, r, "AFTER_TIMETYPE"));
        EXPECT_EQ(cellText(history, r, "USERNAME"), "SUPER");
        const QDateTime when = QDateTime::fromString(QString::fromStdString(cellText(history, r, "STAMP")), Qt::ISODate);
        EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTime())), 60) << "the server's time";
    }
    // An add has nothing before it. Its empty activity and timetype leave only their spaces, hence
    // the three before the arrow.
    std::vector<std::string> expected = {"ADD -   -> 10:00 107 0"};
    for (const Step& step : steps) expected.push_back(step.audit);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(columnText(history, "REASON"), (std::vector<std::string>{"Forgot to punch", "Forgot to punch",
                                                                       "Forgot to punch", "Wrong activity"}));
    EXPECT_EQ(columnText(history, "COMMENT")[0], "badge left at home");
    EXPECT_EQ(columnText(history, "COMMENT")[1], "double tap");
    // The row of the change carries the number of the punch that replaced the old one, which ties
    // the two together.
    EXPECT_EQ(cellText(history, 3, "NEWWORKID"), std::to_string(changed));

    // The grid shows the last change of each punch; the new one was made by the change.
    const wire::Rows punches =
        rig->open("LM_Punches", {intParam("EMPLOYEE", kCorrected), dateParam("DAY", ten.date())});
    // The voided punch of 10:00 comes before the live one of 10:15. Both show Wrong activity as
    // the reason, since one change touched them both.
    EXPECT_EQ(columnText(punches, "TIMETYPE"), (std::vector<std::string>{"-11", "0"}));
    EXPECT_EQ(columnText(punches, "CHANGEDBY"), (std::vector<std::string>{"SUPER", "SUPER"}));
    EXPECT_EQ(columnText(punches, "CHANGEREASON"), (std::vector<std::string>{"Wrong activity", "Wrong activity"}));
    EXPECT_EQ(columnText(punches, "MODIFIER"), (std::vector<std::string>{"SUPER", "SUPER"}));
    EXPECT_EQ(cellText(punches, 1, "ACTIVITYNAME"), "Harvesting");
}

TEST_P(Corrections, AFailedCorrectionLeavesNeitherThePunchChangeNorItsAuditRow) {
    const long long punch = punchAt(kFailing, plant->at(1, 6));
    const long long moved = punchAt(kMoved, plant->at(1, 6));
    struct Case {
        const char* story;
        const char* provider;
        std::vector<wire::Param> params;
        int status;
    };
    // 400 stands for unusable values, 404 for an unknown punch, 409 for a punch in the wrong state
    // and 403 for a worker SUPER does not see on that day. The comment has 501 characters, one
    // over the limit.
    const std::vector<Case> cases = {
        // The void is written before the new punch fails: both must go.
        {"change to a day without a fiscal week", "LM_ChangePunch",
         changeParams(punch, plant->at(-400, 6), Packing), 400},
        {"a reason not in the list", "LM_VoidPunch", byNumber(punch, 99), 400},
        {"a comment over 500 characters", "LM_VoidPunch", byNumber(punch, kForgot, std::string(501, 'x')), 400},
        {"no such punch", "LM_VoidPunch", byNumber(punch + 100000), 404},
        {"restore a live punch", "LM_RestorePunch", byNumber(punch), 409},
        {"a worker of a team not seen", "LM_VoidPunch", byNumber(punchAt(kHidden, plant->at(1, 6))), 403},
        {"a worker no longer seen on the punch's day", "LM_VoidPunch", byNumber(moved), 403},
        {"an add for a worker not seen", "LM_AddPunch", addParams(kHidden, plant->at(1, 9)), 403},
        {"an add on a day he is not seen", "LM_AddPunch", addParams(kMoved, plant->at(0, 9)), 403},
        {"change to a day he is not seen", "LM_ChangePunch", changeParams(punchAt(kMoved, plant->at(3, 6)),
                                                                          plant->at(1, 7), Packing), 403},
    };
    // Taken once before all cases, so a row left behind by one case also fails those after it.
    const int work = count("work_data"), audits = count("punch_audit");
    for (const Case& c : cases) {
        const server_test::Answer answer = execute(c.provider, c.params);
        EXPECT_EQ(answer.status, c.status) << c.story << ": " << answer.error();
        EXPECT_FALSE(answer.error().empty()) << c.story;
        EXPECT_EQ(count("work_data"), work) << c.story;
        EXPECT_EQ(count("punch_audit"), audits) << c.story;
        // Looks at the same punch after every case; for the failed change it shows that the void
        // was rolled back too.
        EXPECT_EQ(rig->scalar("SELECT timetype FROM work_data WHERE work_id = ?", {punch}).toInt(), Live) << c.story;
    }
    // The same inside a write key's transaction, which the key then does not keep.
    rig->client().setWriteKey("failing-change-1");
    EXPECT_EQ(execute("LM_ChangePunch", changeParams(punch, plant->at(-400, 6), Packing)).status, 400);
    // The key would otherwise go out with the calls that follow.
    rig->client().setWriteKey("");
    EXPECT_EQ(count("punch_audit"), audits);
    EXPECT_EQ(rig->scalar("SELECT timetype FROM work_data WHERE work_id = ?", {punch}).toInt(), Live);
    // A second void of one punch is refused and recorded once.
    rig->client().setWriteKey("");
    // Has to stay at the end, because it really voids the punch that the checks above expect to be
    // live.
    EXPECT_EQ(execute("LM_VoidPunch", byNumber(punch)).status, 200);
    EXPECT_EQ(execute("LM_VoidPunch", byNumber(punch)).status, 409);
    EXPECT_EQ(count("punch_audit"), audits + 1);
}

TEST_P(Corrections, ReadsAreForTheWorkersOfTheSessionsTeamsOnTheDay) {
    const long long hidden = punchAt(kHidden, plant->at(1, 6));
    // The moved worker is asked for today, after his move, and below for three days ago, before
    // it. Only the day differs, so the right to read depends on the team he had then.
    for (const auto& [provider, params] : std::vector<std::pair<std::string, std::vector<wire::Param>>>{
             {"LM_Punches", {intParam("EMPLOYEE", kHidden), dateParam("DAY", plant->at(1, 6).date())}},
             {"LM_Punches", {intParam("EMPLOYEE", kMoved), dateParam("DAY", plant->today())}},
             {"LM_PunchHistory", {intParam("WORKID", hidden)}}})
        EXPECT_EQ(rig->call(provider, "open", params).status, 403) << provider;
    EXPECT_EQ(rig->open("LM_Punches", {intParam("EMPLOYEE", kMoved), dateParam("DAY", plant->at(3, 6).date())})
                  .rowCount(),
              1u);
    // The list keeps a fixed order.
    const wire::Rows reasons = rig->open("LM_PunchReasons");
    EXPECT_EQ(columnText(reasons, "RESPONSE"), (std::vector<std::string>{"Forgot to punch", "Wrong activity",
                                                                         "Clock fault", "Supervisor correction"}));
}

LABOUR_ENGINES(Corrections);

}  // namespace
}  // namespace labour_test
