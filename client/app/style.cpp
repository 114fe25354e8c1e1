/*
 * Finds, checks and applies the program's style sheet, and ties widgets to its rules through the
 * styleLookup property. applyFile() has loadFile() read and check the text and sets the sheet on
 * the application only when no error came back. Names are lower-cased both in the sheet and in
 * setStyleLookup(), and the two must stay alike or the selectors stop matching. The Qt check
 * builds a widget, so a QApplication must exist before a file is loaded.
 */
#include "app/style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStyle>
#include <QWidget>

namespace style {

// A file in the working directory wins over the installed one. The installed path is returned
// untested; if nothing is there, loadFile() reports that it cannot open it.
QString locateFile() {
    const QString local = QDir::current().filePath(QLatin1String(kFileName));
    if (QFile::exists(local)) return local;
    const QDir installed(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                         QLatin1String(ULMIRA_STYLE_DIR_FROM_PROGRAM));
    return installed.filePath(QLatin1String(kFileName));
}

namespace {

const char* const kProperty = "styleLookup";

// Lower-cases the value of every [styleLookup="..."] selector so lookups are
// case-insensitive whatever spelling the file or the code uses.
QString normaliseSelectors(const QString& sheet, QStringList* names) {
    static const QRegularExpression selector(QStringLiteral(R"re(\[\s*styleLookup\s*=\s*"([^"]*)"\s*\])re"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = selector.globalMatch(sheet);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString name = match.captured(1).toLower();
        names->append(name);
        // Copies the text between matches unchanged and rewrites only the selector: [ StyleLookup
        // = "btnRedStyle1" ] becomes [styleLookup="btnredstyle1"], and btnredstyle1 joins the
        // names.
        out += sheet.mid(last, match.capturedStart() - last);
        out += QStringLiteral("[styleLookup=\"%1\"]").arg(name);
        last = match.capturedEnd();
    }
    out += sheet.mid(last);
    return out;
}

QString structuralError(const QString& sheet) {
    int depth = 0;
    int line = 1;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
            const qsizetype end = sheet.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) return QStringLiteral("comment opened on line %1 is never closed").arg(line);
            // Newlines inside the comment are skipped by the jump below, so they are counted here
            // to keep later line numbers right. The jump lands on the closing slash and the loop
            // steps past it.
            line += sheet.mid(i, end - i).count('\n');
            i = end + 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Tested at each brace, since "} {" would end at depth 0 and pass the final test.
            if (--depth < 0) return QStringLiteral("unexpected '}' on line %1").arg(line);
        }
    }
    if (depth != 0) return QStringLiteral("a '{' is never closed");
    return {};
}

// Qt reports a sheet it cannot parse only as a warning, so listen for it.
QString qtParseError(const QString& sheet) {
    // Static because a message handler is a plain function pointer and its lambda cannot capture;
    // cleared so that an earlier failure is not reported again.
    static QString captured;
    captured.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains(QLatin1String("parse"), Qt::CaseInsensitive)) captured = message;
        });
    QWidget probe;
    probe.setStyleSheet(sheet);
    // The probe is never shown, so polishing is forced to make Qt apply the sheet while the
    // handler is listening.
    probe.ensurePolished();
    // The handler is process-wide: until it is put back, messages from the probe are swallowed.
    qInstallMessageHandler(previous);
    return captured;
}

}  // namespace

const QStringList& requiredNames() {
    static const QStringList names = {
        QStringLiteral("btnGreenStyle1"),  QStringLiteral("btnDarkGreenStyle1"), QStringLiteral("btnDarkGreyStyle1"),
        QStringLiteral("btnRedStyle1"),    QStringLiteral("btnBlueStyle1"),      QStringLiteral("Panel2Style1"),
        QStringLiteral("pnlshadowstyle1"), QStringLiteral("pnlshadowstyle2"),    QStringLiteral("IPMGreenhouseStyle1"),
        QStringLiteral("lblCAPSStyle1"),   QStringLiteral("stgDatabasesStyle1"), QStringLiteral("edtDatabaseStyle1"),
    };
    return names;
}

LoadResult loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("cannot open the style file %1: %2").arg(path, file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Meaningful only after the decoding above, which is what sets the error state.
    if (utf8.hasError()) return {{}, QStringLiteral("the style file %1 is not UTF-8 text").arg(path)};
    if (text.trimmed().isEmpty()) return {{}, QStringLiteral("the style file %1 is empty").arg(path)};
    // Runs before the Qt check because it can name the line at fault.
    if (const QString error = structuralError(text); !error.isEmpty()) {
        return {{}, QStringLiteral("the style file %1 is not a valid style sheet: %2").arg(path, error)};
    }
    QStringList defined;
    const QString sheet = normaliseSelectors(text, &defined);
    QStringList missing;
    for (const QString& name : requiredNames()) {
        // The collected names are lower-case, so the required one is lowered for the comparison.
        // All the missing names are gathered, and one error lists them together.
        if (!defined.contains(name.toLower())) missing << name;
    }
    if (!missing.isEmpty()) {
        return {{},
                QStringLiteral("the style file %1 does not define: %2").arg(path, missing.join(QStringLiteral(", ")))};
    }
    if (const QString error = qtParseError(sheet); !error.isEmpty()) {
        return {{}, QStringLiteral("the style file %1 is not a valid style sheet: %2").arg(path, error)};
    }
    // Either the sheet or the error is filled, never both; an empty error means success.
    return {sheet, {}};
}

QString applyFile(const QString& path) {
    LoadResult result = loadFile(path);
    // On failure the sheet already in use stays.
    if (result.error.isEmpty()) qApp->setStyleSheet(result.sheet);
    return result.error;
}

void setStyleLookup(QWidget* widget, const QString& name) {
    widget->setProperty(kProperty, name.toLower());
    // Changing a property does not make Qt match selectors again, so the widget is unpolished and
    // polished to pick up the new rules.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Gives the lower-cased name, or an empty string if none was set.
QString styleLookup(const QWidget* widget) { return widget->property(kProperty).toString(); }

}  // namespace style
