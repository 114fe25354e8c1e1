/*
 * Builds the buttons, panels, captions and pick lists of the labour tabs with their object names
 * and accessible names set. The pick list is a combo box of its own kind that shortens its shown
 * text to the room it has. Painting and shownPickText() use the same shortening, so the text
 * reported is the text drawn.
 */
#include "modules/labour/labour_controls.h"

#include "app/controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace labour {
namespace {

class ElidingPickBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    QString shownText() const {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return elided(option);
    }

protected:
    // The frame is drawn first and the label over it. Only the local option gets the shortened
    // text; the box's currentText() stays whole.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = elided(option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    // The width is set before the list opens. An item hint of 180 with a frame of 1 gives 180 + 2
    // + 24 = 206, or the box's own width if that is larger.
    void showPopup() override {
        // The open list shows every name whole, however narrow the box.
        view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(0) + 2 * view()->frameWidth() + 24));
        QComboBox::showPopup();
    }

private:
    QString elided(const QStyleOptionComboBox& option) const {
        // The edit field's rectangle leaves out the arrow, so the text ends before it.
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
    }
};

}  // namespace

QPushButton* tallButton(QWidget* parent, const char* name, const QString& text, const char* styleName) {
    QPushButton* button = makeButton(parent, QLatin1String(name), text, QLatin1String(styleName));
    button->setMinimumHeight(kButtonHeight);
    button->setAccessibleName(text);
    return button;
}

QFrame* plainPanel(QWidget* parent, const char* name) {
    auto* panel = named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QComboBox* pickBox(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* box = named(new ElidingPickBox(parent), name);
    box->setMaxVisibleItems(25);
    box->setAccessibleName(accessibleName);
    box->setMinimumContentsLength(4);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QString shownPickText(const QComboBox* box) {
    // A dynamic_cast, as the class has no Q_OBJECT for qobject_cast to go by. Another combo box
    // answers with its whole text; `box` must not be null.
    const auto* picks = dynamic_cast<const ElidingPickBox*>(box);
    return picks ? picks->shownText() : box->currentText();
}

// The control needs its parent and object name beforehand, since the label takes both from it. The
// caller places the label in a layout.
QLabel* captionFor(QWidget* control, const QString& caption) {
    auto* label = new QLabel(caption, control->parentWidget());
    label->setObjectName(control->objectName() + QStringLiteral("Caption"));
    label->setBuddy(control);
    control->setAccessibleName(caption);
    return label;
}

void useLightPage(QWidget* page) { page->setStyleSheet(QStringLiteral("QLabel { color: #16301f; font-size: 14px; }")); }

}  // namespace labour
