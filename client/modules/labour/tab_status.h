// The status line over the tabs, which every tab writes: "Searching..." at
// once while a tab loads, then what it found.
#pragma once

#include <QString>

#include <cstdint>

class QLabel;
struct Session;

namespace labour {

class TabStatus {
public:
    TabStatus(QLabel* line, const Session& session) : line_(line), session_(session) {}

    // Shows "Searching..." and lets it paint; returns the start of the load.
    std::int64_t begin();
    // prefix, the count and its noun; the load's milliseconds under Debug.
    void showCount(const QString& prefix, int count, const QString& singular, const QString& plural,
                   std::int64_t start);

private:
    QLabel* line_;
    const Session& session_;
};

}  // namespace labour
