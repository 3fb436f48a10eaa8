/*
 * Makes the more-games page's bundle in memory, nineteen files in a fixed order, and the text of
 * the script that opens the page. MakeSampleMoreGamesBundle joins one string table for each
 * language into a JSON text, recodes it as UTF-16 and adds the images. SolidPng writes those byte
 * by byte through Chunk, so no image or compression library is needed. Nothing here keeps state
 * between calls.
 */
#include "SampleMoreGames.h"

#include <cstdint>
#include <string>

namespace samplecontent {

// The strings file's name is written out again in kConfig and the static page's in Table; a name
// changed here must be changed there too.
const char kSampleMoreGamesConfigPath[] = "mgpconfig.plist";
const char kSampleMoreGamesStringsPath[] = "mgpstrings.json";
const char kSampleMoreGamesStaticPagePath[] = "mgpstatic.html";
const char kSampleMoreGamesScriptPath[] = "scripts/more_games.script";

namespace {

// Most significant byte first, the order PNG uses for its numbers and zlib for its checksum.
void Put32(std::string& out, uint32_t value)
{
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// The CRC-32 that PNG asks for, taken bit by bit. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in without a branch.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The length counts the data alone, while the CRC covers type and data. The type must have four
// characters, since that many are read.
void Chunk(std::string& png, const char* type, const std::string& data)
{
    Put32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, Crc32(body));
}

// An RGBA PNG of one colour with a lighter top half, its pixels in stored
// (uncompressed) deflate blocks.
std::string SolidPng(uint32_t width, uint32_t height, uint32_t rgba)
{
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        const bool top = y < height / 2;
        for (uint32_t x = 0; x < width; ++x) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                uint32_t channel = (rgba >> shift) & 0xFFu;
                // Moves red, green and blue a third of the way to 255 and leaves alpha, at shift
                // 0, alone: 0x20 becomes 32 + 223 / 3 = 106.
                if (top && shift > 0)
                    channel = channel + (255u - channel) / 3u;
                raw += static_cast<char>(channel);
            }
        }
    }
    std::string zlib("\x78\x01", 2);
    // A stored block's length has 16 bits, hence the 65535. The 320 x 50 bar gives 50 * 1281 =
    // 64050 bytes, so it still fits one block. The test for at == 0 gives even an empty image the
    // final block that deflate needs.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + length >= raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        // The length and then its complement, both low byte first, unlike PNG's own numbers.
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib += raw.substr(at, length);
        if (last)
            break;
    }
    // Adler-32 of the uncompressed bytes, which must close the zlib stream.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    Put32(zlib, (b << 16) | a);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Put32(header, width);
    Put32(header, height);
    // The explicit length keeps the three zero bytes, at the first of which a plain C string would
    // end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", std::string());
    return png;
}

