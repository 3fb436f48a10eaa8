/*
 * Tests two helpers that screen values for event descriptions: one decides whether a text is a
 * plain car file name, the other reads a float and falls back when it is unusable. Both tests run
 * tables of independent rows.
 */
#include "zarn/event/description/DescriptionRead.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../LoadedRecord.h"

namespace zarn {
namespace event {
namespace description {
namespace {

// The scene database ends a stored text at its first NUL, so a NUL reaches
// the name check only from names made in code (the tutorial's cars).
TEST(DescriptionReadTest, OnlyAPlainFileNameNamesACar)
{
    // An empty name passes, and so do single dots, but "..", either slash or a NUL is refused. The
    // NUL rows give explicit lengths, 7 + 1 + 3 = 11 and 7 + 1 = 8, because a bare literal would
    // end at the NUL and look plain.
    const struct {
        const char* name;
        qx::String text;
        bool plain;
    } cases[] = {
        {"empty", qx::String(), true},
        {"plain", L"racer_a.prefabs.sb", true},
        {"single dots", L"a.b.c", true},
        {"parent", L"..", false},
        {"climbing", L"..\\save.sb", false},
        {"slash", L"models/box_car.prefabs.sb", false},
        {"backslash", L"models\\box_car.prefabs.sb", false},
        {"NUL", qx::String(L"racer_a\0.sb", 11), false},
        {"trailing NUL", qx::String(L"racer_a\0", 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainCarPrefabName(c.text), c.plain);
    }
}

TEST(DescriptionReadTest, AHealthMustBePositiveAndFinite)
{
    // Zero counts as not positive and yields the fallback, as do NaN, infinity and text. A whole
    // number is accepted, so 80 reads as 80.0.
    const struct {
        const char* name;
        support::SceneRecord record;
        float expected;
    } cases[] = {
        {"absent", support::SceneRecord("Health"), 100.0f},
        {"positive", support::SceneRecord("Health").Float("Health", 0.5f), 0.5f},
        {"whole", support::SceneRecord("Health").Int("Health", 80), 80.0f},
        {"zero", support::SceneRecord("Health").Float("Health", 0.0f), 100.0f},
        {"negative", support::SceneRecord("Health").Int("Health", -20), 100.0f},
        {"NaN", support::SceneRecord("Health").Float("Health", NAN), 100.0f},
        {"infinite", support::SceneRecord("Health").Float("Health", INFINITY), 100.0f},
        {"text", support::SceneRecord("Health").String("Health", "full"), 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(c.record);
        EXPECT_EQ(ReadPositiveFloat(data.Get(), L"Health", 100.0f), c.expected);
    }
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
