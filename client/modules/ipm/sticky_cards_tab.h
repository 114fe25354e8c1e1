// The Sticky Cards template (Template02): up to three cards read at one
// place, each a pest type with its count, sharing comments, resolution and a
// photo. A card stores a record only once its count has been read.
#pragma once

#include "modules/ipm/lookup_rows.h"
#include "modules/ipm/template_tab.h"

#include <QComboBox>

#include <array>
#include <vector>

class PictureBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QTimer;

// A card's type list: a double tap (two taps within 400 ms) clears the card;
// a single tap opens the list once it is plainly not the first of two.
class StickyTypeBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kDoubleTapMs = 400;
    explicit StickyTypeBox(QWidget* parent);

signals:
    void doubleTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTimer* secondTap_;
};

class StickyCardsTab : public TemplateTab {
    Q_OBJECT
public:
    // What the count box shows while a card has not been read.
    static constexpr int kNotRead = -1;

    explicit StickyCardsTab(QWidget* parent = nullptr);

    // Empties the template and fills the card types and settings from the
    // pick-list rows; the cards get their default types.
    void reload(const std::vector<LookupRow>& rows);

    QString addCaption() const override;
    PictureBox* pictureBox() const override { return T2Image; }
    bool stores() const override { return true; }
    RecordSave takeSave(const RecordContext& context) override;

    void comboT2Sticky1Change();
    void comboT2Sticky1DblClick() { clearCard(0); }
    void comboT2Sticky2DblClick() { clearCard(1); }
    void comboT2Sticky3DblClick() { clearCard(2); }
    void trackT2Sticky1Change() { copyTrack(0); }
    void trackT2Sticky2Change() { copyTrack(1); }
    void trackT2Sticky3Change() { copyTrack(2); }

private:
    void buildCards(class QVBoxLayout* left);
    void buildNotes(class QVBoxLayout* left);
    void buildHolders();
    void applySetting(const LookupRow& row);
    void clearCard(int card);
    void copyTrack(int card);
    bool read(int card) const;
    int storedCards() const;
    void checkSettings() const;
    void fillParams(ipm_providers::RecordParams& params, const RecordContext& context, int card) const;

    std::array<StickyTypeBox*, 3> comboT2Sticky{};  // comboT2Sticky1, ComboT2Sticky2, ComboT2Sticky3
    std::array<QSpinBox*, 3> spinT2Sticky{};
    std::array<QSlider*, 3> trackT2Sticky{};
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QPlainTextEdit* T2MemoComments = nullptr;
    QPlainTextEdit* T2MemoResolution = nullptr;
    PictureBox* T2Image = nullptr;
    QLabel* T2DEFIPMCLASS = nullptr;
    QLabel* T2DEFIPMTYPE = nullptr;
    QLabel* T2DEFIPMSEVERITY = nullptr;
    QLabel* T2DEFIPMSCALE = nullptr;
    QLabel* T2DEFIPMSTATUS = nullptr;
    QLabel* T2DEFIPMSCOPE = nullptr;
    QLabel* T2DEFIPMZONE = nullptr;
    QLabel* T2IPMTYPELIST = nullptr;
    QLabel* T2DEFIPMUNITS = nullptr;
    std::array<int, 3> stickyDefaultType{};
};
