/*
 * Small factories that give the inputs and captions of the tabs a common set-up. Most create their
 * widget under the parent they are given, which then owns it, while captioned() returns an area
 * without a parent for the caller to place. withSteps() takes an existing spin box and moves it
 * into a new row between a minus and a plus button.
 */
#include "modules/ipm/ipm_controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace ipm_controls {
namespace {

// A double tap into a memo selects all its text, ready to be typed over.
class SelectAllOnDoubleTap : public QObject {
public:
    explicit SelectAllOnDoubleTap(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
        // Mouse events of a text edit arrive at its viewport, so a filter on the memo itself would
        // miss the double tap.
        memo->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        memo_->selectAll();
        // Returning true stops the memo's own handling, which would select just the word under the
        // finger.
        return true;
    }

private:
    QPlainTextEdit* memo_;
};

}  // namespace

QComboBox* comboBox(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setMinimumContentsLength(4);
    // The width follows four characters and an icon instead of the longest entry, so long names do
    // not widen the tab.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QSpinBox* countBox(QWidget* parent, const QString& name, const QString& accessibleName, int maximum) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setRange(0, maximum);
    return box;
}

QSlider* slider(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* track = new QSlider(Qt::Horizontal, parent);
    track->setObjectName(name);
    track->setAccessibleName(accessibleName);
    // The maximum stays at Qt's default of 99 until the caller sets another.
    track->setMinimum(0);
    return track;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The filter makes itself a child of the memo and is deleted with it.
    new SelectAllOnDoubleTap(edit);
    return edit;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

QLabel* smallCaption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    label->setBuddy(buddy);
    return label;
}

QWidget* withSteps(QAbstractSpinBox* box, const QString& what) {
    // The parent is read before the box moves into the row. The caller has to lay out the returned
    // row, not the box.
    auto* row = new QWidget(box->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    box->setParent(row);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumHeight(40);
    const auto step = [&](const char* sign, const QString& name, int steps) {
        auto* button = new QToolButton(row);
        // A box named "spinCards" gets the buttons "spinCardsLess" and "spinCardsMore".
        button->setObjectName(box->objectName() + name);
        button->setText(QString::fromUtf8(sign));
        button->setAccessibleName(name + QLatin1Char(' ') + what);
        button->setFixedSize(40, 40);
        // Holding the button down keeps stepping, and without a focus policy it leaves the
        // keyboard focus where it was.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The handler outlives this call, so it copies box and steps instead of referring to them.
        QObject::connect(button, &QToolButton::clicked, box, [box, steps] { box->stepBy(steps); });
        return button;
    };
    layout->addWidget(step("\u2212", QStringLiteral("Less"), -1));
    layout->addWidget(box, 1);
    layout->addWidget(step("+", QStringLiteral("More"), 1));
    return row;
}

QWidget* captioned(const QString& text, QWidget* content) {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption(area, text));
    // The layout makes the area the content's parent, and the stretch gives the content the height
    // the caption leaves.
    layout->addWidget(content, 1);
    return area;
}

}  // namespace ipm_controls
