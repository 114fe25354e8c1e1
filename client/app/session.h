// The logged-in user's state: written by the login, read and partly written
// by the menu and the modules. It lives as long as the program; a logout
// keeps it and the next login overwrites it.
#pragma once

#include <QDateTime>
#include <QString>

struct Session {
    bool Debug = false;
    QString TargetDatabase;
    QString LoginDatabase;
    QString Username;
    QString UsernameQ;
    qint32 UserID = 0;
    QDateTime UserIDChecked;
    QDateTime UserStarting;
    qint32 UserActivity = 0;
    QString UserActivityName;
    qint32 UserGH = 0;
    qint32 UserPH = 0;
    qint32 UserPath = 0;
    QDateTime Elapsed;
};
