/*
 * Reads the text of a project into a ProjectData, and answers the lookups and curve values that
 * the loaded data is used for. ReadProject empties the target and runs a ProjectParser over the
 * text; Parse cuts each line into words that point into that text and hands them to Statement,
 * which acts by the stage reached and passes lines inside an event to EventStatement. An event is
 * built apart and joins the project only at its "end". The first failure logs its line and travels
 * back as false, upon which ReadProject empties the project again.
 */
#include "platform/linux/audio/ProjectFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/linux/audio/AudioLog.h"

namespace qx {
namespace audio {

namespace {

// Three words of a curve statement come before its points, so a curve holds at most 77.
constexpr int kMaxWords = 80;
// Must stay within the 8 bits that the voice key in SubmitVoices gives the layer.
constexpr int kMaxLayers = 64;
constexpr int kMaxParameters = 32;
constexpr float kMaxFadeOutSeconds = 60.0f;

// A view into the project text, not null-terminated: use the length with it, and keep the text
// alive as long as the word.
struct Word {
    const char* m_Text = nullptr;
    std::size_t m_Length = 0;

    bool Is(const char* literal) const
    {
        // The lengths are compared first, so "loopy" is not "loop" and memcmp does not read past
        // the word.
        return std::strlen(literal) == m_Length && std::memcmp(m_Text, literal, m_Length) == 0;
    }
};

// Good for one text: the line, stage and open event carry over from line to line, and Parse does
// not reset them.
class ProjectParser {
public:
    // The project must not be null. Its own allocator supplies the hooks, so the strings made here
    // use the same memory as the arrays that hold them.
    ProjectParser(const char* origin, ProjectData* project)
        : m_Origin(origin ? origin : "?"), m_Project(project), m_Hooks(project->m_Events.get_allocator().GetHooks())
    {
    }

    bool Parse(const char* text, std::size_t size);

private:
    // Returns false so that a caller can log and leave in one statement.
    bool Fail(const char* what)
    {
        QX_LOG(g_AudioFileWarn) << "project " << m_Origin << ": line " << m_Line << ": " << what << "\n";
        return false;
    }
    bool Statement();
    bool EventStatement();
    // The counts include the keyword: "distance 1 50" is three words.
    bool NeedWords(int minimum, int maximum)
    {
        if (m_Count < minimum || m_Count > maximum)
            return Fail(m_Count < minimum ? "missing words" : "extra words");
        return true;
    }
    bool Number(const Word& word, float* value);
    bool NumberIn(const Word& word, float low, float high, float* value, const char* what);
    AudioString String(const Word& word) const { return AudioString(word.m_Text, word.m_Length, AudioAllocator<char>(m_Hooks)); }
    bool IsPath(const Word& word, int minimumParts) const;
    bool HasCategory(const Word& word) const;

