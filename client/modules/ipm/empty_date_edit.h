// A date box that can be empty: its lowest date stands for "no date" and
// shows as blank.
#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

class EmptyDateEdit : public QDateEdit {
    Q_OBJECT
public:
    EmptyDateEdit(QWidget* parent, const QString& name);

    std::optional<QDate> value() const;
    void setEmpty();
    void setValue(const QDate& date) { setDate(date); }
    bool isEmpty() const { return date() == minimumDate(); }

protected:
    // A click into an empty box starts at today rather than at the blank date.
    void mousePressEvent(QMouseEvent* event) override;
};
