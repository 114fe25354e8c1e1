// A suite run once per engine, each engine with one plant seeded by the
// suite's `seed` and shared by the suite's tests.
#pragma once

#include "ipm_plant.h"

#include <map>

namespace server_test {

template <class Suite>
class PlantSuite : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        auto& made = plants()[GetParam()];
        if (!made.plant && made.why.empty()) {
            made.plant = IpmPlant::start(GetParam(), &made.why);
            if (made.plant) Suite::seed(*made.plant);
        }
        if (!made.plant) GTEST_SKIP() << made.why;
        plant_ = made.plant.get();
    }
    static void TearDownTestSuite() { plants().clear(); }

    IpmPlant& plant() { return *plant_; }

private:
    struct Made {
        std::unique_ptr<IpmPlant> plant;
        std::string why;
    };
    static std::map<Engine, Made>& plants() {
        static std::map<Engine, Made> made;
        return made;
    }
    IpmPlant* plant_ = nullptr;
};

#define IPM_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Values(Engine::Sqlite, Engine::Postgres), engineName)

}  // namespace server_test