    const char* m_Origin;
    ProjectData* m_Project;
    const AudioMemoryHooks* m_Hooks;
    // Raised before a line is read, so the first is 1. Errors found after the last line name that
    // line, or 0 for an empty text.
    int m_Line = 0;
    // 0 before the magic, 1 before the name, 2 at the top, 3 inside an event.
    int m_Stage = 0;
    Word m_Words[kMaxWords];
    int m_Count = 0;
    // The event being built, set from "event" to "end"; the project sees it only as const
    // afterwards.
    std::shared_ptr<EventDefinition> m_Event;
};

bool ProjectParser::Number(const Word& word, float* value)
{
    const char* first = word.m_Text;
    const char* last = word.m_Text + word.m_Length;
    // from_chars reads a minus but not a plus, and ignores the locale.
    if (first != last && *first == '+')
        ++first;
    float parsed = 0.0f;
    const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    // The whole word must be used, so "1.5x" is refused. from_chars also accepts "inf" and "nan",
    // which the finite test turns away. The value is stored only on success.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
        return Fail("not a finite number");
    *value = parsed;
    return true;
}

// Both bounds are allowed. A number out of range has already been stored when this fails, which
// does no harm because the failure discards the whole project.
bool ProjectParser::NumberIn(const Word& word, float low, float high, float* value, const char* what)
{
    if (!Number(word, value))
        return false;
    if (*value < low || *value > high)
        return Fail(what);
    return true;
}

// Counts the elements between slashes: "generic/back" has 2. Empty elements are refused, as in
// "/a", "a/" and "a//b".
bool ProjectParser::IsPath(const Word& word, int minimumParts) const
{
    int parts = 1;
    if (word.m_Length == 0 || word.m_Text[0] == '/' || word.m_Text[word.m_Length - 1] == '/')
        return false;
    for (std::size_t i = 1; i < word.m_Length; ++i) {
        if (word.m_Text[i] == '/') {
            if (word.m_Text[i - 1] == '/')
                return false;
            ++parts;
        }
    }
    return parts >= minimumParts;
}

// With "sounds/in_game/tyres" declared, "sounds/in_game" matches because a slash follows it there,
// while "sounds/in" does not, since the next character is "_".
bool ProjectParser::HasCategory(const Word& word) const
{
    if (word.Is("master"))
        return true;
    for (const AudioString& c : m_Project->m_Categories) {
        // Parents of a declared path count as declared.
        if (c.size() >= word.m_Length && std::memcmp(c.data(), word.m_Text, word.m_Length) == 0 &&
            (c.size() == word.m_Length || c[word.m_Length] == '/'))
            return true;
    }
    return false;
}

bool ProjectParser::Parse(const char* text, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        ++m_Line;
        std::size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        // Takes off the "\r" of a Windows line end; one left inside a word would be refused as a
        // control character.
        std::size_t stop = end;
        if (stop > at && text[stop - 1] == '\r')
            --stop;
        m_Count = 0;
        std::size_t i = at;
        bool comment = false;
        while (i < stop && !comment) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '#') {
                comment = true;
                continue;
            }
            const std::size_t begin = i;
            while (i < stop) {
                const unsigned char w = static_cast<unsigned char>(text[i]);
                // A "#" ends a word without a space before it: "loop on#x" gives "loop" and "on".
                if (w == ' ' || w == '\t' || w == '#')
                    break;
                // Tested only inside words, so a comment may hold other bytes, such as UTF-8.
                if (w < ' ' || w >= 0x7F)
                    return Fail("character outside printable ASCII");
                ++i;
            }
            // Tested before storing, which keeps the write below inside the array.
            if (m_Count == kMaxWords)
                return Fail("too many words");
            m_Words[m_Count].m_Text = text + begin;
            m_Words[m_Count].m_Length = i - begin;
            ++m_Count;
        }
        if (m_Count > 0 && !Statement())
            return false;
        // Steps over the newline. After a last line without one this is size + 1, which still ends
        // the loop.
        at = end + 1;
    }
    // A text may stop at any line, so what it still lacks shows only here.
    if (m_Stage < 2)
        return Fail(m_Stage == 0 ? "no magic line" : "no project name");
    if (m_Stage == 3)
        return Fail("event not closed by end");
    return true;
}

