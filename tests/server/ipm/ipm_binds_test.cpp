// The parameters that the session binding holds to the authenticated user.
#include "ipm/ipm_providers.h"

#include <gtest/gtest.h>

namespace server_test {
namespace {

using server::Binds;

// Compares the binding of each parameter of the providers in ipmProviders() with a table of
// expected ones, so that both a lost binding and an unexpected one fail.
TEST(IpmBinds, ActingUserAndOwnRangeParametersAreDeclaredSoAndNoOthers) {
    // Holds only the parameters that bind something. A provider that gains a bound parameter needs
    // its entry here, or the test fails.
    const std::map<std::string, std::map<std::string, Binds>> bound{
        {"D0016_NewIPMID",
         {{"USERID1", Binds::OwnNumberRange}, {"USERID2", Binds::OwnNumberRange}, {"USERID3", Binds::OwnNumberRange}}},
        {"D0018_NewIPMPhotoID",
         {{"USERID1", Binds::OwnNumberRange}, {"USERID2", Binds::OwnNumberRange}, {"USERID3", Binds::OwnNumberRange}}},
        {"D0017_LastPunch", {{"USERNAME", Binds::ActingUser}}},
        {"DSP_0013_IPM_ADD",
         {{"IPMID", Binds::OwnNumberRange},
          {"USERNAME6", Binds::ActingUser},
          {"REPORTEDEMPLOYEE", Binds::OwnEmployee}}},
        {"D0019_IPMAddPhoto", {{"PHOTO_ID", Binds::OwnNumberRange}, {"MODIFIER", Binds::ActingUser}}},
        {"D0020_IPMAddPhotoID",
         {{"PHOTO_ID", Binds::OwnNumberRange}, {"IPM_ID", Binds::OwnNumberRange}, {"MODIFIER", Binds::ActingUser}}},
        {"D0023_IPMHistory", {{"USERNAME", Binds::ActingUser}}},
        {"D0056_IPMResolve", {{"MODIFIER", Binds::ActingUser}}},
        {"D0058_IPMAddTemplateRecord",
         {{"IPMID", Binds::OwnNumberRange},
          {"USERNAME6", Binds::ActingUser},
          {"REPORTEDEMPLOYEE", Binds::OwnEmployee}}},
        {"D0059_IPMAddRecordPlace", {{"IPM_ID", Binds::OwnNumberRange}, {"MODIFIER", Binds::ActingUser}}},
        {"D0040_IPMReserveIDs",
         {{"FIRSTID", Binds::OwnNumberRange}, {"LASTID", Binds::OwnNumberRange}, {"USERNAME", Binds::ActingUser}}},
        {"D0041_IPMReservePhotoIDs",
         {{"FIRSTID", Binds::OwnNumberRange}, {"LASTID", Binds::OwnNumberRange}, {"USERNAME", Binds::ActingUser}}},
    };
    for (const auto& [name, provider] : server::ipmProviders()) {
        const auto expected = bound.find(name);
        for (const server::ProviderParam& param : provider.params) {
            // Nothing is the default for whatever the table leaves out. For D0023_IPMHistory,
            // USERNAME is expected to be ActingUser, while SINCE1 is not listed and has to bind
            // Nothing.
            Binds wanted = Binds::Nothing;
            // The order of the checks matters: `expected` may be end(), which must not be
            // dereferenced, and at() throws for a name that count() has not found.
            if (expected != bound.end() && expected->second.count(param.name.toStdString()))
                wanted = expected->second.at(param.name.toStdString());
            // EXPECT lets the loop go on, so one run reports every mismatch; the message names the
            // provider and parameter, which the line number can't tell.
            EXPECT_EQ(param.binds, wanted) << name << " " << param.name.toStdString();
        }
    }
}

}  // namespace
}  // namespace server_test
