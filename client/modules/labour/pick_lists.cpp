// "Reload Lists": the four location pick lists of a new punch, from the lookups.
#include "modules/labour/labour_screen.h"

#include "modules/busy_caption.h"
#include "modules/labour/labour_providers.h"
#include "modules/pick_list.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// The GROUPTYPE values of the lookup rows that feed the station, greenhouse, phase and path boxes.
// Rows of other groups are passed over.
constexpr int kStations = 2, kGreenhouses = 1001, kPhases = 1002, kPaths = 1007;
// Stations and paths numbered below this are kept for the clocks' own use.
constexpr int kFirstOffered = 100;
// Always offered as a path, whether or not the lookups contain it.
constexpr int kSpillPath = 900;

}  // namespace

void Tfrm190::btnReloadListsClick() {
    {
        // The inner block ends the busy caption before DateEdit1Change runs.
        const BusyCaption busy(btnReloadLists, QStringLiteral("Wait"));
        for (QComboBox* box : {ComboBoxPH, ComboBoxPT, ComboBoxGH, ComboBoxTC}) clearPickList(box);
        CDS_Labour_Lookups->Close();
        OpenProvider(*CDS_Labour_Lookups, labour_providers::LabourLookups, {});
        std::vector<PickItem> phases, paths, greenhouses, stations;
        RowSet& lookups = *CDS_Labour_Lookups;
        for (lookups.First(); !lookups.IsEmpty() && !lookups.Eof(); lookups.Next()) {
            const int group = lookups.AsInteger("GROUPTYPE");
            const int lookup = lookups.AsInteger("LOOKUP");
            const PickItem item{lookups.AsString("RESPONSE"), lookup};
            if (group == kPhases) phases.push_back(item);
            // Path 99 is left out and 100 is offered. Stations follow the same limit; phases and
            // greenhouses have none.
            if (group == kPaths && lookup >= kFirstOffered) paths.push_back(item);
            if (group == kGreenhouses) greenhouses.push_back(item);
            if (group == kStations && lookup >= kFirstOffered) stations.push_back(item);
        }
        // Added after the loop, so it is handed over last, and the path list has an entry even
        // when the lookups are empty.
        paths.push_back({QString::number(kSpillPath), kSpillPath});
        fillPickList(ComboBoxPH, phases);
        fillPickList(ComboBoxPT, paths);
        fillPickList(ComboBoxGH, greenhouses);
        fillPickList(ComboBoxTC, stations);
    }
    // Runs only once all four boxes hold their new items.
    DateEdit1Change();
}
