// SUPER logged in on a copy of the demo plant, with the Labour Manager opened
// through the menu: today's workers of teams 1 to 3.
#pragma once

#include "support/children.h"
#include "support/login_fixture.h"

#include "app/master.h"

#include <QFrame>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>

class QComboBox;
class QTableView;
class Tfrm190;

class LabourTest : public LoginTest {
protected:
    LabourTest();
    ~LabourTest() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Logs in and presses the menu's Labour button; the client talks to `port`
    // (a proxy in front of the server), or to the server itself.
    void openLabour(int port = 0);
    Tfrm190& screen() const;
    // A control of the screen by its name; throws when there is none of that kind.
    template <typename Control>
    Control* control(const char* name) const {
        // Within the module's host: the master window has controls of the same names.
        return child<Control>(master->host(QStringLiteral("Master190")), name);
    }

    // The direct connection of the test to the served database.
    QSqlDatabase& plant() { return plant_; }
    // The first value of a query with positional values; throws on a failing query.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    void exec(const QString& sql, const QVariantList& values = {});

    // As the application's event handling takes an error that escapes a handler.
    static void asTheApplication(const std::function<void()>& action);
    void clickButton(const char* name);
    // A press this long after the last one is a new tap, not the same one.
    static void waitPastSameTap();
    // Clicks the worker's row in the list; fails the test when he is not listed.
    void selectWorker(int employee);
    void clickTab(QWidget* tab);
    void doubleClickTab(QWidget* tab);
    void setDate(const QDate& day);

    static QStringList columnTexts(const QTableView* grid, int column);
    static QStringList itemTexts(const QComboBox* box);
    static int rowOf(const QTableView* grid, int column, const QString& text);

private:
    static QString demoFile();

    QTemporaryDir copyDir_;
    QString connectionName_;
    QSqlDatabase plant_;
};
