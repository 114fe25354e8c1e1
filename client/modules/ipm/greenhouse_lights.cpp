/*
 * Shows one coloured button per greenhouse in a row that scrolls sideways. The constructor builds
 * only the empty row; refresh() fills it and can be called again for new data, replacing the old
 * buttons. Each record of the provider becomes a button with the greenhouse's name and the word
 * for its light, and a click passes the greenhouse on through greenhouseChosen. The namespace
 * functions turn the light number into its colour and word, and must agree with each other.
 */
#include "modules/ipm/greenhouse_lights.h"

#include "remote/providers.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pressure_lights {

// 0 is green and 1 yellow; any other number falls to red, here and in word() alike.
QColor colour(int light) {
    switch (light) {
    case 0: return {0x9c, 0xd6, 0x8f};
    case 1: return {0xf2, 0xd3, 0x5b};
    default: return {0xe5, 0x6b, 0x5d};
    }
}

// Unlike colour(), this also accepts a missing light, for which refresh() picks a grey of its own.
QString word(std::optional<int> light) {
    if (!light) return QStringLiteral("no levels");
    switch (*light) {
    case 0: return QStringLiteral("green");
    case 1: return QStringLiteral("yellow");
    default: return QStringLiteral("red");
    }
}

}  // namespace pressure_lights

GreenhouseLights::GreenhouseLights(RemoteConnection& connection, QWidget* parent)
    : QWidget(parent), CDS_Lights(connection) {
    setObjectName(QStringLiteral("pnlGreenhouseLights"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(
        QStringLiteral("Pest pressure by greenhouse (the last reading at each place, %1 weeks)").arg(kDays / 7), this));
    // A site of many greenhouses scrolls the row rather than squeezing its lights.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollGreenhouseLights"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height includes the horizontal scroll bar, so the lights are not cut off when it
    // appears.
    scroll->setFixedHeight(kLightHeight + scroll->horizontalScrollBar()->sizeHint().height() + 2);
    auto* inner = new QWidget(scroll);
    row_ = new QHBoxLayout(inner);
    row_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last in the row and keeps a few lights together at the left.
    row_->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll);
}

// Rebuilds the row from the provider. The old lights go first, so if opening the provider throws,
// the row is left empty rather than showing outdated colours.
void GreenhouseLights::refresh() {
    for (QPushButton* light : lights_) {
        row_->removeWidget(light);
        // deleteLater() acts only once control is back in the event loop, so the button is hidden
        // until then. The delay also allows a refresh started from a light's own click.
        light->hide();
        light->deleteLater();
    }
    lights_.clear();
    // Today counts as one of the days: if kDays were 14, the range would begin 13 days back.
    OpenProvider(CDS_Lights, QStringLiteral("D0054_IPMGreenhouseLights"),
                 {ProviderParam::Date(QStringLiteral("SINCE1"), QDate::currentDate().addDays(1 - kDays))});
    for (CDS_Lights.First(); !CDS_Lights.Eof(); CDS_Lights.Next()) {
        const int greenhouse = CDS_Lights.AsInteger("GREENHOUSE");
        QString name = CDS_Lights.AsString("GREENHOUSENAME").trimmed();
        // A greenhouse without a name still gets a label, for instance GH7 for number 7.
        if (name.isEmpty()) name = QStringLiteral("GH%1").arg(greenhouse);
        // A null light is kept apart from 0, which would read as green.
        const std::optional<int> light =
            CDS_Lights.IsNull("LIGHT") ? std::nullopt : std::optional<int>(CDS_Lights.AsInteger("LIGHT"));
        const QString word = pressure_lights::word(light);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnGreenhouseLight%1").arg(greenhouse));
        // Carries the full name, since the text on the button may be elided; the description adds
        // the counts behind the colour.
        button->setAccessibleName(name + QStringLiteral(": ") + word);
        button->setAccessibleDescription(QStringLiteral("%1 red, %2 yellow, %3 green")
                                             .arg(CDS_Lights.AsInteger("RED"))
                                             .arg(CDS_Lights.AsInteger("YELLOW"))
                                             .arg(CDS_Lights.AsInteger("GREEN")));
        button->setFixedSize(kLightWidth, kLightHeight);
        // Dark text on the light itself: the word stays readable on every colour.
        const QColor background = light ? pressure_lights::colour(*light) : QColor(0xc9, 0xd3, 0xdc);
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: #14201a; border: 1px solid "
                                             "#55615a; border-radius: 4px; font-weight: bold; padding: 0 4px; }"
                                             "QPushButton:pressed { background-color: %2; }")
                                  .arg(background.name(), background.darker(120).name()));
        // A site's long names share the row: the name elided in the font it is
        // drawn in, the colour's word whole.
        button->ensurePolished();
        // Only the name is shortened, to 16 pixels less than the button's width, which leaves room
        // for padding and border.
        button->setText(button->fontMetrics().elidedText(name, Qt::ElideMiddle, kLightWidth - 16) + QLatin1Char('\n') +
                        word);
        // Number and name are captured by value, because the loop variables are gone by the time
        // of a click.
        connect(button, &QPushButton::clicked, this,
                [this, greenhouse, name] { emit greenhouseChosen(greenhouse, name); });
        // The number of lights so far is the index just before the stretch: the third light goes
        // in at 2 and moves the stretch to 3. The light must therefore join lights_ after this
        // line.
        row_->insertWidget(int(lights_.size()), button);
        lights_ << button;
    }
}
