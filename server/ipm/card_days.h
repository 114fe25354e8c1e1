// Sticky-card pressure as a count per card per day of exposure, so that a
// week read from six cards compares with a week read from one, and a card
// left up for two weeks with one changed after one.
#pragma once

#include "db/statement.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::ipm {

// Days assumed for a card when neither its hanging day nor an earlier
// reading at its place is known: the usual weekly change.
constexpr int kAssumedDays = 7;
// An earlier reading at the place further back than this is taken as
// unknown: no card stays up that long, so the card read was hung since.
constexpr int kLongestExposure = 56;

// One count of one pest on one card, as stored.
struct Reading {
    int ipmid = 0;
    int day = 0;      // Julian day of the reading
    int hungDay = 0;  // Julian day the card was hung; 0 when not known
    int greenhouse = 0, path = 0, bay = 0, post = 0;
    int type = 0;
    int count = 0;
    int variety = 0;
    bool open = true;  // without a resolution
    int days = 0;      // exposure, set by setExposure
    double perCardDay() const { return double(count) / double(days); }
};

// Sets each reading's days: from the later of its hanging day and the
// previous reading day at the same place (of any pest: the card read then
// was changed or cleared), to its own day; kAssumedDays when neither is
// known; never less than one. Sorts `readings` by place, then day.
void setExposure(std::vector<Reading>& readings);

// Counts and card-days added up over some readings.
struct Pressure {
    int cards = 0;
    long long total = 0;
    long long cardDays = 0;
    void add(const Reading& reading) {
        ++cards;
        total += reading.count;
        cardDays += reading.days;
    }
    // The count per card-day; none without a card.
    std::optional<double> perCardDay() const {
        if (cards == 0) return std::nullopt;
        return double(total) / double(cardDays);
    }
};

struct Threshold {
    double yellow = 0;
    double red = 0;
};

enum class Light { Green = 0, Yellow = 1, Red = 2 };
// Green below yellow; a level reached counts as crossed.
Light lightOf(double perCardDay, const Threshold& threshold);

// The action levels per pest, a crop's own before the every-crop one.
class Thresholds {
public:
    static Thresholds load(db::Connection& db);
    const Threshold* of(int type, int variety = 0) const;

private:
    std::map<std::pair<int, int>, Threshold> levels_;
};

// Julian day of an ISO "yyyy-MM-dd..." text; 0 when it is none.
int julianDay(std::string_view iso);
int julianDay(const db::Cell& cell);
int cellInteger(const db::Cell& cell);

}  // namespace server::ipm

namespace server::ipm {

// The readings to load: one house or every house (0), one path and bay or
// every one (0), the reading days from..to (Julian days, both included).
struct ReadingSpan {
    int greenhouse = 0;
    int path = 0;
    int bay = 0;
    int fromDay = 0;
    int toDay = 0;
};
// Sticky-card readings of the span with their exposure set. The earlier
// readings the exposure needs are loaded too: those are the ones whose day
// is before `fromDay`.
std::vector<Reading> loadReadings(db::Connection& db, const ReadingSpan& span);
// Every sticky-card reading of the site up to `toDay`, and on the same pass
// the numbers of the open records that stay on the To-Do list until
// resolved (issues, scouting, mapping, maintenance): one read of the records.
std::vector<Reading> loadEveryReading(db::Connection& db, int toDay, std::vector<int>& openFollowUps);

// Names the providers show beside the codes.
struct SiteNames {
    std::map<int, std::string> types;                          // pest types, lookup group 182
    std::map<int, std::pair<std::string, std::string>> houses;  // short and long name, latest year
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> housesOfYear;  // (year, house)
    std::map<int, std::string> severities;                      // lookup group 183
    std::map<std::pair<int, int>, std::string> paths;           // (house, path), latest week
    static SiteNames load(db::Connection& db, int greenhouse);   // paths of one house, all (0), none (-1)
    std::string type(int code) const;
    std::string house(int code, bool shortName = false) const;
    std::string path(int greenhouse, int code) const;
};

}  // namespace server::ipm
