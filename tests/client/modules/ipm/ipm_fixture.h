// A logged-in scout (user 42) with the IPM screen open on a small plant: pick
// lists, template settings, greenhouses, a path of this week and a punch today.
#pragma once

#include "menu_fixture.h"
#include "support/children.h"

#include "app/master.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QStringList>
#include <QVariantList>

#include <array>

class QAbstractSeries;
class QChartView;
class QPointF;
class QPushButton;
class QScatterSeries;
class QTabWidget;
class QWidget;
class Tfrm217;

// A tap on a button as a finger makes it, once the button takes taps again
// (a write button stays disabled for a moment after its work).
void tapWhenEnabled(QPushButton* button);
// The treatment marks of a History chart (its triangles); none without any.
QScatterSeries* treatmentMarks(const QChartView* view);
// A tap on a point of a chart's series, where the chart draws it.
void tapPoint(QChartView* view, QAbstractSeries* series, const QPointF& point);

class IpmTest : public MenuTest {
protected:
    static constexpr int kUser = 42;
    static constexpr int kGreenhouse = 3;
    static constexpr int kPhase = 2;
    static constexpr int kPath = 7;

    IpmTest();

public:
    // A control of the screen by its object name; throws when there is none of that kind.
    template <class Control>
    Control* control(const QString& name) const {
        // Within the module's host: the master window has controls of the same names.
        return child<Control>(master->host(QStringLiteral("Master217")), name);
    }
    // The sticky-card type boxes, first card first.
    std::array<QComboBox*, 3> stickyBoxes() const;
    QPushButton* addButton() const;
    QPushButton* resetButton() const;
    QTabWidget* templates() const;
    void pressAdd() { tapWhenEnabled(addButton()); }
    // Chooses the item of this text as a finger does: the list opens and the
    // item is tapped.
    static void pick(QComboBox* box, const QString& text);
    void pick(const QString& box, const QString& text) { pick(control<QComboBox>(box), text); }

    void exec(const QString& sql, const QVariantList& values = {});
    QVariantList row(const QString& sql, const QVariantList& values = {});
    int count(const QString& sql, const QVariantList& values = {});

    void addLookup(int group, int lookup, const QString& response, int sortOrder = 0);
    // Replaces a template setting (group 207).
    void setSetting(int lookup, const QString& response);
    void addPunch(const QDateTime& starting, int timetype = 0, int greenhouse = kGreenhouse, int phase = kPhase,
                  int path = kPath);

protected:
    // Logs in and opens IPM from the menu, through `port` when given.
    void openIpm(int port = 0);
    // The screen, reached through the menu's registry once it has been opened.
    Tfrm217* ipm() const;
    // A click on the tab, as a person makes it.
    void clickTab(QWidget* tab);
    void clickTab(const QString& name);
    static QStringList items(const QComboBox* box);
    static QString selected(const QComboBox* box);
    // The IPM module's access-log actions after the opening.
    QStringList loggedActions() const;
};
