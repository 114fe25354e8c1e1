/*
 * Compares the pest counts on cards read before and after one treatment, as figures per card-day.
 * Treatment::of turns a row set into Treatment values, and showTreatment keeps the chosen one in
 * treatment_, so a change of the weeks can run reload without being handed it again. reload
 * queries the server, writes texts that fit an empty answer, then lists the returned pests in the
 * grid and lets a row marked TARGET replace the large figures and the sentence about the change.
 * An absent figure travels as an empty optional, which keeps it apart from a figure of zero.
 */
#include "modules/ipm/treatment_effect_view.h"

#include "modules/ipm/ipm_controls.h"

#include "app/style.h"

#include "remote/providers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const QString kDay = QStringLiteral("MMM d");

// Two decimals for the small figures a clean crop reads, fewer for big ones.
QString figure(std::optional<double> value) {
    // A dash stands for no figure, so it cannot be taken for a measured 0.00.
    if (!value) return QStringLiteral("\u2014");
    // 123.4 gives "123", 12.34 gives "12.3" and 1.234 gives "1.23". The range is chosen before
    // rounding, so 9.996 still gets two decimals and reads "10.00".
    return QString::number(*value, 'f', *value >= 100 ? 0 : *value >= 10 ? 1 : 2);
}

// Three cards from May 1 to May 15 give "from 3 cards, May 1 to May 15". The dates stay in the
// text for a count of 0, so the reader sees which days had no card.
QString cards(int count, const QDate& from, const QDate& to) {
    const QString span = from.toString(kDay) + QStringLiteral(" to ") + to.toString(kDay);
    if (count == 0) return QStringLiteral("no card read, ") + span;
    return (count == 1 ? QStringLiteral("from 1 card, ") : QStringLiteral("from %1 cards, ").arg(count)) + span;
}

std::optional<double> optionalFloat(RowSet& rows, const char* column) {
    // Null is tested first, because a plain float could not tell a missing figure from a real
    // zero.
    if (rows.IsNull(column)) return std::nullopt;
    return rows.AsFloat(column);
}

QLabel* named(QWidget* parent, const QString& name, const QString& style, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QString Treatment::name() const {
    // A treatment with no product, no pest and a date of May 15 reads "Treatment, May 15"; a
    // missing pest drops its " on " as well.
    return (product.isEmpty() ? QStringLiteral("Treatment") : product) +
           (pest.isEmpty() ? QString() : QStringLiteral(" on ") + pest) + QStringLiteral(", ") + applied.toString(kDay);
}

std::vector<Treatment> Treatment::of(RowSet& rows) {
    std::vector<Treatment> treatments;
    // Runs over the row set from its first record, whatever the position before the call, and
    // leaves it at the end.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        Treatment treatment{.ipmid = rows.AsInteger("IPMID"),
                            .greenhouse = rows.AsInteger("GREENHOUSE"),
                            .applied = rows.AsDateTime("APPLIED").date(),
                            .pest = rows.AsString("TYPENAME"),
                            .product = rows.AsString("PRODUCT"),
                            .method = rows.AsString("METHOD"),
                            .places = rows.AsInteger("PLACES")};
        // A null, zero or negative rate leaves the text empty, and reload then omits it from the
        // details. A rate of 2.5 with unit "ml/L" gives "2.5 ml/L"; trimming removes the trailing
        // blank when the unit is empty.
        if (!rows.IsNull("RATE") && rows.AsFloat("RATE") > 0)
            treatment.rate =
                (QString::number(rows.AsFloat("RATE")) + QLatin1Char(' ') + rows.AsString("RATEUNIT")).trimmed();
        treatments.push_back(treatment);
    }
    return treatments;
}

