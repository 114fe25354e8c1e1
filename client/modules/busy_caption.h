// A command button's busy text while its calls run: shown at once, and the
// button's own caption back afterwards, also when a call fails.
#pragma once

#include <QString>

class QAbstractButton;

class BusyCaption {
public:
    BusyCaption(QAbstractButton* button, const QString& busyText);
    ~BusyCaption();
    BusyCaption(const BusyCaption&) = delete;
    BusyCaption& operator=(const BusyCaption&) = delete;

    // Ends with this caption instead of the button's own.
    void finishWith(const QString& caption) { caption_ = caption; }

private:
    QAbstractButton* button_;
    QString caption_;
};
