// The one modal dialog for notices and questions.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

enum class ModalResult { Ok, Cancel };

class TfrmMessageDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessageDlg(QWidget* parent = nullptr);

    void showMessage(const QString& text, bool offerCancel);
    // The error report's lines in a read-only box in place of the message.
    void showReport(const QString& text);

    // Shows the dialog modally and returns the user's choice.
    ModalResult run();

    // Called with every dialog once it is on screen, inside its modal loop.
    // Tests answer dialogs through it; empty in production.
    using ShownHook = std::function<void(TfrmMessageDlg&)>;
    static void setShownHook(ShownHook hook);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* Message = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // only the error report shows it
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void placeControls();
};

// A new dialog per call, freed when it closes. Cancel is offered unless the
// caller says otherwise.
ModalResult ShowMessageDialog(const QString& title, const QString& text, bool offerCancel = true);
