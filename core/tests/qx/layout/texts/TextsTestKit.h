#pragma once
// What the text tests share: font styles put into the layout database's one
// instance for the length of a test, texts made as the layout database
// makes them, the current language's string table, and the layout tests'
// headless GLES 1.1 target to draw them on and read the pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IFont.h"
#include "qx/TexturePack.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutTestKit.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/Vertex.h"
#include "qx/layout/text/TextManager.h"
#include "support/FakeFont.h"
#include "support/LayoutBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"

namespace textstest {

// The style most tests draw in: the fake font, no shadow, no case change.
constexpr wchar_t kPlain[] = L"plain";

// Styles a test adds to the layout database that texts fetch theirs from;
// every style (and its font) is gone again when the table goes.
class StyleTable {
public:
    StyleTable() = default;
    StyleTable(const StyleTable&) = delete;
    StyleTable& operator=(const StyleTable&) = delete;
    ~StyleTable()
    {
        if (qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance())
            data->GetFontLibrary().Clear();
    }

    qx::layout::FontDescription& Add(const wchar_t* id, const boost::shared_ptr<qx::IFont>& font,
                                     int caseTransform = qx::layout::NONE)
    {
        qx::layout::FontDescription& style = qx::layout::LayoutData::GetInstance()->GetFontDescription(id);
        style.font = font;
        style.caseTransform = caseTransform;
        return style;
    }
    // A shadow copy drawn first, offset by (dx, dy).
    qx::layout::FontDescription& AddShadowed(const wchar_t* id, const boost::shared_ptr<qx::IFont>& font,
                                             qx::Color shadow, float dx, float dy)
    {
        qx::layout::FontDescription& style = Add(id, font);
        style.useDropShadow = true;
        style.dropShadowColor = shadow;
        style.dropShadowXOffset = dx;
        style.dropShadowYOffset = dy;
        return style;
    }
};

// A mutable text in a style, with its vertices (one: a point; two: a box)
// and its colour.
inline boost::shared_ptr<qx::layout::MutableText> MakeText(const qx::String& text,
                                                           const std::vector<qx::layout::Vertex>& vertices,
                                                           const wchar_t* style = kPlain,
                                                           qx::Color colour = qx::Color::WHITE)
{
    const auto entity = boost::make_shared<qx::layout::MutableText>();
    entity->GetVertices() = vertices;
    entity->SetFontDescriptionId(style);
    entity->SetColor(colour);
    entity->SetText(text);
    return entity;
}

// The current language's string table, in an in-memory folder mounted where
// the locale code mounts it and loaded into the text manager's one
// instance. Going, it unmounts the folder and reloads, which leaves the
// manager with an empty table.
class LanguageFolder {
public:
    static constexpr wchar_t kTablePath[] = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";

    explicit LanguageFolder(const support::StringTableBuilder& table) : m_Folder(L"/published/data/stringdata")
    {
        m_Folder.Files().AddFile(L"/zarn_sirenrun_iphone.bin", table.Build());
        qx::TextManager::GetInstance()->LoadStringTable(kTablePath);
    }
    ~LanguageFolder()
    {
        m_Folder.Files().RemoveFile(L"/zarn_sirenrun_iphone.bin");
        qx::TextManager::GetInstance()->ReloadStringTables();
    }
    LanguageFolder(const LanguageFolder&) = delete;
    LanguageFolder& operator=(const LanguageFolder&) = delete;

    // Another language's table in its place, re-read as a language change
    // does; the texts still show their cached strings.
    void ChangeTo(const support::StringTableBuilder& table)
    {
        m_Folder.Files().AddFile(L"/zarn_sirenrun_iphone.bin", table.Build());
        qx::TextManager::GetInstance()->ReloadStringTables();
    }

private:
    qx::testsupport::MountedMemoryFileSystem m_Folder;
};

// Colours as the target reads pixels back.
using layouttest::kBlack;
using layouttest::kGreen;
using layouttest::kRed;
using layouttest::kWhite;

inline int RedOf(uint32_t rgba)
{
    return static_cast<int>(rgba >> 24);
}

// Texts drawn in the fake font (glyph boxes 8 x 10 from 8 above the
// baseline, advance 10, line height 12) on the layout tests' target,
// cleared to black.
class TextPixelTest : public layouttest::LayoutPixelTest {
protected:
    void SetUp() override
    {
        layouttest::LayoutPixelTest::SetUp();
        m_Styles.Add(kPlain, m_Font);
    }

    // Draws the entity into the whole target as its layout would.
    void DrawText(qx::layout::Entity& text, int mask = 255)
    {
        Draw([&](qx::SpriteGraphics& graphics) {
            text.Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, mask);
        });
    }
    // Every pixel, row by row from the top.
    std::vector<uint32_t> Frame() const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(PixelAt(x, y));
        }
        return pixels;
    }
    // Pixels that are not black.
    int LitPixels() const
    {
        int lit = 0;
        for (uint32_t p : Frame())
            lit += p != kBlack ? 1 : 0;
        return lit;
    }

    boost::shared_ptr<qx::testsupport::FakeFont> m_Font{new qx::testsupport::FakeFont()};
    StyleTable m_Styles;
};

}  // namespace textstest
