/*
 * Turns the text of a headless run's script into a frame count and a list of commands sorted by
 * frame. Load reads a file in chunks and hands the text to Parse, which takes it line by line: a
 * "frames" line sets the run's length, and an "at" line gives its frame number and passes the
 * remaining words to ParseCommand. A Reader over the line carries the position from helper to
 * helper, so each one consumes words in the order they are written. One bad line refuses the whole
 * script; results are gathered in locals and stored at the end, so a failed parse leaves the
 * object empty.
 */
#include "platform/linux/qx/HostScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/qx/Utf8Text.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// A script is a short hand-written file; anything larger is not one.
constexpr size_t kMaxScriptBytes = 1 << 20;
// These limits are inclusive. The finger range starts at 0, while coordinates and tilt are limited
// by magnitude, so negative values down to the same size pass.
constexpr int32_t kMaxFinger = 1000;
constexpr float kMaxCoordinatePoints = 100000.0f;
constexpr double kMaxTiltG = 100.0;

// Takes one line apart word by word. A failed read leaves the caller's number untouched but has
// already consumed the word, so a caller cannot retry it as another type.
struct Reader {
    std::istringstream in;
    int line;

    bool Word(std::string& word) { return static_cast<bool>(in >> word); }

    bool Int(int32_t& value, int32_t min, int32_t max)
    {
        std::string word;
        if (!Word(word))
            return false;
        // strtol reports overflow only through errno and never clears it, so an error left by an
        // earlier call would refuse a good number.
        errno = 0;
        char* end = nullptr;
        const long parsed = std::strtol(word.c_str(), &end, 10);
        // The end pointer must reach the terminator, so "12x" and "1.5" are refused rather than
        // read as 12 and 1. The range is checked while the value is still a long, before the cast
        // could cut it.
        if (errno != 0 || end == word.c_str() || *end != '\0' || parsed < min || parsed > max)
            return false;
        value = static_cast<int32_t>(parsed);
        return true;
    }

    bool Double(double& value, double limit)
    {
        std::string word;
        if (!Word(word))
            return false;
        errno = 0;
        char* end = nullptr;
        const double parsed = std::strtod(word.c_str(), &end);
        // strtod accepts "nan" and "inf". A NaN compares false with the limit and would slip past
        // that test, hence isfinite.
        if (errno != 0 || end == word.c_str() || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > limit)
            return false;
        value = parsed;
        return true;
    }

    bool Float(float& value, float limit)
    {
        double parsed = 0.0;
        // The limit is applied to the double, so the narrowing below only sees values within it.
        if (!Double(parsed, limit))
            return false;
        value = static_cast<float>(parsed);
        return true;
    }

    // The rest of the line, without surrounding blanks; a text in double
    // quotes loses its quotes.
    bool Rest(std::string& text)
    {
        std::string rest;
        std::getline(in, rest);
        const size_t first = rest.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return false;
        const size_t last = rest.find_last_not_of(" \t\r");
        text = rest.substr(first, last - first + 1);
        // Only one outer pair of quotes goes; quotes inside stay. The size test keeps a lone quote
        // as text, while a pair with nothing between gives an empty text and still succeeds.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        return true;
    }

    // Consumes a word when there is one, so it belongs last in a chain of reads. It also means a
    // "#" remark after a command refuses the line.
    bool AtEnd()
    {
        std::string extra;
        return !(in >> extra);
    }
};

bool ValidSnapshotName(const std::string& name)
{
    // The name becomes a file in the output folder: no folders, no hidden
    // files, nothing a shell or path would read differently.
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

bool ValidEventName(const std::string& name)
{
    // A path below the game's event folder: words of plain characters
    // between single slashes, none leading up or out of it.
    if (name.empty() || name.size() > 128 || name.front() == '/' || name.back() == '/' ||
        name.find("//") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '/' || c == '.';
    });
}

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// A tap's target: "LAYOUT/ENTITY" (further names go down sub-layouts), or
// two numbers "X Y" of the screen the layers see.
bool ParseTapTarget(Reader& reader, HostScriptCommand& command)
{
    std::string first;
    if (!reader.Word(first))
        return false;
    // The slash decides the form: "SAMPLE_SCREEN_1/BTN_NEXT" is a layout path, anything without
    // one must be a number. A bare entity name therefore fails as a coordinate.
    if (first.find('/') != std::string::npos) {
        if (first.size() > 256 || first.front() == '/' || first.back() == '/' ||
            first.find("//") != std::string::npos)
            return false;
        if (!std::all_of(first.begin(), first.end(), [](char c) { return c == '/' || IsNameCharacter(c); }))
            return false;
        command.text = first;
        return reader.AtEnd();
    }
    // Numbers: the same reader as positions, on the two words.
    Reader numbers{std::istringstream(first), reader.line};
    if (!numbers.Float(command.x, kMaxCoordinatePoints) || !reader.Float(command.y, kMaxCoordinatePoints) ||
        !reader.AtEnd())
        return false;
    // The text is rebuilt from the parsed numbers, so "512.0 384" is kept as "512 384".
    std::ostringstream text;
    text << command.x << " " << command.y;
    command.text = text.str();
    return true;
}

