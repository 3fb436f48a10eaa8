/*
 * Checks the projection matrix a camera builds for its perspective, parallel and generic kinds.
 * Setting a single parameter keeps the current kind: a perspective camera rebuilds its matrix,
 * while a generic one keeps the matrix it was given. Parameters that give no finite matrix leave
 * the previous one in place. Results are read through GetProjection, which returns the kind and
 * fills in the transform.
 */
#include "microedition/m3g/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTolerance = 1e-5f;

// Element (row, column) of the camera's projection.
float Element(const m3g::Camera& camera, int row, int column)
{
    m3g::Transform projection;
    camera.GetProjection(&projection);
    return projection.GetElement(row, column);
}

struct ProjectionCase {
    const char* name;
    int type;
    // In setter order: field of view in degrees for perspective or view height for parallel, then
    // aspect ratio, near and far.
    float params[4];
    // (row, column, value); all other elements are 0.
    struct Entry {
        int row, column;
        float value;
    } entries[5];
};

TEST(CameraTest, ProjectionsAreRebuiltFromTheirParameters)
{
    const float cot30 = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    // For near 1 and far 101 the depth row holds -(101 + 1) / 100 = -1.02 and -2 * 101 * 1 / 100 =
    // -2.02. In the parallel case a height of 2 with aspect 2 makes the width 4, so x scales by 2
    // / 4 = 0.5 and y by 2 / 2 = 1.
    const ProjectionCase cases[] = {
        {"perspective", m3g::Camera::PERSPECTIVE, {60, 1, 1, 101},
         {{0, 0, cot30}, {1, 1, cot30}, {2, 2, -1.02f}, {2, 3, -2.02f}, {3, 2, -1.0f}}},
        {"perspective wide", m3g::Camera::PERSPECTIVE, {90, 2, 1, 3},
         {{0, 0, 0.5f}, {1, 1, 1.0f}, {2, 2, -2.0f}, {2, 3, -3.0f}, {3, 2, -1.0f}}},
        {"parallel", m3g::Camera::PARALLEL, {2, 2, 0, 10},
         {{0, 0, 0.5f}, {1, 1, 1.0f}, {2, 2, -0.2f}, {2, 3, -1.0f}, {3, 3, 1.0f}}},
    };
    for (const ProjectionCase& c : cases) {
        m3g::Camera camera;
        if (c.type == m3g::Camera::PERSPECTIVE) {
            camera.SetPerspective(c.params[0], c.params[1], c.params[2], c.params[3]);
        } else {
            camera.SetParallel(c.params[0], c.params[1], c.params[2], c.params[3]);
        }
        m3g::Transform projection;
        EXPECT_EQ(c.type, camera.GetProjection(&projection)) << c.name;
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                // An element not listed must be 0, so stray values fail as well.
                float expected = 0.0f;
                for (const auto& e : c.entries) {
                    if (e.row == r && e.column == col) {
                        expected = e.value;
                    }
                }
                EXPECT_NEAR(expected, projection.GetElement(r, col), kTolerance)
                    << c.name << " (" << r << ", " << col << ")";
            }
        }
    }
}

TEST(CameraTest, NewCameraIsGenericIdentity)
{
    m3g::Camera camera;
    // A null transform is accepted when only the kind is wanted.
    EXPECT_EQ(m3g::Camera::GENERIC, camera.GetProjection(nullptr));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1.0f, Element(camera, i, i));
    }
    EXPECT_EQ(0.0f, Element(camera, 0, 1));
}

TEST(CameraTest, GenericMatrixStaysWhenParametersChange)
{
    m3g::Camera camera;
    m3g::Transform given;
    given.PostTranslate(1, 2, 3);
    camera.SetGeneric(&given);
    camera.SetFovy(45);
    camera.SetNearClip(1);
    camera.SetFarClip(10);
    camera.SetAspectRatio(1);
    EXPECT_EQ(m3g::Camera::GENERIC, camera.GetProjection(nullptr));
    // Translation sits in the last column, so z = 3 is found at row 2, column 3.
    EXPECT_EQ(3.0f, Element(camera, 2, 3));

    camera.SetGeneric(Vectormath::Aos::Matrix4::scale(Vectormath::Aos::Vector3(4, 5, 6)));
    EXPECT_EQ(6.0f, Element(camera, 2, 2));
    // The new matrix replaces the old one whole; the earlier translation is not kept.
    EXPECT_EQ(0.0f, Element(camera, 2, 3));
}

TEST(CameraTest, ParameterSettersKeepTheKind)
{
    m3g::Camera camera;
    camera.SetPerspective(60, 1, 1, 101);
    camera.SetAspectRatio(2);
    EXPECT_EQ(m3g::Camera::PERSPECTIVE, camera.GetProjection(nullptr));
    // Doubling the aspect ratio halves the x scale against the y scale, which shows the matrix was
    // rebuilt.
    EXPECT_NEAR(Element(camera, 1, 1) / 2.0f, Element(camera, 0, 0), kTolerance);
}

TEST(CameraTest, DegenerateParametersKeepTheLastGoodMatrix)
{
    struct Case {
        const char* name;
        float fovy, aspect, nearClip, farClip;
    };
    // The first three cases would divide by zero: far - near, the aspect ratio, and the tangent of
    // half the angle. NaN would spread through the matrix instead.
    const Case cases[] = {
        {"near equals far", 60, 1, 5, 5},
        {"zero aspect", 60, 0, 1, 10},
        {"zero field of view", 0, 1, 1, 10},
        {"NaN", std::nanf(""), 1, 1, 10},
    };
    for (const Case& c : cases) {
        m3g::Camera camera;
        camera.SetPerspective(60, 1, 1, 101);
        const float good = Element(camera, 2, 2);
        camera.SetPerspective(c.fovy, c.aspect, c.nearClip, c.farClip);
        m3g::Transform projection;
        EXPECT_EQ(m3g::Camera::PERSPECTIVE, camera.GetProjection(&projection)) << c.name;
        // An exact comparison is right here, since the old matrix is kept and not computed again.
        EXPECT_EQ(good, projection.GetElement(2, 2)) << c.name;
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(projection.GetMatrix()[i])) << c.name;
        }
    }
}

}  // namespace
