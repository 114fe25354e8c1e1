/*
 * Lists the user's recent records and charts one pest's sticky-card counts in the chosen
 * greenhouse, with the treatments as marks. refresh() loads the records and then calls
 * showGreenhouse(), which loads counts and treatments, refills the pest list and ends in
 * showPest() to draw. The entries of the treatment list and the chart's marks follow the order of
 * treatments_, so an index from either leads showEffect() to the same treatment. The overview and
 * the Before / After view are two pages of a stacked layout, and showGreenhouse() turns back to
 * the first.
 */
#include "modules/ipm/history_tab.h"

#include "modules/ipm/elided_controls.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/ipm_location.h"
#include "modules/ipm/pressure_chart.h"
#include "modules/ipm/record_columns.h"

#include "modules/same_tap_shield.h"

#include "app/session.h"
#include "app/style.h"

#include "remote/providers.h"
#include "remote/row_set_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

// Builds and wires both pages without opening a provider itself. Session and location are held by
// reference, so both must outlive the tab.
HistoryTab::HistoryTab(RemoteConnection& connection, const Session& session, const IpmLocation& location)
    : CDS_History(connection),
      CDS_Weeks(connection),
      CDS_Treatments(connection),
      session_(session),
      location_(location) {
    setObjectName(QStringLiteral("TabItem1"));
    pages_ = new QStackedLayout(this);
    auto* overview = new QWidget(this);
    auto* layout = new QHBoxLayout(overview);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    lblHistoryCount = new QLabel(this);
    lblHistoryCount->setObjectName(QStringLiteral("lblHistoryCount"));
    stgHistory = record_columns::grid(this, QStringLiteral("stgHistory"), QStringLiteral("Your IPM records"));
    model_ = new RowSetModel(this);
    model_->setColumns({record_columns::entered(),
                        record_columns::reference(),
                        record_columns::kind(),
                        record_columns::text("GREENHOUSENAME", "Greenhouse"),
                        record_columns::text("TYPENAME", "Type"),
                        {QStringLiteral("DATA1"), QStringLiteral("Count"),
                         [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                             // A row set without RECORDKIND gives -1 here; the kind then counts as
                             // 0 and the cell stays empty instead of reading a column that is not
                             // there.
                             const int kind = rows.columnIndex("RECORDKIND");
                             // Sticky cards and scouting cells carry a count, and only when read.
                             const auto of = kind < 0 ? 0 : rows.integer(row, static_cast<std::size_t>(kind));
                             // A count that was read as zero shows "0", while a null one shows
                             // nothing.
                             return (of == 2 || of == 3) && !rows.isNull(row, column)
                                        ? QString::number(rows.integer(row, column))
                                        : QString();
                         }}});
    stgHistory->setModel(model_);
    left->addWidget(lblHistoryCount);
    left->addWidget(stgHistory, 1);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    comboHistoryPest = ipm_controls::comboBox(this, QStringLiteral("comboHistoryPest"), QStringLiteral("Pest"));
    right->addWidget(ipm_controls::smallCaption(this, QStringLiteral("Pest"), comboHistoryPest));
    right->addWidget(comboHistoryPest);
    chartHistory = new PressureChart(this, QStringLiteral("chartHistory"),
                                     QStringLiteral("Sticky-card counts per card-day and week"));
    right->addWidget(chartHistory, 1);
    lblHistoryPoint = new QLabel(this);
    lblHistoryPoint->setObjectName(QStringLiteral("lblHistoryPoint"));
    lblHistoryPoint->setWordWrap(true);
    right->addWidget(lblHistoryPoint);
    // Elided in two lines: a product's name and the treatment's day both show.
    comboHistoryTreatment = new ElidedComboBox(this);
    comboHistoryTreatment->setObjectName(QStringLiteral("comboHistoryTreatment"));
    comboHistoryTreatment->setAccessibleName(QStringLiteral("Treatment"));
    comboHistoryTreatment->setMinimumSize(160, 44);
    btnHistoryBeforeAfter = new QPushButton(QStringLiteral("Before / After"), this);
    btnHistoryBeforeAfter->setObjectName(QStringLiteral("btnHistoryBeforeAfter"));
    btnHistoryBeforeAfter->setAccessibleName(btnHistoryBeforeAfter->text());
    btnHistoryBeforeAfter->setMinimumHeight(44);
    style::setStyleLookup(btnHistoryBeforeAfter, QStringLiteral("btnBlueStyle1"));
    auto* treatments = new QHBoxLayout;
    treatments->addWidget(comboHistoryTreatment, 1);
    treatments->addWidget(btnHistoryBeforeAfter);
    right->addWidget(ipm_controls::smallCaption(this, QStringLiteral("Treatment"), comboHistoryTreatment));
    right->addLayout(treatments);
    layout->addLayout(right, 2);
    // The overview has to be added first: showGreenhouse() and the way back from the Before /
    // After view both reach it as page 0.
    pages_->addWidget(overview);
    effect_ = new TreatmentEffectView(connection, this);
    pages_->addWidget(effect_);
    pagesShield_ = new SameTapShield(this);
    connect(comboHistoryPest, &QComboBox::currentIndexChanged, this, &HistoryTab::showPest);
    connect(chartHistory, &PressureChart::pointTapped, lblHistoryPoint, &QLabel::setText);
    connect(chartHistory, &PressureChart::markTapped, this, &HistoryTab::showEffect);
    connect(btnHistoryBeforeAfter, &QPushButton::clicked, this,
            [this] { showEffect(comboHistoryTreatment->currentIndex()); });
    connect(effect_, &TreatmentEffectView::backRequested, this, [this] { turnTo(pages_->widget(0)); });
    // A hidden tab is not reloaded here and keeps its old figures until refresh() or
    // showGreenhouse() is called.
    connect(&location_, &IpmLocation::changed, this, [this](IpmLocation::Part part) {
        if (part == IpmLocation::Greenhouse && isVisible()) showGreenhouse();
    });
}

