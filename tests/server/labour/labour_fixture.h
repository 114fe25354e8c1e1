// Contract tests run once per engine; each suite shares one rig and plant,
// made on first use and dropped after the suite.
#pragma once

#include "labour_plant.h"

#include <gtest/gtest.h>

#include <map>

namespace labour_test {

class LabourSuite : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        const QString missing = engineMissing(GetParam());
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        Shared& shared = shares()[GetParam()];
        if (!shared.rig) {
            shared.rig = std::make_unique<LabourRig>(GetParam());
            shared.plant = std::make_unique<LabourPlant>(*shared.rig);
            shared.fresh = true;
        }
        rig = shared.rig.get();
        plant = shared.plant.get();
        if (shared.fresh) {
            shared.fresh = false;
            populate(*plant);
        }
    }
    static void TearDownTestSuite() { shares().clear(); }

    // The suite's own workers and rows, written once per engine.
    virtual void populate(LabourPlant&) {}

    LabourRig* rig = nullptr;
    LabourPlant* plant = nullptr;

private:
    struct Shared {
        std::unique_ptr<LabourRig> rig;
        std::unique_ptr<LabourPlant> plant;
        bool fresh = false;
    };
    static std::map<Engine, Shared>& shares() {
        static std::map<Engine, Shared> all;
        return all;
    }
};

inline std::string engineLabel(const testing::TestParamInfo<Engine>& info) { return engineName(info.param); }

#define LABOUR_ENGINES(suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                              \
                             testing::Values(labour_test::Engine::Sqlite, labour_test::Engine::Postgres), \
                             labour_test::engineLabel)

}  // namespace labour_test
