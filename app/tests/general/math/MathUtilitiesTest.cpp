// Vectors read from ".sb" records built by the format's tables.

#include "general/math/MathUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "qx/MemoryInputStream.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/SbObjectBuilder.h"

namespace general {
namespace math {
namespace {

using support::SbObjectBuilder;
using Vectormath::Aos::Vector3;

// One record and the vector it must give. The fields callback gets the builder and the handle of
// the record to fill.
struct VectorCase {
    const char* name;
    // Fills the record "v" that the root refers to.
    std::function<void(SbObjectBuilder&, int)> fields;
    float x, y, z;
    // True where a non-finite number must leave a message. It is compared both ways, so an
    // unexpected message fails a quiet case too.
    bool logged;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const VectorCase& c, std::ostream* os)
{
    *os << c.name;
}

class MathUtilitiesVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(MathUtilitiesVector, ReadsXYAndZ)
{
    const VectorCase& c = GetParam();
    SbObjectBuilder builder;
    const int record = builder.Record("Vector");
    c.fields(builder, record);
    // Hangs the record under the root by the name that is looked up again below; without it the
    // lookup would have nothing to find.
    builder.Ref(SbObjectBuilder::kRoot, "v", record);
    const SbObjectBuilder::Bytes bytes = builder.Build();
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    qx::serialization::Database database(stream);
    ASSERT_TRUE(database.IsValid());
    const qx::serialization::Object object = database.GetRoot().Get<qx::serialization::Object>(L"v");
    ASSERT_FALSE(object.IsNull());

    Vector3 v;
    // Captures the conversion alone, so a message from building or loading the database cannot
    // count as logged.
    const std::string log = qx::testsupport::CapturedStderr([&] { v = MathUtilities::DeserializeVector(object); });
    // Exact comparison works because the inputs, such as 1.5, -2 and 8.25, have exact binary forms
    // and are not computed with.
    EXPECT_EQ(c.x, v.getX());
    EXPECT_EQ(c.y, v.getY());
    EXPECT_EQ(c.z, v.getZ());
    EXPECT_EQ(c.logged, !log.empty()) << log;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The components are judged one by one: a bad or missing one becomes 0 and the others stand, so X
// = NaN, Y = 1, Z = 2 gives (0, 1, 2). Missing keys and text do this silently, non-finite numbers
// with a message.
INSTANTIATE_TEST_SUITE_P(
    Records, MathUtilitiesVector,
    ::testing::Values(
        VectorCase{"AllThree",
                   [](SbObjectBuilder& b, int r) { b.Float(r, "X", 1.5f).Float(r, "Y", -2.0f).Float(r, "Z", 8.25f); },
                   1.5f, -2.0f, 8.25f, false},
        VectorCase{"OnlyX", [](SbObjectBuilder& b, int r) { b.Float(r, "X", 2.0f); }, 2.0f, 0.0f, 0.0f, false},
        VectorCase{"IntegerIsConverted", [](SbObjectBuilder& b, int r) { b.Int(r, "Y", 3).Float(r, "Z", 1.0f); },
                   0.0f, 3.0f, 1.0f, false},
        VectorCase{"TextIsNoNumber", [](SbObjectBuilder& b, int r) { b.String(r, "X", "4").Float(r, "Y", 1.0f); },
                   0.0f, 1.0f, 0.0f, false},
        VectorCase{"KeysCompareExactly", [](SbObjectBuilder& b, int r) { b.Float(r, "x", 4.0f); }, 0.0f, 0.0f,
                   0.0f, false},
        VectorCase{"NaNReadsAsZero",
                   [](SbObjectBuilder& b, int r) { b.Float(r, "X", kNaN).Float(r, "Y", 1.0f).Float(r, "Z", 2.0f); },
                   0.0f, 1.0f, 2.0f, true},
        VectorCase{"InfinityReadsAsZero",
                   [](SbObjectBuilder& b, int r) {
                       // X and Y are absent and read as 0 without a message, so the expected log
                       // entry comes from Z.
                       b.Float(r, "Z", -std::numeric_limits<float>::infinity());
                   },
                   0.0f, 0.0f, 0.0f, true}),
    [](const ::testing::TestParamInfo<VectorCase>& param) { return std::string(param.param.name); });

TEST(MathUtilitiesTest, NullHandleGivesTheZeroVector)
{
    // A default-made handle refers to no record, so the zeros must come without reading through
    // it. Whether that is logged is left open here.
    const Vector3 v = MathUtilities::DeserializeVector(qx::serialization::Object());
    EXPECT_EQ(0.0f, v.getX());
    EXPECT_EQ(0.0f, v.getY());
    EXPECT_EQ(0.0f, v.getZ());
}

}  // namespace
}  // namespace math
}  // namespace general
