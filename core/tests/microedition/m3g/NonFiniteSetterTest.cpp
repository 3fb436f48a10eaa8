// Every float setter of the object model refuses NaN and the infinities the
// same way: one table of setters, each called first with accepted values and
// then with a bad value in each argument position in turn. The refused call
// leaves everything the object reports as it was (a setter of several floats
// is refused whole) and writes one line naming the setter.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Material.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "support/Captured.h"
#include "vectormath/Matrix4.h"

namespace {

using State = std::vector<float>;

// States are compared element by element, so whole numbers and enum values are turned into floats
// to fit beside the rest.
struct Outcome {
    State before;
    State after;
    std::string log;
};

struct Setter {
    const char* name;  // the function, as the refusal line names it
    // Its length also sets how many argument positions are tried with a bad value.
    std::vector<float> good;
    // A fresh object set with good, then with args: what it reported after
    // each call, and what the second call logged.
    std::function<Outcome(const std::vector<float>& args)> run;
};

// call is 0 for the accepted values and 1 for the bad ones, so that the
// arguments that are not floats can differ between the two (a refused call
// must not take those either).
template <class T>
Setter Make(const char* name, std::vector<float> good, std::function<void(T&, const float*, int call)> set,
            std::function<State(T&)> read, std::function<T*()> make = [] { return new T(); })
{
    // The lambda captures by value because it is stored in the table and runs long after Make has
    // returned. A new object for each run keeps a value that slipped through in one case from
    // affecting the next.
    return {name, good, [=](const std::vector<float>& args) {
                midp::ReferenceCountedPointer<T> object(make());
                set(*object, good.data(), 0);
                Outcome outcome;
                // Read after the accepted call, so a refused setter has to preserve these values
                // and not merely fall back to the defaults.
                outcome.before = read(*object);
                // Output is captured around the second call alone, so a line written by the first
                // one would not be counted as a refusal.
                outcome.log = qx::testsupport::CapturedStderr([&] { set(*object, args.data(), 1); });
                outcome.after = read(*object);
                return outcome;
            }};
}

Vectormath::Aos::Matrix4 MatrixOf(const float* values)
{
    // Values are copied in storage order, so a bad value at argument i reaches element i of the
    // matrix and a test failure names the right position.
    Vectormath::Aos::Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.data()[i] = values[i];
    return m;
}

State Elements(const m3g::Transform& t)
{
    return State(t.GetMatrix(), t.GetMatrix() + 16);
}

std::vector<float> Sixteen()
{
    std::vector<float> v(16);
    // Gives -2.0 up to 5.5 in steps of a half. All sixteen differ, so an element that changed or
    // moved shows in the comparison.
    for (int i = 0; i < 16; ++i)
        v[static_cast<size_t>(i)] = 0.5f * static_cast<float>(i) - 2.0f;
    return v;
}

State CameraState(m3g::Camera& c)
{
    m3g::Transform projection;
    // The inner call passes null to learn the type alone. The matrix is requested just for a
    // generic camera; for the other types it stays as constructed, and the clip and angle values
    // describe the projection. The type goes into the state too, so a refused call that still
    // switched the kind of projection is noticed.
    const int type = c.GetProjection(c.GetProjection(nullptr) == m3g::Camera::GENERIC ? &projection : nullptr);
    State s = {static_cast<float>(type), c.GetFovy(), c.GetAspectRatio(), c.GetNearClip(), c.GetFarClip()};
    const State m = Elements(projection);
    s.insert(s.end(), m.begin(), m.end());
    return s;
}

State TransformableState(m3g::Group& g)
{
    // Slots 0 to 2 hold the translation, 3 to 5 the scale and 6 to 9 the orientation quaternion.
    State s(10);
    g.GetTranslation(&s[0]);
    g.GetScale(&s[3]);
    g.GetOrientationQuat(&s[6]);
    // The general matrix may be absent. It is appended when there is one, so a state grows from 10
    // to 26 values, and a matrix that appeared or vanished makes two states unequal by length
    // alone.
    if (const m3g::Transform* general = g.GetTransform()) {
        const State m = Elements(*general);
        s.insert(s.end(), m.begin(), m.end());
    }
    return s;
}

State AppearanceState(m3g::Appearance& a)
{
    State s(4);
    // Fills the first four slots; the scalars are appended behind them, so a change made by one
    // appearance setter to another's value is caught as well.
    a.GetColor(s.data());
    float u, v;
    a.GetUVOffsets(u, v);
    s.insert(s.end(), {a.GetAlphaGain(), a.GetLODBias(), u, v, a.GetUVAngle()});
    return s;
}

State ControllerState(m3g::AnimationController& c)
{
    // Both times are included because the position and speed setters also take a world time, which
    // a refused call must leave alone.
    return {c.GetReferenceSequenceTime(), static_cast<float>(c.GetReferenceWorldTime()), c.GetSpeed()};
}

// A short-storage sequence of two keyframes of two components whose raw
// values are 0 and 1: they read back as the bias and as bias + scale.
m3g::KeyframeSequence* ScaleBiasedSequence()
{
    // The caller receives ownership; in the table that is the counted pointer inside the run.
    m3g::KeyframeSequence* s = new m3g::KeyframeSequence();
    s->SetShortStorage(true);
    s->SetKeyframeSize(2, 2);
    midp::array<unsigned short> zero(2), one(2);
    zero[0] = zero[1] = 0;
    one[0] = one[1] = 1;
    s->SetScaleBiasedKeyframe(0, 0, zero);
    s->SetScaleBiasedKeyframe(1, 10, one);
    return s;
}

State KeyframeState(m3g::KeyframeSequence& s)
{
    State state;
    // Times are recorded beside the values because a refused SetKeyframe must not move the
    // keyframe either. Values are read through the getter, so they include scale and bias: with
    // scale 2 and bias 0.5 the raw 0 and 1 of the first component read back as 0.5 and 2.5.
    for (int k = 0; k < s.GetKeyframeCount(); ++k) {
        state.push_back(static_cast<float>(s.GetKeyframeTime(k)));
        for (int c = 0; c < s.GetComponentCount(); ++c)
            state.push_back(s.GetKeyframeValue(k, c));
    }
    return state;
}

State PositionState(m3g::VertexBuffer& b)
{
    State s(4);
    // Writes the scale first and then the three bias values, the same order as the arguments in
    // the table. The vertex count added after them identifies which array is attached.
    b.GetPositions(s.data());
    s.push_back(static_cast<float>(b.GetVertexCount()));
    return s;
}

State TexCoordState(m3g::VertexBuffer& b)
{
    State s(4);
    m3g::VertexArray* coords = b.GetTexCoords(0, s.data());
    // No array is recorded as -1, which no real vertex count can equal.
    s.push_back(coords ? static_cast<float>(coords->GetVertexCount()) : -1.0f);
    return s;
}

// Arrays of two or three vertices: which one the buffer holds tells the
// calls apart.
m3g::VertexArray* ArrayFor(int call, int components)
{
    // Call 0 gives two vertices and call 1 gives three. A refused setter that kept its scale and
    // bias but still swapped the array would therefore show a count of 3 instead of 2.
    return new m3g::VertexArray(2 + call, components, m3g::VertexArray::kFloat);
}

// An entry gives the name expected in the log, the accepted values, the call, and the way to read
// the result. Arguments that are not floats vary with the call number, for example a world time of
// 100 and then 200, or a keyframe time of 10 and then 11, so that taking them from a refused call
// changes the state. Setters that belong to the same type share a reader where they can, which
// also reveals side effects on neighbouring values.
std::vector<Setter> Setters()
{
    using m3g::Appearance;
    using m3g::Camera;
    using m3g::Group;
    return {
        Make<Group>("SetTranslation", {1, 2, 3},
                    [](Group& g, const float* v, int) { g.SetTranslation(v[0], v[1], v[2]); }, TransformableState),
        Make<Group>("SetScale", {2, 3, 4}, [](Group& g, const float* v, int) { g.SetScale(v[0], v[1], v[2]); },
                    TransformableState),
        Make<Group>("SetOrientationQuat", {0, 0.6f, 0, 0.8f},
                    [](Group& g, const float* v, int) { g.SetOrientationQuat(v[0], v[1], v[2], v[3]); },
                    TransformableState),
        Make<Group>("SetOrientation", {90, 0, 1, 0},
                    [](Group& g, const float* v, int) { g.SetOrientation(v[0], v[1], v[2], v[3]); },
                    TransformableState),
        Make<Group>("SetTransformTo", Sixteen(), [](Group& g, const float* v, int) { g.SetTransformTo(MatrixOf(v)); },
                    TransformableState),
        Make<Group>("SetAlphaFactor", {0.25f}, [](Group& g, const float* v, int) { g.SetAlphaFactor(v[0]); },
                    [](Group& g) { return State{static_cast<float>(g.GetAlphaFactorFixed())}; }),
        Make<m3g::Transform>("Set", Sixteen(), [](m3g::Transform& t, const float* v, int) { t.Set(v); }, Elements),
        Make<Camera>("SetPerspective", {60, 1.5f, 1, 100},
                     [](Camera& c, const float* v, int) { c.SetPerspective(v[0], v[1], v[2], v[3]); }, CameraState),
        Make<Camera>("SetParallel", {10, 1.5f, 1, 100},
                     [](Camera& c, const float* v, int call) {
                         // The refused call would switch a perspective camera to parallel.
                         if (call == 0)
                             c.SetPerspective(45, 1, 1, 10);
                         else
                             c.SetParallel(v[0], v[1], v[2], v[3]);
                     },
                     CameraState),
        Make<Camera>("SetGeneric", Sixteen(), [](Camera& c, const float* v, int call) {
                         // The object starts as a perspective camera, so a refused matrix must
                         // leave the type as well as the values. SetGeneric is reached in the
                         // second call only, which in the accepted run receives the good matrix
                         // and proves that it can be taken.
                         if (call == 0)
                             c.SetPerspective(45, 1, 1, 10);
                         else
                             c.SetGeneric(MatrixOf(v));
                     },
                     CameraState),
        Make<Camera>("SetFovy", {50}, [](Camera& c, const float* v, int) { c.SetFovy(v[0]); }, CameraState),
        Make<Camera>("SetAspectRatio", {2}, [](Camera& c, const float* v, int) { c.SetAspectRatio(v[0]); },
                     CameraState),
        Make<Camera>("SetNearClip", {0.5f}, [](Camera& c, const float* v, int) { c.SetNearClip(v[0]); }, CameraState),
        Make<Camera>("SetFarClip", {500}, [](Camera& c, const float* v, int) { c.SetFarClip(v[0]); }, CameraState),
        Make<m3g::Fog>("SetDensity", {0.5f}, [](m3g::Fog& f, const float* v, int) { f.SetDensity(v[0]); },
                       [](m3g::Fog& f) { return State{f.GetDensity(), f.GetNearDistance(), f.GetFarDistance()}; }),
        Make<m3g::Fog>("SetLinear", {5, 50}, [](m3g::Fog& f, const float* v, int) { f.SetLinear(v[0], v[1]); },
                       [](m3g::Fog& f) { return State{f.GetDensity(), f.GetNearDistance(), f.GetFarDistance()}; }),
        Make<m3g::Material>("SetShininess", {32}, [](m3g::Material& m, const float* v, int) { m.SetShininess(v[0]); },
                            [](m3g::Material& m) { return State{m.GetShininess()}; }),
        Make<Appearance>("SetColor", {0.1f, 0.2f, 0.3f, 0.4f},
                         [](Appearance& a, const float* v, int) { a.SetColor(v[0], v[1], v[2], v[3]); },
                         AppearanceState),
        Make<Appearance>("SetAlphaGain", {0.5f}, [](Appearance& a, const float* v, int) { a.SetAlphaGain(v[0]); },
                         AppearanceState),
        Make<Appearance>("SetLODBias", {-1}, [](Appearance& a, const float* v, int) { a.SetLODBias(v[0]); },
                         AppearanceState),
        Make<Appearance>("SetUVOffsets", {0.25f, 0.75f},
                         [](Appearance& a, const float* v, int) { a.SetUVOffsets(v[0], v[1]); }, AppearanceState),
        Make<Appearance>("SetUVAngle", {30}, [](Appearance& a, const float* v, int) { a.SetUVAngle(v[0]); },
                         AppearanceState),
        Make<m3g::Mesh>("SetColor", {0.1f, 0.2f, 0.3f, 0.4f},
                        [](m3g::Mesh& m, const float* v, int) { m.SetColor(v[0], v[1], v[2], v[3]); },
                        [](m3g::Mesh& m) {
                            // The pointer leads into the mesh, so the four values are copied out
                            // before the next call can change them.
                            const float* c = m.GetExtensions().color;
                            return State(c, c + 4);
                        }),
        Make<m3g::CompositingMode>(
            "SetAlphaThreshold", {0.5f},
            [](m3g::CompositingMode& c, const float* v, int) { c.SetAlphaThreshold(v[0]); },
            [](m3g::CompositingMode& c) { return State{static_cast<float>(c.GetAlphaThresholdFixed())}; }),
        Make<m3g::CompositingMode>(
            "SetDepthOffset", {1, 2},
            [](m3g::CompositingMode& c, const float* v, int) { c.SetDepthOffset(v[0], v[1]); },
            [](m3g::CompositingMode& c) { return State{c.GetDepthOffsetFactor(), c.GetDepthOffsetUnits()}; }),
        Make<m3g::AnimationController>(
            "SetPosition", {250},
            [](m3g::AnimationController& c, const float* v, int call) { c.SetPosition(v[0], 100 + 100 * call); },
            ControllerState),
        Make<m3g::AnimationController>(
            "SetSpeed", {2},
            [](m3g::AnimationController& c, const float* v, int call) { c.SetSpeed(v[0], 100 + 100 * call); },
            ControllerState),
        Make<m3g::KeyframeSequence>(
            "SetKeyframe", {1, 2, 3},
            [](m3g::KeyframeSequence& s, const float* v, int call) { s.SetKeyframe(1, 10 + call, v); }, KeyframeState,
            [] { return new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR); }),
        Make<m3g::KeyframeSequence>(
            "SetScaleAndBias", {2, 3, 0.5f, -0.5f},
            [](m3g::KeyframeSequence& s, const float* v, int) { s.SetScaleAndBias(v, v + 2); }, KeyframeState,
            ScaleBiasedSequence),
        Make<m3g::VertexBuffer>("SetPositions", {2, 1, 2, 3},
                                [](m3g::VertexBuffer& b, const float* v, int call) {
                                    // The local pointer keeps the array alive during the call and
                                    // releases its own reference when the lambda returns, so a
                                    // refused array is not leaked.
                                    midp::ReferenceCountedPointer<m3g::VertexArray> positions(ArrayFor(call, 3));
                                    b.SetPositions(positions.get(), v[0], v + 1);
                                },
                                PositionState),
        Make<m3g::VertexBuffer>("SetTexCoords", {0.5f, 0.25f, 0.75f},
                                [](m3g::VertexBuffer& b, const float* v, int call) {
                                    // Texture coordinates have two components here, so the three
                                    // floats are one scale and two bias values.
                                    midp::ReferenceCountedPointer<m3g::VertexArray> coords(ArrayFor(call, 2));
                                    b.SetTexCoords(0, coords.get(), v[0], v + 1);
                                },
                                TexCoordState),
        Make<m3g::VertexArray>(
            "Set", {1, 2, 3}, [](m3g::VertexArray& a, const float* v, int call) { a.Set(call, 1, v); },
            [](m3g::VertexArray& a) {
                // Two vertices of three components. The first call writes vertex 0 and the second
                // writes vertex 1, so this reads both: vertex 0 must keep the accepted values and
                // vertex 1 what it held before the refused call.
                State s(6);
                a.Get(0, 2, s.data());
                return s;
            },
            [] { return new m3g::VertexArray(2, 3, m3g::VertexArray::kFloat); }),
    };
}

