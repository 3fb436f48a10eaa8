// The car of a quick race comes from the race's host: the car the quick-race
// screen kept when the player accepted the race.

#include <gtest/gtest.h>

#include "../RaceHostDouble.h"
#include "../TestRaceComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceHostScope.h"

namespace zarn {
namespace event {
namespace {

class QuickRaceCarHost : public eventtest::RaceHostDouble {
public:
    RaceComponent::CarDescriptionPtr GetQuickRaceCar() const override { return m_Car; }
    RaceComponent::CarDescriptionPtr m_Car;
};

TEST(RaceQuickRaceCarTest, TheRaceAsksItsHostForTheQuickRaceCar)
{
    car::CarDescriptionComponent chosen;
    const struct {
        const char* what;
        const car::CarDescriptionComponent* kept;
    } cases[] = {{"a car kept", &chosen}, {"none kept", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuickRaceCarHost host;
        host.m_Car = RaceComponent::CarDescriptionPtr(const_cast<car::CarDescriptionComponent*>(c.kept));
        RaceHostScope building(host);
        racetest::TestRaceComponent race;
        ASSERT_TRUE(race.GetServices().m_GetQuickRaceCar);
        EXPECT_EQ(c.kept, race.GetServices().m_GetQuickRaceCar().get());
    }
    // A host without quick races answers no car.
    eventtest::RaceHostDouble plain;
    RaceHostScope building(plain);
    racetest::TestRaceComponent race;
    EXPECT_FALSE(race.GetServices().m_GetQuickRaceCar());
}

}  // namespace
}  // namespace event
}  // namespace zarn
