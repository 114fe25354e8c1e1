// Grid columns shared by the To-Do List and History tabs.
#pragma once

#include "remote/row_set_model.h"

class QTableView;
class QWidget;

namespace record_columns {

QTableView* grid(QWidget* parent, const QString& name, const QString& accessibleName);
// The column that takes the room the others leave, its long texts elided in
// the middle, so every column stays on the screen. Once the model has its columns.
void stretch(QTableView* grid, int column);
// "IPMID / IPMREF".
RowSetModel::Column reference();
// The record's age in the server's whole days (AGEDAYS): "today", "1 day", "n days".
RowSetModel::Column age();
// The entry date of IPMSTAMP, "yyyy-MMM-dd".
RowSetModel::Column entered();
// RECORDKIND in words: "Issue", "Sticky card", "Scouting", ...
RowSetModel::Column kind();
RowSetModel::Column text(const char* source, const char* header);

}  // namespace record_columns