// A Before / After view on show stays, its figures loaded again, while its
// greenhouse is the one chosen.
void HistoryTab::refresh() {
    // This has to be settled before showGreenhouse() below turns to the overview. Comparing
    // greenhouses keeps a treatment of the previous one from coming back after the location has
    // changed while the tab was hidden.
    const bool effectShown = pages_->currentWidget() == effect_ &&
                             location_.value(IpmLocation::Greenhouse) == effect_->treatment().greenhouse;
    lblHistoryCount->setText(QStringLiteral("Searching..."));
    OpenProvider(CDS_History, QStringLiteral("D0023_IPMHistory"),
                 {ProviderParam::String(QStringLiteral("USERNAME"), session_.Username),
                  ProviderParam::Date(QStringLiteral("SINCE1"), QDate::currentDate().addDays(-kDays))});
    model_->load(CDS_History);
    record_columns::stretch(stgHistory, 3);
    const int count = CDS_History.RecordCount();
    // Zero takes the plural form, "0 records in the last 30 days".
    lblHistoryCount->setText(count == 1 ? QStringLiteral("1 record in the last %1 days").arg(kDays)
                                        : QStringLiteral("%1 records in the last %2 days").arg(count).arg(kDays));
    showGreenhouse();
    if (!effectShown) return;
    // The view is put back only once its figures are loaded, so if reload() throws, the overview
    // stays on show.
    effect_->reload();
    pages_->setCurrentWidget(effect_);
}

// Another greenhouse: a treatment of the one before is no longer on show.
void HistoryTab::showGreenhouse() {
    const std::optional<int> greenhouse = location_.value(IpmLocation::Greenhouse);
    lblHistoryPoint->clear();
    pages_->setCurrentIndex(0);
    // Without a greenhouse the parts are emptied one by one. The chart's message comes last:
    // clearing a filled pest list fires showPest(), which writes its own message into the chart,
    // and this one has to replace it.
    if (!greenhouse) {
        CDS_Weeks.Close();
        comboHistoryPest->clear();
        // Greenhouse 0 means none here: loadTreatments() then runs no query and just empties the
        // treatment list.
        loadTreatments(0, {}, {});
        chartHistory->showNothing(QStringLiteral("Choose a greenhouse to see its sticky-card counts"));
        return;
    }
    // Counts and treatments are asked for over the same span, so the marks belong to the weeks
    // charted. It covers 84 days with today counted: for June 30 it starts on April 8.
    const QDate today = QDate::currentDate(), since = today.addDays(-7 * kWeeks + 1);
    OpenProvider(
        CDS_Weeks, QStringLiteral("D0050_IPMCardDayWeeks"),
        {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), *greenhouse),
         ProviderParam::Integer(QStringLiteral("IPMTYPE"), 0), ProviderParam::Integer(QStringLiteral("PATH"), 0),
         ProviderParam::Integer(QStringLiteral("BAY"), 0), ProviderParam::Date(QStringLiteral("SINCE1"), since),
         ProviderParam::Date(QStringLiteral("UNTIL1"), today)});
    // This must come before showPest(), which turns treatments_ into the chart's marks.
    loadTreatments(*greenhouse, since, today);
    // The pest chosen before stays chosen while it is read here.
    const QVariant chosen = comboHistoryPest->currentData();
    // The blocker keeps showPest() from running on a half-filled list. The call at the end then
    // draws once, also when the index comes out the same as before and no signal would have fired.
    const QSignalBlocker quiet(comboHistoryPest);
    comboHistoryPest->clear();
    for (CDS_Weeks.First(); !CDS_Weeks.Eof(); CDS_Weeks.Next()) {
        const int pest = CDS_Weeks.AsInteger("IPMTYPE");
        // A pest with rows for several weeks is listed once, under the name in its first row.
        if (comboHistoryPest->findData(pest) >= 0) continue;
        QString name = CDS_Weeks.AsString("TYPENAME");
        if (name.isEmpty()) name = QStringLiteral("Type %1").arg(pest);
        comboHistoryPest->addItem(name, pest);
    }
    const int keep = comboHistoryPest->findData(chosen);
    // A pest not read in this greenhouse gives way to the first in the list; with no pests at all
    // the index stays -1 and showPest() says so.
    comboHistoryPest->setCurrentIndex(keep >= 0 ? keep : 0);
    showPest();
}

