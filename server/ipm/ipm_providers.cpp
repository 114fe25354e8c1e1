#include "ipm_providers.h"

#include "ipm_parts.h"

namespace server {

ProviderRegistry ipmProviders() {
    using namespace ipm;
    return {
        {"DSP_0012_IPM_LOOKUPS", lookupsProvider()},
        {"DSP_0013_IPM_ADD", addRecordProvider()},
        {"D0016_NewIPMID", highestNumberProvider(QStringLiteral("ipm_record"), QStringLiteral("ipmid"))},
        {"D0017_LastPunch", lastPunchProvider()},
        {"D0018_NewIPMPhotoID", highestNumberProvider(QStringLiteral("ipm_photo"), QStringLiteral("photo_id"))},
        {"D0019_IPMAddPhoto", addPhotoProvider()},
        {"D0020_IPMAddPhotoID", linkPhotoProvider()},
        {"D0021_IPMToDoList", toDoListProvider()},
        {"D0022_IPMPhotoThumbnail", photoThumbnailProvider()},
        {"D0023_IPMHistory", historyProvider()},
        {"D0024_IPMStickyCardWeeks", stickyCardWeeksProvider()},
    };
}

}  // namespace server