// Called only for lines with at least one word, so the keyword is there to read. The first two
// stages each accept a single statement and then move on, which fixes the order of the opening
// lines.
bool ProjectParser::Statement()
{
    const Word& key = m_Words[0];
    if (m_Stage == 0) {
        if (!key.Is(kProjectMagic))
            return Fail("bad magic");
        if (!NeedWords(2, 2))
            return false;
        if (!m_Words[1].Is("1"))
            return Fail("unknown version");
        m_Stage = 1;
        return true;
    }
    if (m_Stage == 1) {
        if (!key.Is("project"))
            return Fail("expected project");
        if (!NeedWords(2, 2))
            return false;
        // IsPath alone would let several elements through; the name must be a single one.
        if (!IsPath(m_Words[1], 1) || std::memchr(m_Words[1].m_Text, '/', m_Words[1].m_Length))
            return Fail("bad project name");
        m_Project->m_Name = String(m_Words[1]);
        m_Stage = 2;
        return true;
    }
    if (m_Stage == 3)
        return EventStatement();

    if (key.Is("category")) {
        if (!NeedWords(2, 2))
            return false;
        // The length test keeps memcmp inside the word. "master" and paths below it are refused,
        // "masterful" is not.
        if (!IsPath(m_Words[1], 1) || m_Words[1].Is("master") ||
            (m_Words[1].m_Length > 7 && std::memcmp(m_Words[1].m_Text, "master/", 7) == 0))
            return Fail("bad category path");
        m_Project->m_Categories.push_back(String(m_Words[1]));
        return true;
    }
    if (key.Is("event")) {
        if (!NeedWords(2, 2))
            return false;
        if (!IsPath(m_Words[1], 2))
            return Fail("event path needs a group and a name");
        const AudioString path = String(m_Words[1]);
        // Looks among the closed events, which is enough: a second event cannot open before the
        // first has ended.
        if (m_Project->FindEvent(path.c_str()))
            return Fail("duplicate event");
        m_Event = MakeAudioShared<EventDefinition>(m_Hooks, m_Hooks);
        m_Event->m_Path = path;
        m_Event->m_Category = AudioString("master", AudioAllocator<char>(m_Hooks));
        m_Stage = 3;
        return true;
    }
    return Fail("unknown statement");
}

