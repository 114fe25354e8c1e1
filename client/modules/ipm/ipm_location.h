// Where the scout stands: the place every record of the IPM screen is stored
// at. The location bar shows it and the templates read it. A place the scout
// chose himself is kept over every reload of the lists and every later
// prefill from his punch, until a new login.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>

class IpmLocation : public QObject {
    Q_OBJECT
public:
    enum Part { Greenhouse, Phase, Zone, Path, Post, Bay, Section, Variety, Supervisor };
    static constexpr int kParts = 9;
    using Values = std::array<std::optional<int>, kParts>;

    std::optional<int> value(Part part) const { return values_[part]; }
    const Values& values() const { return values_; }
    // The value's name as its list shows it; empty without a value.
    const QString& name(Part part) const { return names_[part]; }

    // The scout's own choice.
    void choose(Part part, std::optional<int> value, const QString& name);
    // What the lists show after a reload or a prefill; no choice of the scout.
    void show(Part part, std::optional<int> value, const QString& name);
    bool chosenByScout() const { return chosen_; }
    // A new login starts without the previous user's choices.
    void forgetChoices() { chosen_ = false; }

signals:
    void changed(IpmLocation::Part part);

private:
    void set(Part part, std::optional<int> value, const QString& name);

    Values values_{};
    std::array<QString, kParts> names_{};
    bool chosen_ = false;
};