TEST(NonFiniteSetterTest, NaNAndInfinitiesInAnyArgumentAreRefusedWithALineAndTheOldValuesStay)
{
    struct Bad {
        const char* name;
        float value;
    };
    // Both signs of infinity are tried because a check against an upper limit alone would let the
    // negative one through.
    const Bad bads[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"+inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
    };
    // A setter of n floats gets one accepted run and three times n refused ones, so SetPerspective
    // with its four arguments is refused twelve times.
    for (const Setter& setter : Setters()) {
        // The accepted values are taken: a refusal below is the bad value's.
        const Outcome accepted = setter.run(setter.good);
        // An accepted call must be silent; otherwise the line expected below would say nothing
        // about the bad value.
        EXPECT_EQ(accepted.log, "") << setter.name;

        for (const Bad& bad : bads) {
            for (size_t i = 0; i < setter.good.size(); ++i) {
                // Copied again for each position, so exactly one argument is bad and the others
                // are known to be acceptable. A setter that checks just its first float fails at
                // position 1.
                std::vector<float> args = setter.good;
                args[i] = bad.value;
                const Outcome outcome = setter.run(args);
                // Shared by the three checks below, because the loops would otherwise hide which
                // setter, value and position failed.
                const std::string where =
                    std::string(setter.name) + ", " + bad.name + " as argument " + std::to_string(i);
                // Exact equality is intended, as nothing may be written at all. A NaN that got
                // into the state cannot slip by, since NaN is unequal even to itself.
                EXPECT_EQ(outcome.after, outcome.before) << where;
                // Searching backwards from position 0 can match at the very start only, so this
                // tests for a prefix: the line has to begin with the setter's name.
                EXPECT_EQ(outcome.log.rfind(std::string(setter.name) + ": refused, ", 0), 0u)
                    << where << ": " << outcome.log;
                // One newline means one line in total. A setter that reported each bad element, or
                // passed the value on to another setter that also complained, would write more.
                EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), '\n'), 1) << where << ": " << outcome.log;
            }
        }
    }
}

}  // namespace
