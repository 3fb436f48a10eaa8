#include "platform/linux/qx/FontUIFont.h"

#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "platform/linux/qx/GraphicsContextLinux.h"
#include "qx/log/Guard.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("font/FontUIFont/warn", &log::warn, true, false);

// fontconfig's configuration is built on first use and shared; fonts are
// made on loader threads too, so every call into it goes through this lock.
std::mutex s_FontconfigLock;

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

std::string ToUTF8(const String& s)
{
    std::string out;
    out.reserve(static_cast<size_t>(StringGetSizeUTF8(s)));
    WcharToUTF8(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

bool Contains(const std::string& lowerText, const char* word)
{
    return lowerText.find(word) != std::string::npos;
}

// The platform names faces "Family-Style" ("Helvetica-Bold",
// "Helvetica-Oblique"). fontconfig's own name syntax would read the part
// after the hyphen as a list of sizes, so the family goes into the pattern
// as it is, and a style the name ends in becomes fontconfig's weight and
// slant. A name whose last hyphen is not followed by a style is one family.
void AddFamilyAndStyle(FcPattern* pattern, const std::string& name)
{
    const size_t hyphen = name.rfind('-');
    if (hyphen != std::string::npos && hyphen > 0) {
        std::string style = name.substr(hyphen + 1);
        for (char& c : style)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int weight = -1;
        int slant = -1;
        if (Contains(style, "bold"))
            weight = FC_WEIGHT_BOLD;
        else if (Contains(style, "light"))
            weight = FC_WEIGHT_LIGHT;
        if (Contains(style, "italic"))
            slant = FC_SLANT_ITALIC;
        else if (Contains(style, "oblique"))
            slant = FC_SLANT_OBLIQUE;
        if (weight >= 0 || slant >= 0) {
            const std::string family = name.substr(0, hyphen);
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            if (weight >= 0)
                FcPatternAddInteger(pattern, FC_WEIGHT, weight);
            if (slant >= 0)
                FcPatternAddInteger(pattern, FC_SLANT, slant);
            return;
        }
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
}

// The program's own font configuration, never the machine's: the folder of
// DejaVu's faces (Debian's fonts-dejavu-core, with fonts-dejavu-extra's
// styles where installed) and nothing else, whatever other fonts the desktop
// has or prefers for "sans", and whatever the user's or the system's
// fontconfig files say. The monospaced and serif names fontconfig's own
// aliases know get DejaVu's monospaced and serif faces; every other name,
// "Helvetica" (the engine's default face) and the empty one included, DejaVu
// Sans. The faces' cache is read from the system's cache folder when it is
// there and current; otherwise the folder is scanned.
const char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";
const char kCacheFolder[] = "/var/cache/fontconfig";
const char* const kMonospacedNames[] = {"monospace", "mono", "Courier", "Courier New", "Monaco", "Consolas",
                                        "Andale Mono"};
const char* const kSerifNames[] = {"serif", "Times", "Times New Roman", "Georgia", "Palatino", "Bitstream Charter"};
// Text is matched as for English, whatever the locale: fontconfig would
// otherwise take the language from LANG and prefer a face by it over the
// style asked for.
const char kMatchLanguage[] = "en";

std::string OwnConfiguration()
{
    std::string rules;
    const auto alias = [&rules](const char* name, const char* family) {
        rules += std::string("<match target=\"pattern\"><test name=\"family\" qual=\"any\"><string>") + name +
                 "</string></test><edit name=\"family\" mode=\"append\" binding=\"strong\"><string>" + family +
                 "</string></edit></match>\n";
    };
    for (const char* name : kMonospacedNames)
        alias(name, "DejaVu Sans Mono");
    for (const char* name : kSerifNames)
        alias(name, "DejaVu Serif");
    return std::string("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>") + kFontFolder + "</dir>\n<cachedir>" +
           kCacheFolder + "</cachedir>\n" + rules +
           "<match target=\"pattern\"><edit name=\"family\" mode=\"append_last\" binding=\"strong\">"
           "<string>DejaVu Sans</string></edit></match>\n</fontconfig>\n";
}

// The configuration, built once under the lock; null when fontconfig
// refuses it (then no font has a face). fontconfig's own parsing loses a
// block or two for good (the library's doing, not ours): under the leak
// checker that one-time set-up is not counted, so the checker keeps
// watching everything else.
FcConfig* InternalConfiguration()
{
    static bool s_Built = false;
    static FcConfig* s_Config = nullptr;
    if (s_Built)
        return s_Config;
    s_Built = true;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    FcConfig* config = FcConfigCreate();
    const std::string text = OwnConfiguration();
    if (config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) &&
        FcConfigBuildFonts(config)) {
        s_Config = config;
    } else {
        QX_LOG(g_Warn) << "FontUIFont: fontconfig refuses the program's font configuration; no font has a face\n";
        if (config)
            FcConfigDestroy(config);
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return s_Config;
}

// The file of the face fontconfig matches best for `name` in the program's
// configuration; called under the lock.
bool InternalMatchFontFile(FcConfig* config, const std::string& name, FontFile& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    AddFamilyAndStyle(pattern, name);
    // Glyphs are drawn at any size: outlines, not bitmap strikes.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kMatchLanguage));
    bool found = false;
    if (FcConfigSubstitute(config, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            out.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &out.faceIndex) != FcResultMatch)
                out.faceIndex = 0;
            found = true;
        }
        if (match)
            FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The file of the face fontconfig matches best; it answers some face for any
// name as long as one of DejaVu's is installed. A name's file is asked of fontconfig
// once and kept: the game makes the same few fonts every time it starts (its
// skin's, its messages'), and a match costs more than opening the face. A
// name it matched no file for is asked again next time.
bool FindFontFile(const std::string& name, FontFile& out)
{
    static std::map<std::string, FontFile> s_Matched;
    std::lock_guard<std::mutex> lock(s_FontconfigLock);
    const auto known = s_Matched.find(name);
    if (known != s_Matched.end()) {
        out = known->second;
        return true;
    }
    FcConfig* config = InternalConfiguration();
    FontFile file;
    if (!config || !InternalMatchFontFile(config, name, file))
        return false;
    out = s_Matched.emplace(name, file).first->second;
    return true;
}

}  // namespace

std::pair<std::string, int> FontUIFont::FaceFileFor(const String& name)
{
    FontFile file;
    if (!FindFontFile(ToUTF8(name), file))
        return {std::string(), 0};
    return {file.path, file.faceIndex};
}

boost::shared_ptr<FontUIFont> FontUIFont::Create(const String& name, float size)
{
    QX_FAIL_COND_V(!(std::isfinite(size) && size > 0.0f), g_Warn, boost::shared_ptr<FontUIFont>(),
                   "font size " << size);
    PlatformFont font;
    font.familyName = ToUTF8(name);
    font.pointSize = size;
    std::unique_ptr<FreeTypeFace> face;
    FontFile file;
    std::string whyNot = "fontconfig finds no font file";
    if (FindFontFile(font.familyName, file))
        face = FreeTypeFace::CreateFromFile(file.path, file.faceIndex, whyNot);
    if (!face) {
        QX_LOG(g_Warn) << "FontUIFont: no face for \"" << font.familyName << "\" (" << file.path << ": " << whyNot
                       << "); the font measures 0 and draws nothing\n";
    }
    return boost::shared_ptr<FontUIFont>(new FontUIFont(font, std::move(face)));
}

FontUIFont::FontUIFont(const PlatformFont& font, std::unique_ptr<FreeTypeFace> face)
    : m_Font(font), m_Face(std::move(face)), m_ID(CreateID())
{
}

FontUIFont::~FontUIFont() {}

float FontUIFont::InternalScaled(double units) const
{
    return m_Face ? static_cast<float>(units * m_Font.pointSize / m_Face->GetUnitsPerEm()) : 0.0f;
}

void FontUIFont::InternalFillGlyphs(const String& s) const
{
    m_Glyphs.clear();
    for (wchar_t c : s)
        m_Glyphs.push_back(static_cast<uint16_t>(m_Face->GetCharIndex(c)));
}

float FontUIFont::InternalLineWidth(const String& s) const
{
    if (!m_Face)
        return 0.0f;
    InternalFillGlyphs(s);
    double units = 0.0;
    for (uint16_t glyph : m_Glyphs)
        units += m_Face->GetAdvance(glyph);
    return InternalScaled(units);
}

void FontUIFont::DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const
{
    DrawString(context, String(1, c), x, y);
}

void FontUIFont::DrawString(IGraphicsContext& context, String s, float x, float y) const
{
    if (!m_Face)
        return;
    GraphicsContextLinux* surface = dynamic_cast<GraphicsContextLinux*>(&context);
    QX_FAIL_COND(!surface, g_Warn, "FontUIFont draws only into the Linux drawing context");
    // A line box is drawn from its top-left corner, ascent above the
    // baseline: so the baseline lands on the pen's y.
    const float top = y - GetAscent();
    InternalFillGlyphs(s);
    m_Face->DrawGlyphs(*surface, m_Glyphs.data(), m_Glyphs.size(), m_Font.pointSize, x, top + GetAscent());
}

boost::shared_ptr<Glyph> FontUIFont::GetGlyph(wchar_t) const
{
    return boost::shared_ptr<Glyph>();
}

float FontUIFont::MeasureCharAdvance(wchar_t c) const
{
    return MeasureStringAdvance(String(1, c));
}

float FontUIFont::MeasureStringAdvance(String s) const
{
    return InternalLineWidth(s);
}

BaseRectangle<int> FontUIFont::MeasureCharBoundingBox(wchar_t c) const
{
    return MeasureStringBoundingBox(String(1, c));
}

BaseRectangle<int> FontUIFont::MeasureStringBoundingBox(String s) const
{
    if (!m_Face)
        return BaseRectangle<int>();
    // From 2 points left of the pen, at the top of the line, 4 points wider
    // than the text: each value truncated toward zero.
    const double width = InternalLineWidth(s);
    const double height = GetLineHeight();
    return BaseRectangle<int>(-2, SaturateToInt(-GetAscent()), SaturateToInt(width + 4.0), SaturateToInt(height));
}

float FontUIFont::GetAscent() const
{
    return m_Face ? InternalScaled(m_Face->GetAscender()) : 0.0f;
}

float FontUIFont::GetDescent() const
{
    return m_Face ? InternalScaled(m_Face->GetDescender()) : 0.0f;
}

float FontUIFont::GetLineHeight() const
{
    // The system font's leading is the distance from one baseline to the
    // next, the face's height.
    return m_Face ? InternalScaled(m_Face->GetHeight()) : 0.0f;
}

int FontUIFont::GetTextureFormat() const
{
    return m3g::Image2D::ALPHA;
}

int FontUIFont::GetBlending() const
{
    return m3g::CompositingMode::ALPHA;
}

}  // namespace qx
