// The program's named styles: a Qt style sheet whose rules pick a style by the
// widget's "styleLookup" property. Names are matched without regard to case.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace style {

inline constexpr const char* kFileName = "UlmiraApp.style";

// The style file to load: the working folder's when it has one, else the one
// installed beside the program (share/ulmira next to its bin folder).
QString locateFile();

// Every named style the screens use; a style file must define each.
const QStringList& requiredNames();

struct LoadResult {
    QString sheet;  // ready for QApplication::setStyleSheet
    QString error;  // empty when the file is valid
};

// Reads and checks a style file: readable, UTF-8, comments closed, braces
// balanced, every required name defined, and accepted by Qt's parser.
LoadResult loadFile(const QString& path);

// Validates and applies the style file to the running application.
// Returns the error text; empty on success.
QString applyFile(const QString& path);

// Gives the widget a named style and re-polishes it so the change shows.
void setStyleLookup(QWidget* widget, const QString& name);
QString styleLookup(const QWidget* widget);

}  // namespace style
