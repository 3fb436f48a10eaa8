/*
 * Checks car selection, paint and unlocking through the progression manager, with saves that may
 * hold values the content or the ranges do not allow. Reads answer with something usable, such as
 * the career's first car or a clamped number, and requests for cars the content lacks leave the
 * save as it was.
 */
#include "zarn/gamedata/CarProgression.h"

#include <gtest/gtest.h>

#include "ProgressionFixture.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;

class CarProgressionTest : public ProgressionFixture {};

TEST_F(CarProgressionTest, CarsTheContentDoesNotHoldReadAsLockedAndAbsent)
{
    // A save written by other content, or edited: a car it no longer has,
    // and a racer car as the cop selection.
    const struct {
        const char* name;
        const wchar_t* key;
        const wchar_t* stored;
        CareerType::CareerType career;
        const wchar_t* selected;
    } cars[] = {
        {"UnknownCar", L"CarSelectedCop", L"gone_car", CareerType::Cop, L"cop_car0"},
        {"OtherCareersCar", L"CarSelectedCop", L"racer_car0", CareerType::Cop, L"cop_car0"},
        {"KnownCar", L"CarSelectedRacer", L"racer_car0", CareerType::Racer, L"racer_car0"},
    };
    for (const auto& car : cars) {
        SCOPED_TRACE(car.name);
        // Planted directly in the save, since SetSelectedCar would not store these for the cop.
        m_Save->GetRoot().Set(car.key, qx::String(car.stored));
        EXPECT_EQ(m_Manager->GetSelectedCar(car.career), car.selected);
    }
    EXPECT_FALSE(m_Manager->IsCarUnlocked(L"gone_car"));
    EXPECT_EQ(m_Manager->GetCarColor(L"gone_car").GetARGB(), 0u);
    m_Manager->SetSelectedCar(L"gone_car");
    // Still the value planted by the second row: GetSelectedCar answered cop_car0 without
    // repairing the save, and selecting an unknown car wrote nothing.
    EXPECT_EQ(m_Save->GetRoot().Get<qx::String>(L"CarSelectedCop", qx::String()), L"racer_car0");
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"Cars")) << "nothing is recorded for an unknown car";
}


TEST_F(CarProgressionTest, OutOfRangeSaveValuesAreHeldToTheirRanges)
{
    // Read as a signed number this would be -1 and reach no rank.
    m_Save->GetRoot().Set(L"CopCareerPoints", 0xFFFFFFFFu);
    m_Manager->UpdateProgression();
    EXPECT_TRUE(m_Manager->IsRankUnlocked(L"c1")) << "the largest count reaches every rank";
    EXPECT_TRUE(m_Manager->IsCarUnlocked(L"cop_car1"));

    // Gives the car a record with valid numbers first; the bad ones are then set on the record
    // itself, past the setter's clamping.
    m_Manager->SetCarColorHSV(L"cop_car0", 0, 0, 0);
    const sb::Object car = m_Manager->GetCarProgression()->GetCarObject(L"cop_car0");
    ASSERT_FALSE(car.IsNull());
    car.Set(L"CarColorHue", 9000);
    car.Set(L"CarColorSat", -4);
    car.Set(L"CarColorValue", 101);
    // Starts outside the ranges, so an output left unwritten is noticed.
    int hsv[3] = {-1, -1, -1};
    m_Manager->GetCarColorHSV(L"cop_car0", hsv);
    EXPECT_TRUE(hsv[0] >= 0 && hsv[0] <= 359) << hsv[0];
    EXPECT_EQ(hsv[1], 0);
    EXPECT_EQ(hsv[2], 100);
}


TEST_F(CarProgressionTest, CarSelectionAndPaintFollowTheCar)
{
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car0");
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Racer), L"racer_car0");
    m_Manager->SetSelectedCareer(CareerType::Cop);
    // A racer's car must not become the cop's selection, even while the cop career is selected.
    m_Manager->SetSelectedCar(L"racer_car0");
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"CarSelectedCop"));
    m_Manager->SetSelectedCar(L"cop_car1");
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car1");

    const qx::Color red(255, 0, 0, 255);
    m_Manager->SetCarColor(L"cop_car0", red);
    EXPECT_EQ(m_Manager->GetCarColor(L"cop_car0").GetARGB(), red.GetARGB());
    // The second read matters: a colour not marked as chosen would be returned once and then
    // replaced by the default.
    EXPECT_EQ(m_Manager->GetCarColor(L"cop_car0").GetARGB(), red.GetARGB());
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