TreatmentEffectView::TreatmentEffectView(RemoteConnection& connection, QWidget* parent)
    : QWidget(parent), CDS_Effect(connection) {
    setObjectName(QStringLiteral("viewTreatmentEffect"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    lblEffectTitle =
        named(this, QStringLiteral("lblEffectTitle"), QStringLiteral("font-size: 20px; font-weight: bold;"));
    lblEffectDetails = named(this, QStringLiteral("lblEffectDetails"), QString());
    titles->addWidget(lblEffectTitle);
    titles->addWidget(lblEffectDetails);
    head->addLayout(titles, 1);
    spinEffectWeeks =
        ipm_controls::countBox(this, QStringLiteral("spinEffectWeeks"), QStringLiteral("Weeks before and after"), 8);
    spinEffectWeeks->setMinimum(1);
    // Set before valueChanged is connected at the end of the constructor, so building the view
    // does not start a query while no treatment has been given.
    spinEffectWeeks->setValue(kDefaultWeeks);
    spinEffectWeeks->setMinimumWidth(60);
    auto* weeks = new QVBoxLayout;
    weeks->addWidget(ipm_controls::smallCaption(this, QStringLiteral("Weeks before and after"), spinEffectWeeks));
    weeks->addWidget(ipm_controls::withSteps(spinEffectWeeks, QStringLiteral("weeks")));
    head->addLayout(weeks);
    btnEffectBack = new QPushButton(QStringLiteral("Back to History"), this);
    btnEffectBack->setObjectName(QStringLiteral("btnEffectBack"));
    btnEffectBack->setAccessibleName(btnEffectBack->text());
    btnEffectBack->setMinimumHeight(44);
    style::setStyleLookup(btnEffectBack, QStringLiteral("btnBlueStyle1"));
    head->addWidget(btnEffectBack, 0, Qt::AlignBottom);
    layout->addLayout(head);

    // The treated pest's two figures, large, side by side.
    auto* figures = new QHBoxLayout;
    // Builds one framed figure and hands its two labels back through the pointer references, so
    // the members passed in are null until this has run. The object names of the frame and its
    // labels are derived from the one name given.
    const auto panel = [this, figures](const QString& caption, const QString& name, QLabel*& value, QLabel*& under) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("frame") + name);
        frame->setFrameShape(QFrame::StyledPanel);
        // The selector names this frame by its id because QLabel is itself a QFrame; a plain
        // QFrame rule would draw the border around the labels inside too.
        frame->setStyleSheet(
            QStringLiteral("QFrame#frame%1 { background: white; border: 1px solid #9bb59b; }").arg(name));
        auto* inside = new QVBoxLayout(frame);
        inside->addWidget(named(frame, QStringLiteral("lblCaption") + name,
                                QStringLiteral("font-size: 16px; font-weight: bold;"), caption));
        value = named(frame, QStringLiteral("lbl") + name, QStringLiteral("font-size: 44px; font-weight: bold;"));
        value->setAccessibleName(caption + QStringLiteral(" per card-day"));
        inside->addWidget(value);
        under = named(frame, QStringLiteral("lbl") + name + QStringLiteral("Cards"), QString());
        inside->addWidget(under);
        figures->addWidget(frame, 1);
    };
    panel(QStringLiteral("Before, per card-day"), QStringLiteral("EffectBefore"), lblEffectBefore,
          lblEffectBeforeCards);
    panel(QStringLiteral("After, per card-day"), QStringLiteral("EffectAfter"), lblEffectAfter, lblEffectAfterCards);
    layout->addLayout(figures);
    lblEffectChange = named(this, QStringLiteral("lblEffectChange"), QStringLiteral("font-size: 16px;"));
    layout->addWidget(lblEffectChange);

    // The five columns have to match the order of the cells array in reload.
    gridEffect = new QTableWidget(0, 5, this);
    gridEffect->setObjectName(QStringLiteral("gridEffect"));
    gridEffect->setAccessibleName(QStringLiteral("Every pest read at the places treated"));
    gridEffect->setHorizontalHeaderLabels({QStringLiteral("Pest"), QStringLiteral("Before"), QStringLiteral("Cards"),
                                           QStringLiteral("After"), QStringLiteral("Cards")});
    gridEffect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridEffect->setSelectionMode(QAbstractItemView::NoSelection);
    gridEffect->verticalHeader()->hide();
    gridEffect->verticalHeader()->setDefaultSectionSize(36);
    gridEffect->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(gridEffect, 1);

    connect(btnEffectBack, &QPushButton::clicked, this, &TreatmentEffectView::backRequested);
    // Connected last, once the labels and the grid that reload writes to exist. The signal's new
    // value is dropped, as reload reads the spin box itself.
    connect(spinEffectWeeks, &QSpinBox::valueChanged, this, &TreatmentEffectView::reload);
}

void TreatmentEffectView::showTreatment(const Treatment& treatment) {
    // Stored before reload, which takes its treatment from this member.
    treatment_ = treatment;
    reload();
}

