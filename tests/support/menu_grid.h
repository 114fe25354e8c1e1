// The main menu's grid reached by its object names: column `column` (from 0)
// is "Panel1" ... "Panel7", its title "btnTitle1", "btnTitle2", "BtnTitle3",
// ..., its buttons "btn11" ... "btn1c" for the first column.
#pragma once

#include <vector>

class QFrame;
class QPushButton;
class TfrmMain;

QFrame* menuColumn(const TfrmMain* menu, int column);
QPushButton* menuTitle(const TfrmMain* menu, int column);
std::vector<QPushButton*> menuButtons(const TfrmMain* menu, int column);
// Every column's, from the left.
std::vector<QPushButton*> menuButtons(const TfrmMain* menu);