// Fills in the kind and arguments after the frame number. On failure the command may be half
// filled, so the caller must discard it.
bool ParseCommand(Reader& reader, HostScriptCommand& command)
{
    std::string name;
    if (!reader.Word(name))
        return false;
    typedef HostScriptCommand C;
    static const struct {
        const char* name;
        C::Kind kind;
    } kSimple[] = {{"resign", C::kResign},         {"active", C::kActive},         {"background", C::kBackground},
                   {"foreground", C::kForeground}, {"terminate", C::kTerminate},
                   {"backspace", C::kBackspace},   {"return", C::kReturn},         {"dismiss", C::kDismiss},
                   {"done", C::kDone}};
    // Commands without arguments; a word after one of them, as in "resign now", refuses the line.
    for (const auto& simple : kSimple) {
        if (name == simple.name) {
            command.kind = simple.kind;
            return reader.AtEnd();
        }
    }
    if (name == "press" || name == "move") {
        command.kind = name == "press" ? C::kPress : C::kMove;
        return reader.Int(command.finger, 0, kMaxFinger) && reader.Float(command.x, kMaxCoordinatePoints) &&
               reader.Float(command.y, kMaxCoordinatePoints) && reader.AtEnd();
    }
    if (name == "release") {
        command.kind = C::kRelease;
        return reader.Int(command.finger, 0, kMaxFinger) && reader.AtEnd();
    }
    if (name == "tilt") {
        command.kind = C::kTilt;
        return reader.Double(command.tilt[0], kMaxTiltG) && reader.Double(command.tilt[1], kMaxTiltG) &&
               reader.Double(command.tilt[2], kMaxTiltG) && reader.AtEnd();
    }
    if (name == "orientation") {
        command.kind = C::kOrientation;
        return reader.Int(command.orientation, 0, 6) && reader.AtEnd();
    }
    if (name == "text") {
        command.kind = C::kText;
        // Typed text is characters: bytes that are not UTF-8 are no text.
        return reader.Rest(command.text) && utf8::IsValid(command.text);
    }
    if (name == "autodrive") {
        command.kind = C::kAutodrive;
        std::string state;
        if (!reader.Word(state) || (state != "on" && state != "off"))
            return false;
        command.on = state == "on";
        return reader.AtEnd();
    }
    if (name == "event") {
        command.kind = C::kEvent;
        return reader.Word(command.text) && ValidEventName(command.text) && reader.AtEnd();
    }
    if (name == "race") {
        command.kind = C::kRace;
        return reader.Word(command.text) && ValidEventName(command.text) && reader.AtEnd();
    }
    if (name == "screen") {
        command.kind = C::kScreen;
        return reader.Int(command.screenId, 0, HostScript::kMaxScreenId) && reader.AtEnd();
    }
    if (name == "tap") {
        command.kind = C::kTap;
        return ParseTapTarget(reader, command);
    }
    if (name == "wait") {
        command.kind = C::kWaitScreen;
        std::string what;
        if (!reader.Word(what))
            return false;
        // "loaded" replaces the kind set above; any other word than "screen" fails before a number
        // is read.
        if (what == "loaded") {
            command.kind = C::kWaitLoaded;
            return reader.AtEnd();
        }
        return what == "screen" && reader.Int(command.screenId, 0, HostScript::kMaxScreenId) &&
               reader.Int(command.screenState, 0, HostScript::kMaxScreenState) && reader.AtEnd();
    }
    if (name == "debug") {
        command.kind = C::kDebug;
        // A console line is one line of printable text.
        return reader.Rest(command.text) && !command.text.empty() &&
               std::none_of(command.text.begin(), command.text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    }
    if (name == "snapshot") {
        command.kind = C::kSnapshot;
        return reader.Word(command.text) && ValidSnapshotName(command.text) && reader.AtEnd();
    }
    return false;
}

}  // namespace

bool HostScript::Parse(const std::string& text)
{
    // Emptied first, so that a script parsed earlier does not survive a failure of this one.
    m_Frames = -1;
    m_Commands.clear();
    std::istringstream lines(text);
    std::string lineText;
    int line = 0;
    std::vector<HostScriptCommand> commands;
    int32_t frames = -1;
    while (std::getline(lines, lineText)) {
        ++line;
        // Scripts written on any system: a CRLF line is the same line.
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.pop_back();
        const size_t first = lineText.find_first_not_of(" \t\r");
        if (first == std::string::npos || lineText[first] == '#')
            continue;
        Reader reader{std::istringstream(lineText), line};
        std::string word;
        reader.Word(word);
        bool ok = false;
        if (word == "frames") {
            // Int leaves frames at -1 until it succeeds, so the test allows one "frames" line. A
            // second is refused even after "frames 0".
            ok = frames < 0 && reader.Int(frames, 0, kMaxFrames) && reader.AtEnd();
        } else if (word == "at") {
            HostScriptCommand command;
            command.line = line;
            ok = reader.Int(command.frame, 0, kMaxFrames) && ParseCommand(reader, command);
            if (ok)
                commands.push_back(command);
        }
        if (!ok) {
            QX_LOG(log::error) << "HostScript: line " << line << " is not a command: " << lineText << "\n";
            return false;
        }
    }
    // Lines may be written in any frame order. The sort must be stable: "at 7 text", "at 3 press",
    // "at 7 return" becomes press, text, return, with the two of frame 7 still as written.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const HostScriptCommand& a, const HostScriptCommand& b) { return a.frame < b.frame; });
    m_Frames = frames;
    m_Commands.swap(commands);
    return true;
}

bool HostScript::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        QX_LOG(log::error) << "HostScript: cannot open " << path << "\n";
        m_Frames = -1;
        m_Commands.clear();
        return false;
    }
    std::string text;
    char buffer[4096];
    // The last, partial read fails but still delivers bytes, which gcount reveals: 10000 bytes
    // arrive as 4096, 4096 and 1808. The next read yields none and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        // Checked after each chunk, so an oversized file is given up at most one buffer past the
        // limit instead of being read whole.
        if (text.size() > kMaxScriptBytes) {
            QX_LOG(log::error) << "HostScript: " << path << " is larger than a script can be\n";
            m_Frames = -1;
            m_Commands.clear();
            return false;
        }
    }
    return Parse(text);
}

}  // namespace qx