void TreatmentEffectView::reload() {
    const int weeks = spinEffectWeeks->value();
    const Treatment& t = treatment_;
    lblEffectTitle->setText(t.name());
    QStringList details;
    if (!t.rate.isEmpty()) details << t.rate;
    if (!t.method.isEmpty()) details << t.method;
    // Zero places means that none were listed apart from the record itself, so the text names the
    // record's own place instead of a count.
    details << (t.places == 0   ? QStringLiteral("at the record's own place")
                : t.places == 1 ? QStringLiteral("1 place")
                                : QStringLiteral("%1 places").arg(t.places));
    lblEffectDetails->setText(details.join(QStringLiteral(", ")));
    OpenProvider(CDS_Effect, QStringLiteral("D0061_IPMTreatmentEffect"),
                 {ProviderParam::Integer(QStringLiteral("IPMID"), t.ipmid),
                  ProviderParam::Integer(QStringLiteral("WEEKS"), weeks)});
    // A card read on the day applied was exposed before it.
    const QDate beforeFrom = t.applied.addDays(-7 * weeks), afterFrom = t.applied.addDays(1);
    // With 2 weeks and a treatment on May 15, the spans are May 1 to May 15 and May 16 to May 29.
    // They do not overlap, and the day of the treatment belongs to the first. These dates only
    // feed the captions; the query gets the number of weeks.
    const QDate afterTo = t.applied.addDays(7 * weeks);
    // The old rows and figures are replaced by the empty state first, so nothing of an earlier
    // treatment or number of weeks remains when the answer holds no row for the treated pest.
    gridEffect->setRowCount(0);
    lblEffectBefore->setText(figure(std::nullopt));
    lblEffectAfter->setText(figure(std::nullopt));
    lblEffectBeforeCards->setText(cards(0, beforeFrom, t.applied));
    lblEffectAfterCards->setText(cards(0, afterFrom, afterTo));
    lblEffectChange->setText(QStringLiteral("No card was read at the places treated in these weeks."));
    for (CDS_Effect.First(); !CDS_Effect.Eof(); CDS_Effect.Next()) {
        // The figures may be null while the card counts are read as plain integers, so the grid
        // can show a dash beside a count.
        const std::optional<double> before = optionalFloat(CDS_Effect, "BEFORE");
        const std::optional<double> after = optionalFloat(CDS_Effect, "AFTER");
        const int beforeCards = CDS_Effect.AsInteger("BEFORECARDS"), afterCards = CDS_Effect.AsInteger("AFTERCARDS");
        const bool target = CDS_Effect.AsInteger("TARGET") == 1;
        const int row = gridEffect->rowCount();
        gridEffect->insertRow(row);
        const QString cells[] = {CDS_Effect.AsString("TYPENAME") + (target ? QStringLiteral(" (treated)") : QString()),
                                 figure(before), QString::number(beforeCards), figure(after),
                                 QString::number(afterCards)};
        for (int column = 0; column < 5; ++column) {
            auto* cell = new QTableWidgetItem(cells[column]);
            cell->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            if (target) {
                // The cell's own font is copied and altered, which keeps its family and size and
                // changes the weight alone.
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
            gridEffect->setItem(row, column, cell);
        }
        // Other pests end with their grid row; what follows writes the large figures, which belong
        // to the treated pest.
        if (!target) continue;
        lblEffectBefore->setText(figure(before));
        lblEffectAfter->setText(figure(after));
        lblEffectBeforeCards->setText(cards(beforeCards, beforeFrom, t.applied));
        lblEffectAfterCards->setText(cards(afterCards, afterFrom, afterTo));
        // The order of these cases guards the division below: a missing figure leaves first, then
        // a figure before of zero or less, from which no percentage can be taken.
        if (!before || !after)
            lblEffectChange->setText(QStringLiteral("Not enough cards read to compare."));
        else if (*before <= 0)
            lblEffectChange->setText(QStringLiteral("None counted before the treatment."));
        else {
            // From 4 before to 1 after is (1 - 4) / 4 * 100 = -75, shown as "down 75 %"; from 0.5
            // to 0.8 is 60, shown as "up 60 %". It works on the unrounded figures, not on the
            // texts in the labels.
            const long change = std::lround((*after - *before) / *before * 100);
            // The test is on the rounded percentage, so 10 to 10.04, a rise of 0.4 %, reads as no
            // change. A fall is negated because the word "down" already carries the sign.
            lblEffectChange->setText(change == 0 ? QStringLiteral("No change in %1 after the treatment").arg(t.pest)
                                     : change < 0
                                         ? QStringLiteral("%1 down %2 % after the treatment").arg(t.pest).arg(-change)
                                         : QStringLiteral("%1 up %2 % after the treatment").arg(t.pest).arg(change));
        }
    }
}