// Gives UTF-16 with the low byte first, after the mark FF FE. C3 B4 becomes (3 << 6) | 0x34 =
// 0xF4, stored as F4 00. Longer UTF-8 sequences are not joined into one character, so the texts
// must not use them.
std::string Utf16(const std::string& utf8)
{
    // The sample texts are ASCII and a few Latin-1 letters written as
    // two-byte UTF-8 sequences.
    std::string out("\xFF\xFE", 2);
    for (size_t i = 0; i < utf8.size(); ++i) {
        uint32_t code = static_cast<unsigned char>(utf8[i]);
        if ((code & 0xE0u) == 0xC0u && i + 1 < utf8.size()) {
            code = ((code & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            ++i;
        }
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>StringsFile</key>\n"
    "\t<string>mgpstrings.json</string>\n"
    "</dict>\n"
    "</plist>\n";

// The texts go into the JSON without escaping, so they must hold no quotes, backslashes or control
// characters.
std::string Table(const char* button, const char* title, const char* offline, const char* error, const char* more,
                  const char* games, const char* you, const char* fresh, const char* hot, const char* all,
                  const char* soon)
{
    return std::string("{\"AlertButStr\":\"") + button + "\",\"AlertTitleStr\":\"" + title +
           "\",\"AlertMsgStr\":\"" + offline + "\",\"ServerErrMsg\":\"" + error +
           "\",\"StaticPage\":\"mgpstatic.html\",\"MoreStr\":\"" + more + "\",\"GamesStr\":\"" + games +
           "\",\"CatYouStr\":\"" + you + "\",\"CatNewStr\":\"" + fresh + "\",\"CatHotstr\":\"" + hot +
           "\",\"CatAllStr\":\"" + all + "\",\"CatSoonStr\":\"" + soon + "\"}";
}

const char kStaticPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>More games</title></head>\n"
    "<body style=\"background:#101010;color:#f0f0f0;font-family:sans-serif\">\n"
    "<h1>More games</h1>\n<p>The catalogue needs a network connection. Try again later.</p>\n"
    "<p><a href=\"javascript:back()\">Back to the game</a></p>\n</body></html>\n";

}  // namespace

std::vector<SampleContentFile> MakeSampleMoreGamesBundle()
{
    const std::string strings =
        "{\"strings\":[{\"en\":[" +
        Table("OK", "More games", "No network connection.", "The catalogue cannot be loaded.", "More", "Games",
              "For you", "New", "Hot", "All", "Soon") +
        "]},{\"fr\":[" +
        Table("OK", "Plus de jeux", "Pas de connexion.", "Le catalogue est indisponible.", "Plus de", "Jeux",
              "Pour vous", "Nouveau", "Populaire", "Tous", "Bient\xC3\xB4t") +
        "]},{\"de\":[" +
        Table("OK", "Mehr Spiele", "Keine Verbindung.", "Der Katalog ist nicht erreichbar.", "Mehr", "Spiele",
              "F\xC3\xBCr dich", "Neu", "Beliebt", "Alle", "Bald") +
        "]}]}";
    std::vector<SampleContentFile> files = {
        {kSampleMoreGamesConfigPath, kConfig},
        {kSampleMoreGamesStringsPath, Utf16(strings)},
        {kSampleMoreGamesStaticPagePath, kStaticPage},
        {"topbar.png", SolidPng(320, 44, 0x202830FFu)},
        {"bottombar_mgp.png", SolidPng(320, 50, 0x202830FFu)},
        {"back_lo.png", SolidPng(32, 32, 0x4060A0FFu)},
        {"back_hi.png", SolidPng(32, 32, 0x6090E0FFu)},
        {"orvologo_mgp.png", SolidPng(38, 20, 0xE0A020FFu)},
        {"defaultPic.png", SolidPng(50, 50, 0x808080FFu)},
    };
    // Each category gets a "_lo" and a "_hi" image, ten files after the nine above.
    const char* const categories[] = {"you", "mgp_new", "hot", "all", "soon"};
    for (const char* category : categories) {
        files.push_back({std::string(category) + "_lo.png", SolidPng(40, 30, 0x405060FFu)});
        files.push_back({std::string(category) + "_hi.png", SolidPng(40, 30, 0x70A0C0FFu)});
    }
    return files;
}

std::string MakeSampleMoreGamesScript()
{
    // As the menus run: the backdrop is up by frame 600 and the main menu
    // screen active soon after. The button's fade covers the menu in 1.5 s,
    // then the page opens on the main thread's next turn; nothing closes it
    // in this run.
    return "# The main menu's more-games button: the menu fades out under the\n"
           "# game's cover and the more-games page opens (offline: its alert is\n"
           "# logged and the bundle's static page shown, which this build does not\n"
           "# draw); the cover half way, then the game while the page is up.\n"
           "frames 820\n"
           "at 600 wait screen 16 2\n"
           "at 620 tap UI_MAIN_MENU/BTN_ORVO\n"
           "at 725 snapshot more_games_fade\n"
           "at 810 snapshot more_games\n";
}

}  // namespace samplecontent
