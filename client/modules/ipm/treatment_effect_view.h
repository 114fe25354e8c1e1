// The "Before / After" view of one treatment: the mean count per card-day at
// the places it covered in the weeks before it and in as many weeks after,
// for the pest it was aimed at and every other pest read there, each figure
// with the number of cards behind it.
#pragma once

#include "remote/row_set.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class RemoteConnection;

// A treatment as D0060_IPMTreatments lists it.
struct Treatment {
    qint32 ipmid = 0;
    qint32 greenhouse = 0;
    QDate applied;
    QString pest;  // aimed at
    QString product;
    QString rate;  // "50 ml", empty without one
    QString method;
    int places = 0;  // 0: the record's own place

    // "Pyriproxyfen 100 EC on Whitefly, Nov 16"
    QString name() const;
    static std::vector<Treatment> of(RowSet& rows);
};

class TreatmentEffectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWeeks = 2;

    TreatmentEffectView(RemoteConnection& connection, QWidget* parent);

    // Loads the figures of this treatment over the weeks chosen (2 at first;
    // a choice stays for the next treatment).
    void showTreatment(const Treatment& treatment);
    void reload();
    const Treatment& treatment() const { return treatment_; }

signals:
    void backRequested();

private:
    QLabel* lblEffectTitle = nullptr;
    QLabel* lblEffectDetails = nullptr;
    QSpinBox* spinEffectWeeks = nullptr;
    QLabel* lblEffectBefore = nullptr;
    QLabel* lblEffectBeforeCards = nullptr;
    QLabel* lblEffectAfter = nullptr;
    QLabel* lblEffectAfterCards = nullptr;
    QLabel* lblEffectChange = nullptr;
    QTableWidget* gridEffect = nullptr;
    QPushButton* btnEffectBack = nullptr;

    RowSet CDS_Effect;
    Treatment treatment_;
};
