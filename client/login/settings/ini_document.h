// An INI text held in memory: read whole, changed, written back whole.
// Section and key names match without regard to case; blanks around keys and
// values are not part of them. Everything the program does not change
// (comments, unknown sections and keys, their order) is written back as read.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace login_settings {

class IniDocument {
public:
    using KeyValues = std::vector<std::pair<QString, QString>>;

    static IniDocument parse(const QString& text);
    QString toText() const;

    // A missing section or key reads as the empty text.
    QString value(const QString& section, const QString& key) const;

    // Changes the key where it stands, else adds it to the end of its section,
    // else adds the section at the end. A value with a line break would add
    // lines of its own to the file and throws std::invalid_argument.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Puts exactly these keys into the section, in place of all it held; the
    // section keeps its place in the file (or is added at the end).
    void replaceSection(const QString& section, const KeyValues& keyValues);

private:
    struct Line {
        QString text;  // as it stands in the file
        QString key;   // empty for anything but a key line
        QString value;
        bool isKey = false;
    };
    struct Section {
        QString name;
        bool hasHeader = false;  // false only for the lines before the first header
        std::vector<Line> lines;
    };

    static Line keyLine(const QString& key, const QString& value);
    Section* findSection(const QString& name);
    Section& appendSection(const QString& name);

    std::vector<Section> sections_{Section{}};
    QString lineBreak_ = QStringLiteral("\n");
};

}  // namespace login_settings
