// The row of traffic lights over the To-Do List: one per greenhouse, the
// worst light among the last readings of each pest at each of its places.
// Each light says its colour in words too; a tap on one asks for that
// greenhouse's heat map.
#pragma once

#include "remote/row_set.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;
class RemoteConnection;

namespace pressure_lights {

// The colour of a light: 0 green, 1 yellow, 2 red.
QColor colour(int light);
// "green", "yellow", "red"; "no levels" where the pests read have none.
QString word(std::optional<int> light);

}  // namespace pressure_lights

class GreenhouseLights : public QWidget {
    Q_OBJECT
public:
    // How far back a reading still counts as the place's last one.
    static constexpr int kDays = 28;
    static constexpr int kLightWidth = 150;
    static constexpr int kLightHeight = 56;

    GreenhouseLights(RemoteConnection& connection, QWidget* parent);

    void refresh();

signals:
    void greenhouseChosen(int greenhouse, const QString& name);

private:
    RowSet CDS_Lights;
    QHBoxLayout* row_ = nullptr;
    QList<QPushButton*> lights_;
};
