#pragma once
// What the minimap's tests share: the icons' texture files (small images
// written as ".m3g" bytes), the layout colours the icons read and an object
// cache the icons load through.

#include <string>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/layout/LayoutData.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/minimap/MinimapTextures.h"

namespace zarn {
namespace minimaptest {

constexpr uint32_t kGrey2ARGB = 0xFF606060u;
constexpr uint32_t kRacerARGB = 0xFFFF8000u;
constexpr uint32_t kCopARGB = 0xFF0040FFu;
constexpr uint32_t kRedARGB = 0xFFC00000u;
constexpr uint32_t kGreenARGB = 0xFF00C000u;

// An image file of width x height RGBA pixels (4 bytes each, the bottom
// row first).
inline std::string RgbaImageFile(uint32_t width, uint32_t height, const std::string& rgba)
{
    qx::testsupport::M3GBuilder file;
    file.AddHeader();
    file.Add(10, qx::testsupport::M3GRecord()
                     .Object3D()
                     .U8(100)
                     .Bool(false)
                     .U32(width)
                     .U32(height)
                     .U32(0)
                     .U32(static_cast<uint32_t>(rgba.size()))
                     .Bytes(rgba));
    return file.Build();
}

// An image file of width x height opaque white RGBA pixels.
inline std::string ImageFile(uint32_t width, uint32_t height)
{
    return RgbaImageFile(width, height, std::string(width * height * 4, '\xff'));
}

class MinimapFiles {
public:
    static constexpr const wchar_t* kArrow = L"/published/ui/texture_hud_minimap_arrow.m3g";
    static constexpr const wchar_t* kRing = L"/published/ui/texture_hud_minimap_ring.m3g";
    static constexpr const wchar_t* kCheckpoint = L"/published/ui/texture_hud_minimap_icon_checkpoint.m3g";

    MinimapFiles()
    {
        for (const wchar_t* name : {L"arrow", L"arrow_follow", L"ring", L"icon_checkpoint", L"roadblock",
                                    L"icon_oilslick", L"icon_spikestrip", L"road_line", L"circle_mask"})
            m_Files.Files().AddFile(qx::String(L"/published/ui/texture_hud_minimap_") + name + L".m3g",
                                    ImageFile(16, 8));
        support::LayoutDatabaseBuilder db;
        db.Colour("HUD_GREY2", kGrey2ARGB);
        db.Colour("RACER_ORANGE", kRacerARGB);
        db.Colour("COP_BLUE", kCopARGB);
        db.Colour("UI_RED", kRedARGB);
        db.Colour("UI_GREEN", kGreenARGB);
        // The map on a 64 x 64 screen: centred, 48 across.
        db.Layout("HUD_MINIMAP")
            .Entity("HELPERPOINT", "HUD_MINIMAP_CENTRE")
            .Vertex(32.0f, 32.0f)
            .Entity("HELPERPOINT", "HUD_MINIMAP_EDGE")
            .Vertex(56.0f, 32.0f);
        m_Files.Files().AddFile(L"/minimap.sb", db.Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/minimap.sb", L"/fonts");
        minimap::SetMinimapObjectCache(&m_Cache);
    }
    ~MinimapFiles()
    {
        minimap::SetMinimapObjectCache(nullptr);
        m_Files.Files().AddFile(L"/minimap.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/minimap.sb", L"/fonts");
    }
    qx::testsupport::MemoryFileSystem& Files() { return m_Files.Files(); }

private:
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    qx::m3g::ObjectCache m_Cache;
};

}  // namespace minimaptest
}  // namespace zarn