// Settings overwrite, so a second "volume" replaces the first, while parameters, layers and curves
// add up. Since lines are handled as they come, whatever a statement refers to must stand above
// it.
bool ProjectParser::EventStatement()
{
    const Word& key = m_Words[0];
    EventDefinition& e = *m_Event;
    if (key.Is("end")) {
        if (!NeedWords(1, 1))
            return false;
        if (e.m_Layers.empty())
            return Fail("event without layers");
        // From here the project holds the event; the reset lets go of the writable pointer.
        m_Project->m_Events.push_back(m_Event);
        m_Event.reset();
        m_Stage = 2;
        return true;
    }
    if (key.Is("category")) {
        if (!NeedWords(2, 2))
            return false;
        if (!HasCategory(m_Words[1]))
            return Fail("category not declared");
        e.m_Category = String(m_Words[1]);
        return true;
    }
    if (key.Is("mode")) {
        if (!NeedWords(2, 2))
            return false;
        if (!m_Words[1].Is("2d") && !m_Words[1].Is("3d"))
            return Fail("mode not 2d or 3d");
        e.m_Is3D = m_Words[1].Is("3d");
        return true;
    }
    if (key.Is("distance")) {
        if (!NeedWords(3, 3))
            return false;
        float low = 0.0f;
        float high = 0.0f;
        if (!Number(m_Words[1], &low) || !Number(m_Words[2], &high))
            return false;
        // DistanceGain divides by distances above the minimum, so a minimum above 0 keeps its
        // inverse ratio meaningful. Equal distances are allowed, and a linear event then drops
        // straight from 1 to 0.
        if (!(low > 0.0f) || high < low)
            return Fail("distances not 0 < min <= max");
        e.m_MinDistance = low;
        e.m_MaxDistance = high;
        return true;
    }
    if (key.Is("rolloff")) {
        if (!NeedWords(2, 2))
            return false;
        if (!m_Words[1].Is("inverse") && !m_Words[1].Is("linear"))
            return Fail("rolloff not inverse or linear");
        e.m_Rolloff = m_Words[1].Is("linear") ? Rolloff::Linear : Rolloff::Inverse;
        return true;
    }
    if (key.Is("volume"))
        return NeedWords(2, 2) && NumberIn(m_Words[1], 0.0f, 1.0f, &e.m_Volume, "volume outside 0 to 1");
    if (key.Is("pitch"))
        return NeedWords(2, 2) && NumberIn(m_Words[1], -kMaxPitchOctaves, kMaxPitchOctaves, &e.m_Pitch, "pitch outside -4 to 4");
    if (key.Is("fadeout"))
        return NeedWords(2, 2) &&
               NumberIn(m_Words[1], 0.0f, kMaxFadeOutSeconds, &e.m_FadeOutSeconds, "fade-out outside 0 to 60 seconds");
    if (key.Is("loop")) {
        if (!NeedWords(2, 2))
            return false;
        if (!m_Words[1].Is("on") && !m_Words[1].Is("off"))
            return Fail("loop not on or off");
        e.m_Loop = m_Words[1].Is("on");
        return true;
    }
    if (key.Is("parameter")) {
        // Four words for the keyword, name and range, plus two for each option. The even count is
        // what makes reading the word after each option valid below.
        if (m_Count != 4 && m_Count != 6 && m_Count != 8)
            return Fail("parameter needs a name, a range and optional velocity and sustain");
        if (static_cast<int>(e.m_Parameters.size()) == kMaxParameters)
            return Fail("too many parameters");
        ParameterDefinition p(m_Hooks);
        p.m_Name = String(m_Words[1]);
        // FindParameter returns the first match, so a second parameter of the same name could not
        // be reached.
        if (e.FindParameter(p.m_Name.c_str()) >= 0)
            return Fail("duplicate parameter");
        if (!Number(m_Words[2], &p.m_Minimum) || !Number(m_Words[3], &p.m_Maximum))
            return false;
        if (!(p.m_Minimum < p.m_Maximum))
            return Fail("parameter range not min < max");
        bool velocity = false;
        // The options come in either order. The range has been read by now, as the check on the
        // sustain needs it.
        for (int i = 4; i < m_Count; i += 2) {
            if (m_Words[i].Is("velocity") && !velocity) {
                velocity = true;
                if (!Number(m_Words[i + 1], &p.m_Velocity))
                    return false;
            } else if (m_Words[i].Is("sustain") && !p.m_HasSustain) {
                p.m_HasSustain = true;
                if (!NumberIn(m_Words[i + 1], p.m_Minimum, p.m_Maximum, &p.m_Sustain, "sustain outside the range"))
                    return false;
            } else {
                return Fail("parameter option not velocity or sustain, or given twice");
            }
        }
        e.m_Parameters.push_back(p);
        return true;
    }
    if (key.Is("layer")) {
        if (!NeedWords(3, 3))
            return false;
        if (static_cast<int>(e.m_Layers.size()) == kMaxLayers)
            return Fail("too many layers");
        const Word& bank = m_Words[1];
        if (std::memchr(bank.m_Text, '/', bank.m_Length) || bank.Is(".") || bank.Is(".."))
            return Fail("bank must be a file name in the project's folder");
        if (m_Words[2].m_Length > static_cast<std::size_t>(63) || std::memchr(m_Words[2].m_Text, '/', m_Words[2].m_Length) ||
            std::memchr(m_Words[2].m_Text, ':', m_Words[2].m_Length))
            return Fail("bad sample name");
        LayerDefinition layer(m_Hooks);
        layer.m_Bank = String(bank);
        layer.m_Sample = String(m_Words[2]);
        e.m_Layers.push_back(layer);
        return true;
    }
    if (key.Is("curve")) {
        // Four words at least, so a curve has one point or more.
        if (!NeedWords(4, kMaxWords))
            return false;
        if (e.m_Layers.empty())
            return Fail("curve before any layer");
        ParameterCurve curve(m_Hooks);
        // Kept as an index, which playback uses on the instance's parameter states; those must
        // stay in the order of the definitions.
        curve.m_Parameter = e.FindParameter(String(m_Words[1]).c_str());
        if (curve.m_Parameter < 0)
            return Fail("curve of an undeclared parameter");
        if (!m_Words[2].Is("volume") && !m_Words[2].Is("pitch"))
            return Fail("curve not of volume or pitch");
        curve.m_Pitch = m_Words[2].Is("pitch");
        for (int i = 3; i < m_Count; ++i) {
            const Word& w = m_Words[i];
            // memchr rather than strchr, because the word has no terminator and a search could run
            // into the next one.
            const char* colon = static_cast<const char*>(std::memchr(w.m_Text, ':', w.m_Length));
            if (!colon)
                return Fail("curve point not X:Y");
            // "0.5:1" splits into an X of 3 characters and a Y of 5 - 3 - 1 = 1. If either side is
            // empty, Number refuses it.
            Word x{w.m_Text, static_cast<std::size_t>(colon - w.m_Text)};
            Word y{colon + 1, w.m_Length - x.m_Length - 1};
            CurvePoint point;
            if (!Number(x, &point.m_X))
                return false;
            if (curve.m_Pitch) {
                if (!NumberIn(y, -kMaxPitchOctaves, kMaxPitchOctaves, &point.m_Y, "curve pitch outside -4 to 4"))
                    return false;
            } else if (!NumberIn(y, 0.0f, 1.0f, &point.m_Y, "curve volume outside 0 to 1")) {
                return false;
            }
            // Strictly ascending X keeps Evaluate from dividing by zero and lets it take the first
            // segment that fits. The comparison is with the last point stored.
            if (!curve.m_Points.empty() && !(point.m_X > curve.m_Points.back().m_X))
                return Fail("curve points not strictly ascending");
            curve.m_Points.push_back(point);
        }
        // Goes to the latest layer, so a curve must follow its layer and come before the next.
        e.m_Layers.back().m_Curves.push_back(curve);
        return true;
    }
    return Fail("unknown statement in event");
}

}  // namespace

