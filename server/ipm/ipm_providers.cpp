/*
 * Builds the registry that pairs each provider name of the ipm module with a freshly made
 * provider. The providers come from factory functions declared in ipm_parts.h, so this code holds
 * no SQL and no state of its own, and a new provider takes effect only once it has a row here.
 */
#include "ipm_providers.h"

#include "ipm_parts.h"

namespace server {

ProviderRegistry ipmProviders() {
    using namespace ipm;
    // The number providers come in pairs over the same description: kRecordNumbers serves both
    // D0016 and D0040, kPhotoNumbers both D0018 and D0041. Change a pair together, or the two
    // would number from different sources.
    return {
        {"DSP_0012_IPM_LOOKUPS", lookupsProvider()},
        {"DSP_0013_IPM_ADD", addRecordProvider()},
        {"D0016_NewIPMID", highestNumberProvider(kRecordNumbers)},
        {"D0017_LastPunch", lastPunchProvider()},
        {"D0018_NewIPMPhotoID", highestNumberProvider(kPhotoNumbers)},
        {"D0019_IPMAddPhoto", addPhotoProvider()},
        {"D0020_IPMAddPhotoID", linkPhotoProvider()},
        {"D0021_IPMToDoList", toDoListProvider()},
        {"D0022_IPMPhotoThumbnail", photoThumbnailProvider()},
        {"D0023_IPMHistory", historyProvider()},
        {"D0024_IPMStickyCardWeeks", stickyCardWeeksProvider()},
        {"D0050_IPMCardDayWeeks", cardDayWeeksProvider()},
        {"D0051_IPMThresholds", thresholdsProvider()},
        {"D0052_IPMHeatMap", heatMapProvider()},
        {"D0053_IPMPlaceLights", placeLightsProvider()},
        {"D0054_IPMGreenhouseLights", greenhouseLightsProvider()},
        {"D0055_IPMOpenItems", openItemsProvider()},
        {"D0056_IPMResolve", resolveProvider()},
        {"D0057_IPMRecordHistory", recordHistoryProvider()},
        {"D0058_IPMAddTemplateRecord", addTemplateRecordProvider()},
        {"D0059_IPMAddRecordPlace", addRecordPlaceProvider()},
        {"D0060_IPMTreatments", treatmentsProvider()},
        {"D0061_IPMTreatmentEffect", treatmentEffectProvider()},
        {"D0040_IPMReserveIDs", reserveNumbersProvider(kRecordNumbers)},
        {"D0041_IPMReservePhotoIDs", reserveNumbersProvider(kPhotoNumbers)},
    };
}

}  // namespace server
