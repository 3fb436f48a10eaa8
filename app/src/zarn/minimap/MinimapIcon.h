#pragma once
// One mark on the minimap: a textured unit square lying flat in the
// minimap's scene, moved, turned, scaled, tinted and faded every update.
// The base owns the square, its texture, the colour and alpha fades and the
// switch that hides an icon far off the map and raises its edge indicator
// instead; the kinds (CarIcon, PowerUpIcon, CheckLineIcon) say where it is
// and which way it points.
//
//     CheckLineIcon line(kMinimapIconCheckLine, path, qx::Color::WHITE, 4, false, position, direction);
//     world->AddChild(line.GetIconMesh());
//     line.OnUpdate(qx::Timestep(33));
//
// Built on the loading task's thread, updated on the game thread.

#include <cstdint>

#include "general/animation/Interpolator.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace minimap {

// The kind of an icon; a fixed base, so any number is a value.
enum MinimapIconType : int32_t {
    kMinimapIconOilSlick = 0,
    kMinimapIconSpikeStrip = 1,
    kMinimapIconRoadblock = 2,
    kMinimapIconCheckLine = 3,
    kMinimapIconCarRing = 4,
    kMinimapIconRoadblockRing = 5,
    kMinimapIconOtherCar = 6,
    kMinimapIconOwnCar = 7,
};

class MinimapIcon {
public:
    static const wchar_t* const kIndicatorTextureFile;  // "/published/ui/texture_hud_minimap_arrow_follow.m3g"
    // Ring colours pulse blue to red and back every kRingPulseMilliseconds.
    static constexpr int kRingPulseMilliseconds = 500;

    // Loads the texture (and, with indicator, the edge arrow's) and builds
    // the meshes; a missing texture leaves that mesh plain, with a log line.
    MinimapIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                bool indicator);
    virtual ~MinimapIcon();
    MinimapIcon(const MinimapIcon&) = delete;
    MinimapIcon& operator=(const MinimapIcon&) = delete;

    virtual Vectormath::Aos::Vector3 GetWorldPosition() const = 0;
    virtual void SetWorldPosition(const Vectormath::Aos::Vector3& position) = 0;
    // Radians about the world's y axis.
    virtual float GetYaw() const = 0;
    // Every kind calls the base: the off-map switch, placement, scale, the
    // ring pulse, alpha and tint.
    virtual void OnUpdate(const qx::Timestep& step) = 0;
    virtual bool IsDead() const { return false; }

    // True shows the icon mesh (the indicator keeps its state); false hides
    // both.
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // The enabled flag alone (the icon mesh may be hidden off the map).
    bool IsEnabledFlag() const { return m_Enabled; }
    // Whether the edge indicator is raised.
    bool DrawIndicator() const;
    m3g::Texture2D* GetIndicatorIconTextureImage() const { return m_IndicatorTexture.get(); }

    MinimapIconType GetType() const { return m_Type; }
    int GetLayer() const { return m_Layer; }
    m3g::Mesh* GetIconMesh() const { return m_IconMesh.get(); }
    m3g::Mesh* GetIndicatorMesh() const { return m_IndicatorMesh.get(); }
    Interpolator<qx::Color>& GetColourInterpolator() { return m_Colour; }
    const Interpolator<qx::Color>& GetColourInterpolator() const { return m_Colour; }
    Interpolator<float>& GetAlphaInterpolator() { return m_Alpha; }
    // The squared distance from the map's centre in view units, written by
    // the minimap for other cars' icons.
    void SetSquaredMapDistance(float squared) { m_SquaredMapDistance = squared; }
    float GetSquaredMapDistance() const { return m_SquaredMapDistance; }
    // A two-player race widens the ring around a car to the escape distance.
    void SetTwoPlayerRace(bool twoPlayer) { m_TwoPlayerRace = twoPlayer; }

    // The squared map distances at or below which an icon is on the map and
    // above which it is off it, from the tuning.
    static float GetInnerOffMapDistance();
    static float GetOuterOffMapDistance();

private:
    void Create();

    MinimapIconType m_Type;
    midp::ReferenceCountedPointer<m3g::Mesh> m_IndicatorMesh;
    midp::ReferenceCountedPointer<m3g::Mesh> m_IconMesh;
    Interpolator<qx::Color> m_Colour;
    bool m_Enabled;
    midp::ReferenceCountedPointer<m3g::Texture2D> m_IconTexture;
    midp::ReferenceCountedPointer<m3g::Texture2D> m_IndicatorTexture;
    int m_Layer;
    Interpolator<float> m_Alpha;
    Interpolator<qx::Color> m_DeadColour;
    Interpolator<qx::Color> m_InitialColour;
    float m_SquaredMapDistance;
    bool m_TwoPlayerRace;
};

}  // namespace minimap
}  // namespace zarn
