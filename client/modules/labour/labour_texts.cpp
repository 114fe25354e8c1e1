/*
 * Turns counts, dates, totals and server codes into the text the screen shows, and a slider
 * position into a time. The functions keep no state and do not call one another. Those that take
 * an optional date-time give an empty text when it is invalid.
 */
#include "modules/labour/labour_texts.h"

#include "app/ui_helpers.h"

#include <QLocale>

#include <cmath>

namespace labour_texts {

QString countText(int count, const QString& singular, const QString& plural, bool timed, std::int64_t milliseconds) {
    // Only 1 takes the singular, so 0 reads as plural. The noun brings its own leading space, as
    // none is added here.
    const QString& noun = count == 1 ? singular : plural;
    QString text = QString::number(count) + noun;
    if (timed) text += QStringLiteral(" in ") + QString::number(milliseconds) + QStringLiteral("ms");
    return text;
}

QString dayText(const QDate& day) { return QLocale().toString(day, QStringLiteral("yyyy-MMM-dd-ddd")); }

QString headerDate(const QDateTime& value) {
    return value.isValid() ? QLocale().toString(value.date(), QStringLiteral("yyyy-MMM-dd")) : QString();
}

QString shortTime(const QDateTime& value) {
    return value.isValid() ? value.time().toString(QStringLiteral("HH:mm")) : QString();
}

QString absenceNote(const QDateTime& lastPunch, const QDateTime& now) {
    if (!lastPunch.isValid()) return {};
    // Elapsed time counts, not calendar days: 3 days and 23 hours give 3 and no note, 4 full days
    // give the first one.
    const qint64 days = lastPunch.secsTo(now) / 86400;  // truncated toward zero
    if (days > 3 && days < 365) return QStringLiteral("  (abs %1 days)").arg(days);
    if (days > 365) return QStringLiteral(" (abs > 1 year)");
    return {};
}

QString totalText(double value) {
    double rounded = std::round(value);
    if (rounded != 0) {
        // With 12345678 the magnitude is 7 and the unit 100, so the result is 12345700. Zero is
        // kept out because it has no logarithm.
        const double magnitude = std::floor(std::log10(std::fabs(rounded)));
        if (magnitude >= 6) {
            const double unit = std::pow(10.0, magnitude - 5);
            rounded = std::round(rounded / unit) * unit;
        }
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', 0);
}

QTime sliderTime(const QTime& start, const QTime& end, int position) {
    // Works in minutes of the day: from 08:00 to 16:00, position 50 gives 480 + 480 * 50 / 100 =
    // 720, which is 12:00.
    const double from = start.msecsSinceStartOfDay() / 60000.0;
    const double to = end.msecsSinceStartOfDay() / 60000.0;
    const double minutes = RoundToStep(from + (to - from) * position / 100.0, 5);
    return QTime(0, 0).addSecs(static_cast<int>(minutes) * 60);
}

QString exceptionKindText(const QString& kind) {
    static const struct {
        const char* kind;
        const char* text;
    } kinds[] = {{"MISSED", "Missed punch"}, {"LATE", "Late start"},   {"EARLY", "Early finish"},
                 {"OFFQUARTER", "Off quarter"}, {"LONG", "Long day"}, {"SHORT", "Short day"}};
    for (const auto& known : kinds)
        if (kind.compare(QLatin1String(known.kind), Qt::CaseInsensitive) == 0) return QLatin1String(known.text);
    // A kind that is not in the table is shown just as the server sent it.
    return kind;
}

}  // namespace labour_texts
