/*
 * Builds the object names of the menu's panels, titles and buttons from indexes that start at 0,
 * while the names count from 1. A name that finds no widget throws in the lookup.
 */
#include "support/menu_grid.h"

#include "menu/main_menu.h"
#include "support/children.h"

#include <QFrame>
#include <QPushButton>

#include <string>

namespace {

// Indexed by row: row 0 gives "1", row 9 gives "a", so column 0, row 9 is "btn1a". The twelve
// characters limit a column to twelve rows.
constexpr char kButtonSuffixes[] = "123456789abc";

}  // namespace

QFrame* menuColumn(const TfrmMain* menu, int column) {
    return inScreen<QFrame>(menu, ("Panel" + std::to_string(column + 1)).c_str());
}

QPushButton* menuTitle(const TfrmMain* menu, int column) {
    // Object names are matched with case, and the third title starts with a capital.
    const std::string name = column == 2 ? "BtnTitle3" : "btnTitle" + std::to_string(column + 1);
    return inScreen<QPushButton>(menu, name.c_str());
}

std::vector<QPushButton*> menuButtons(const TfrmMain* menu, int column) {
    std::vector<QPushButton*> buttons;
    for (int row = 0; row < TfrmMain::kButtonsPerColumn; ++row) {
        const std::string name = "btn" + std::to_string(column + 1) + kButtonSuffixes[row];
        buttons.push_back(inScreen<QPushButton>(menu, name.c_str()));
    }
    return buttons;
}

std::vector<QPushButton*> menuButtons(const TfrmMain* menu) {
    std::vector<QPushButton*> buttons;
    for (int column = 0; column < TfrmMain::kColumns; ++column) {
        for (QPushButton* button : menuButtons(menu, column)) buttons.push_back(button);
    }
    return buttons;
}
