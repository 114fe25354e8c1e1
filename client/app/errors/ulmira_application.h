// The application object: the one place where every exception escaping an
// event handler or timer is caught and handed to the error notification.
#pragma once

#include <QApplication>

class UlmiraApplication : public QApplication {
    Q_OBJECT
public:
    UlmiraApplication(int& argc, char** argv);
    ~UlmiraApplication() override;  // waits for reports still being mailed

    bool notify(QObject* receiver, QEvent* event) override;
};
