#pragma once
// The sample program's screen layout, drawn over its scene: the layout
// "SAMPLE_OVERLAY" of the layout database (a panel with an image, a text
// shown by string id in an upper-case style and a number filled into a
// placeholder text). The program starts in English and, at a set game time,
// changes language as the game's locale code does: it mounts the French
// folder over the string tables, re-reads them and has the layout database
// mark its texts stale, so they show French from the next frame on.
//
// Game thread only, like the layouts it draws.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/SpriteGraphicsLayer.h"

namespace qx {
class TexturePack;
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {

class LayoutOverlayLayer : public qx::SpriteGraphicsLayer {
public:
    static const wchar_t* const kLayoutDatabasePath;  // "/published/layoutdata/layouts.xml.sb"
    static const wchar_t* const kFontFolder;          // "/published/fonts"
    static const wchar_t* const kStringTablePath;     // ".../zarn_sirenrun_iphone.bin"
    static const wchar_t* const kLayoutId;            // "SAMPLE_OVERLAY"
    // Game time at which the language changes from English to French.
    static constexpr int32_t kLanguageChangeMilliseconds = 1500;
    // The number the overlay shows, through the "BOUNTY_FORMAT" text.
    static constexpr int kBounty = 1234567;

    LayoutOverlayLayer();
    ~LayoutOverlayLayer() override;

    // Mounts the English string tables, loads them and the layout database,
    // and takes the overlay layout; false (the layer then draws nothing)
    // when the layout is not there.
    bool Load();
    // The images of the layout are looked up here.
    void SetTexturePack(const boost::shared_ptr<qx::TexturePack>& pack) { m_Pack = pack; }

    const boost::shared_ptr<qx::layout::Layout>& GetLayout() const { return m_Layout; }
    bool IsFrench() const { return m_French; }

    bool OnUpdate(const qx::Timestep& step) override;
    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

private:
    // Lays the language's folder of the bundle over the string tables.
    static void InternalMountLanguage(const wchar_t* folder);
    // The texts the layer fills itself, in the current language.
    void InternalFillTexts();

    boost::shared_ptr<qx::layout::Layout> m_Layout;
    boost::shared_ptr<qx::TexturePack> m_Pack;
    int64_t m_Milliseconds = 0;
    bool m_French = false;
};

}  // namespace zarn
