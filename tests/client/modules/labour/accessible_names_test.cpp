// What a screen reader says of the Labour Manager's controls.
#include "labour_fixture.h"

#include "modules/labour/labour_screen.h"
#include "support/accessible_names.h"

#include <QWidget>

namespace {

using LabourNames = LabourTest;

// Every control a person can touch, grids and memos among them, says what it is.
TEST_F(LabourNames, EveryTouchableControlHasAnAccessibleName) {
    openLabour();
    // The worker's photo and its enlargement open and close on a tap.
    const auto photo = [](const QWidget* widget) {
        return widget->objectName() == QLatin1String("WorkerPhoto") || widget->objectName() == QLatin1String("Image1");
    };
    const QStringList unnamed = unnamedControls(screen().rootPanel(), photo);
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QStringLiteral(", ")));
}

}  // namespace
