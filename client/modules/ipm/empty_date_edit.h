// A date box that can be empty: its lowest date stands for "no date" and
// shows as blank. A tap anywhere in it opens a calendar sized for a finger,
// with a button that empties the box again.
#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

class QCalendarWidget;
class QFrame;

class EmptyDateEdit : public QDateEdit {
    Q_OBJECT
public:
    EmptyDateEdit(QWidget* parent, const QString& name);

    std::optional<QDate> value() const;
    void setEmpty();
    void setValue(const QDate& date) { setDate(date); }
    bool isEmpty() const { return date() == minimumDate(); }
    // The calendar a tap opens; a window of its own while shown.
    QFrame* popup() const { return popup_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void openCalendar();

    QFrame* popup_;
    QCalendarWidget* calendar_;
};
