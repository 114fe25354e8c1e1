// The login settings screen: defaults, launch parameters, servers, database list.
#pragma once

#include "app/hosted_screen.h"

#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;

class TfrmLoginSettings : public QWidget, public HostedScreen {
    Q_OBJECT
public:
    TfrmLoginSettings();

    QFrame* Panel_frmLoginSettings = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtParameters = nullptr;
    QLineEdit* edtRelvaneServerOne = nullptr;
    QLineEdit* edtRelvaneServerTwo = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadSettings();
    void btnCancelClick();

    QWidget* rootPanel() const override;
    void escapePressed() override { btnCancelClick(); }
};
