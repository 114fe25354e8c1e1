// A logged-in scout (user 42) with the IPM screen open on a small plant: pick
// lists, template settings, greenhouses, a path of this week and a punch today.
#pragma once

#include "menu_fixture.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

class QComboBox;
class QWidget;
class Tfrm217;

class IpmTest : public MenuTest {
protected:
    static constexpr int kUser = 42;
    static constexpr int kGreenhouse = 3;
    static constexpr int kPhase = 2;
    static constexpr int kPath = 7;

    IpmTest();

public:
    void exec(const QString& sql, const QVariantList& values = {});
    QVariantList row(const QString& sql, const QVariantList& values = {});
    int count(const QString& sql, const QVariantList& values = {});

    void addLookup(int group, int lookup, const QString& response, int sortOrder = 0);
    // Replaces a template setting (group 207).
    void setSetting(int lookup, const QString& response);
    void addPunch(const QDateTime& starting, int timetype = 0, int greenhouse = kGreenhouse, int phase = kPhase,
                  int path = kPath);

protected:
    // Logs in and opens IPM from the menu.
    void openIpm();
    Tfrm217* ipm() const;
    // A click on the tab, as a person makes it.
    void clickTab(QWidget* tab);
    static QStringList items(const QComboBox* box);
    static QString selected(const QComboBox* box);
    // The IPM module's access-log actions after the opening.
    QStringList loggedActions() const;
};
