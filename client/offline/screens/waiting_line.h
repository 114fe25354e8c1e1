// The line at the foot of a screen while kept writes wait: "3 waiting to
// send", what was just kept, the time of an earlier answer a screen shows.
// Under the menu and the modules it is the logged-in user's and a tap opens
// the list; under the login it tells how many wait for whose next login.
#pragma once

#include <QObject>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace offline {

class Service;
class WaitingList;

class WaitingLine : public QObject {
    Q_OBJECT
public:
    enum class Scope { LoggedIn, AwaitingLogin };

    // Adds the line to the foot of `host`, hidden while nothing waits.
    WaitingLine(Service& service, QFrame* host, Scope scope);
    ~WaitingLine() override;

    QWidget* widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showList();

    Service& service_;
    QFrame* host_;
    const Scope scope_;
    QPushButton* button_ = nullptr;  // LoggedIn: btnWaitingToSend
    QLabel* label_ = nullptr;        // AwaitingLogin: lblWaitingToSend
    WaitingList* list_ = nullptr;
};

}  // namespace offline