// Draws from the rows already in CDS_Weeks, which hold the greenhouse's pests together, so a
// change of pest needs no new query.
void HistoryTab::showPest() {
    lblHistoryPoint->clear();
    const QString house = location_.name(IpmLocation::Greenhouse);
    if (comboHistoryPest->currentIndex() < 0) {
        chartHistory->showNothing(QStringLiteral("No sticky-card counts in the last %1 weeks in ").arg(kWeeks) + house);
        return;
    }
    std::vector<PressureChart::Mark> marks;
    // One mark for each treatment, in the same order and with none left out, because showEffect()
    // uses a tapped mark's index directly on treatments_.
    for (const Treatment& treatment : treatments_) marks.push_back({treatment.applied, treatment.name()});
    chartHistory->showPressure(comboHistoryPest->currentText() + QStringLiteral(" per card-day in ") + house,
                               PressureChart::of(CDS_Weeks, comboHistoryPest->currentData().toInt()), marks);
}

// Every treatment of the greenhouse in the weeks charted, whatever pest it
// was aimed at: the chart of another pest shows what it did to that one.
void HistoryTab::loadTreatments(int greenhouse, const QDate& since, const QDate& until) {
    // Emptied before the query, so that a failed one leaves no treatments of the previous
    // greenhouse to be opened.
    treatments_.clear();
    comboHistoryTreatment->clear();
    if (greenhouse != 0) {
        OpenProvider(CDS_Treatments, QStringLiteral("D0060_IPMTreatments"),
                     {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), greenhouse),
                      ProviderParam::Date(QStringLiteral("SINCE1"), since),
                      ProviderParam::Date(QStringLiteral("UNTIL1"), until)});
        treatments_ = Treatment::of(CDS_Treatments);
    }
    for (const Treatment& treatment : treatments_) comboHistoryTreatment->addItem(treatment.name());
    // This entry sits at index 0, where a first treatment would be, so the list and the button are
    // disabled with it.
    if (treatments_.empty()) comboHistoryTreatment->addItem(QStringLiteral("No treatment in these weeks"));
    comboHistoryTreatment->setEnabled(!treatments_.empty());
    btnHistoryBeforeAfter->setEnabled(!treatments_.empty());
}

void HistoryTab::showEffect(int index) {
    // The range check turns away -1 from an empty list and the index 0 of the "No treatment"
    // entry, for which treatments_ has no element.
    if (index < 0 || index >= int(treatments_.size())) return;
    // A reference into treatments_, so that vector must not be reloaded before showTreatment() has
    // returned.
    const Treatment& treatment = treatments_[std::size_t(index)];
    lblHistoryPoint->setText(treatment.name());
    // After a tap on a mark the list follows it, and the Before / After button then opens the same
    // treatment again.
    comboHistoryTreatment->setCurrentIndex(index);
    effect_->showTreatment(treatment);
    turnTo(effect_);
}

// The second tap of a finger's double tap would land on whatever the new
// page shows where the first tap was.
void HistoryTab::turnTo(QWidget* page) {
    pages_->setCurrentWidget(page);
    // The shield goes up after the switch, because QStackedLayout raises the page it turns to and
    // would otherwise put it on top.
    pagesShield_->raise();
}
