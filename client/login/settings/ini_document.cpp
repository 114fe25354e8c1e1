/*
 * Splits an INI text into sections of lines and joins them again. Each line keeps its raw text
 * beside the parsed key and value; toText() writes only the raw text, so a line nobody edits comes
 * back unchanged, while an edit swaps in a line built by keyLine(). The first section has no
 * header and takes whatever precedes the first one; lookups and edits by name pass over it. Where
 * a section name occurs twice, reading and changing a key search both in file order.
 */
#include "login/settings/ini_document.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace login_settings {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The header's text without a trailing comment ("[Defaults] ; main"), or
// nothing when the line is no header.
std::optional<QString> sectionHeader(const QString& trimmed) {
    if (!trimmed.startsWith(u'[')) return std::nullopt;
    // A line that ends in "]" is taken whole, so a semicolon inside the brackets, as in "[a;b]",
    // stays part of the name.
    const QString header = trimmed.endsWith(u']') ? trimmed : trimmed.section(u';', 0, 0).trimmed();
    if (header.size() < 2 || !header.endsWith(u']')) return std::nullopt;
    return header;
}

// By hand, not with a regular expression: one finds nothing in text that is
// not valid UTF-16 (a lone surrogate from a UTF-16 file), and the whole file
// would read as a single line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break: in "a\r\nb" the CR closes "a", the LF is skipped and the next
        // line starts at "b". Without the skip an empty line would appear between them.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

void requireSingleLine(const QString& text, const char* what) {
    if (text.contains(u'\n') || text.contains(u'\r')) {
        throw std::invalid_argument(std::string("A settings ") + what + " cannot contain a line break.");
    }
}

}  // namespace

IniDocument IniDocument::parse(const QString& text) {
    IniDocument document;
    // One CR LF anywhere makes toText() end every line that way; otherwise LF is used.
    if (text.contains(QStringLiteral("\r\n"))) document.lineBreak_ = QStringLiteral("\r\n");

    QStringList lines = splitLines(text);
    // Only one empty entry goes: "a\n\n" splits into "a" and two empty texts, and the blank line
    // is kept. toText() puts a break after each line, so keeping both would make the file grow
    // with every save.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line break

    for (const QString& text : lines) {
        const QString trimmed = text.trimmed();
        if (const std::optional<QString> header = sectionHeader(trimmed)) {
            Section section{header->mid(1, header->size() - 2).trimmed(), true, {}};
            section.lines.push_back(Line{text});
            document.sections_.push_back(std::move(section));
            continue;
        }
        Line line{text};
        const qsizetype equals = trimmed.indexOf(u'=');
        // The first "=" divides the line, so "a = b=c" gives key "a" and value "b=c". A line that
        // starts with "=" has no key and is kept as plain text.
        if (!trimmed.startsWith(u';') && equals > 0) {
            line.isKey = true;
            line.key = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        // back() is valid even before any header, because a new document already holds the
        // headerless section.
        document.sections_.back().lines.push_back(std::move(line));
    }
    return document;
}

QString IniDocument::toText() const {
    QString text;
    for (const Section& section : sections_) {
        for (const Line& line : section.lines) text += line.text + lineBreak_;
    }
    return text;
}

QString IniDocument::value(const QString& section, const QString& key) const {
    for (const Section& candidate : sections_) {
        if (!candidate.hasHeader || !sameName(candidate.name, section)) continue;
        for (const Line& line : candidate.lines) {
            if (line.isKey && sameName(line.key, key)) return line.value;
        }
    }
    return {};
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    // Checked before anything is touched, so a refused value leaves the document as it was.
    requireSingleLine(value, "value");
    for (Section& candidate : sections_) {
        if (!candidate.hasHeader || !sameName(candidate.name, section)) continue;
        for (Line& line : candidate.lines) {
            if (line.isKey && sameName(line.key, key)) {
                // The key keeps the spelling it has in the file, but blanks around the "=" are not
                // kept.
                line = keyLine(line.key, value);
                return;
            }
        }
    }
    Section* target = findSection(section);
    if (target == nullptr) target = &appendSection(section);
    // Searches backwards; base() of the match points just past it. With header, "a=1" and a blank
    // line, the match is index 1 and the new key goes in at index 2.
    const auto lastKey =
        std::find_if(target->lines.rbegin(), target->lines.rend(), [](const Line& line) { return line.isKey; });
    // After the section's last key (or its header), so blank lines and
    // comments that close the section stay where they are.
    const auto insertAt = lastKey == target->lines.rend() ? target->lines.begin() + 1 : lastKey.base();
    target->lines.insert(insertAt, keyLine(key, value));
}

void IniDocument::replaceSection(const QString& section, const KeyValues& keyValues) {
    for (const auto& [key, value] : keyValues) requireSingleLine(value, "value");

    Section* target = findSection(section);
    if (target == nullptr) target = &appendSection(section);

    // The header line is reused as it stands, with any comment behind it. Comments between the old
    // keys are dropped along with them.
    std::vector<Line> lines{target->lines.front()};
    for (const auto& [key, value] : keyValues) lines.push_back(keyLine(key, value));
    // Blank lines that separated the section from the next one stay.
    auto trailingBlank = target->lines.end();
    // Stops right after the header at the latest, so the header is never copied a second time.
    while (trailingBlank - 1 != target->lines.begin() && (trailingBlank - 1)->text.trimmed().isEmpty()) {
        --trailingBlank;
    }
    lines.insert(lines.end(), trailingBlank, target->lines.end());
    target->lines = std::move(lines);

    // Later headers of the same name would otherwise bring old keys back.
    const auto isDuplicate = [&](const Section& candidate) {
        return candidate.hasHeader && sameName(candidate.name, section);
    };
    // The target is the first section of that name, so duplicates can only follow it. The pointer
    // is turned into a position before erase() moves the later sections.
    const auto afterTarget = sections_.begin() + (target - sections_.data()) + 1;
    sections_.erase(std::remove_if(afterTarget, sections_.end(), isDuplicate), sections_.end());
}

IniDocument::Line IniDocument::keyLine(const QString& key, const QString& value) {
    // The text keeps the value as given, while the parsed value is trimmed, so value() answers the
    // same now as after a save and a new parse.
    return Line{key + u'=' + value, key, value.trimmed(), true};
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    for (Section& candidate : sections_) {
        if (candidate.hasHeader && sameName(candidate.name, name)) return &candidate;
    }
    return nullptr;
}

IniDocument::Section& IniDocument::appendSection(const QString& name) {
    requireSingleLine(name, "section name");
    // Growing the vector may move all sections, so pointers from an earlier findSection() must not
    // be used after this.
    sections_.push_back(Section{name, true, {Line{u'[' + name + u']'}}});
    return sections_.back();
}

}  // namespace login_settings