float ParameterCurve::Evaluate(float x) const
{
    // Without points the answer changes nothing: 0 octaves to add, or a volume of 1 to multiply
    // by.
    if (m_Points.empty())
        return m_Pitch ? 0.0f : 1.0f;
    if (x <= m_Points.front().m_X)
        return m_Points.front().m_Y;
    if (x >= m_Points.back().m_X)
        return m_Points.back().m_Y;
    for (std::size_t i = 1; i < m_Points.size(); ++i) {
        const CurvePoint& b = m_Points[i];
        if (x <= b.m_X) {
            const CurvePoint& a = m_Points[i - 1];
            // The fraction of the way from a to b: between (0, 0) and (10, 1), x = 2.5 gives t =
            // 0.25 and the value 0.25.
            const float t = (x - a.m_X) / (b.m_X - a.m_X);
            return a.m_Y + (b.m_Y - a.m_Y) * t;
        }
    }
    // Reached only by a NaN x, for which every comparison above is false.
    return m_Points.back().m_Y;
}

int EventDefinition::FindParameter(const char* name) const
{
    if (!name)
        return -1;
    for (std::size_t i = 0; i < m_Parameters.size(); ++i) {
        if (m_Parameters[i].m_Name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// An exact, case-sensitive match. The returned pointer shares ownership, so the event outlives a
// cleared project for as long as it is held.
EventDefinitionPtr ProjectData::FindEvent(const char* path) const
{
    if (!path)
        return nullptr;
    for (const EventDefinitionPtr& e : m_Events) {
        if (e->m_Path == path)
            return e;
    }
    return nullptr;
}

// A null project returns false without a log line. A null text of size 0 is parsed as empty, and
// so refused for lacking the magic line.
bool ReadProject(const char* text, std::size_t size, const char* origin, ProjectData* project)
{
    if (!project)
        return false;
    project->m_Name.clear();
    project->m_Categories.clear();
    project->m_Events.clear();
    bool ok = false;
    if (!text && size != 0) {
        QX_LOG(g_AudioFileWarn) << "project " << (origin ? origin : "?") << ": no text\n";
    } else {
        try {
            ProjectParser parser(origin, project);
            ok = parser.Parse(text ? text : "", size);
        } catch (const std::bad_alloc&) {
            QX_LOG(g_AudioFileWarn) << "project " << (origin ? origin : "?") << ": out of memory\n";
        }
    }
    // Categories and events read before the failing line are already in the project, so they are
    // taken out again; a caller sees a whole project or an empty one.
    if (!ok) {
        project->m_Name.clear();
        project->m_Categories.clear();
        project->m_Events.clear();
    }
    return ok;
}

}  // namespace audio
}  // namespace qx
