/*
 * Runs both directions through one path: a send, or a receipt from the wrapped carrier, is counted
 * and traced, then passed on, dropped, altered, delayed or doubled. Parsed settings give the
 * rates, and a seeded generator per direction makes the choices. Held datagrams are delivered only
 * by Pump, so whoever sets a delay must keep pumping, with readings of the same clock. Both
 * directions share the trace hash, the map of held datagrams and the arrival counter; the channel
 * state, counts and random stream are kept per direction.
 */
#include "multiplayer/ImpairedEndpoint.h"

#include <cerrno>
#include <cstring>

#include "qx/Platform.h"
#include "qx/log/Guard.h"

namespace multiplayer {

namespace {

qx::log::LogBuffer g_ImpairWarn("Multiplayer/ImpairedEndpoint/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_ImpairInfo("Multiplayer/ImpairedEndpoint/info", &qx::log::info, true, false);

// One line of what a direction suffers, so that a run's log says it was impaired.
void LogSettings(const char* direction, const ImpairmentSettings& s)
{
    if (!s.IsActive())
        return;
    QX_LOG(g_ImpairInfo) << "ImpairedEndpoint: " << direction << " loss " << s.lossPpm << " ppm, bursts "
                         << s.burstEnterPpm << "/" << s.burstExitPpm << "/" << s.burstLossPpm << " ppm, latency "
                         << s.latencyMs << " ms, jitter " << s.jitterMs << " ms, duplicates " << s.duplicatePpm
                         << " ppm, truncations " << s.truncatePpm << " ppm, flips " << s.flipPpm << " ppm, "
                         << s.blackouts.size() << " blackouts, seed " << s.seed << "\n";
}

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a, which mixes each byte in before multiplying. It takes the running hash and returns the
// next, so a chain of calls hashes several fields as one stream.
uint64_t Fnv(uint64_t hash, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// Moves x on by a fixed odd step and scrambles the result, so repeated calls on one variable give
// a sequence.
uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, since a shift by 64 is undefined; the callers use 7 and 45.
uint64_t Rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Trace kinds.
constexpr uint8_t kTraceEntered = 1;
constexpr uint8_t kTraceDropped = 2;
constexpr uint8_t kTraceDuplicated = 3;
constexpr uint8_t kTraceDelivered = 4;

// Each direction's stream apart from the other's under one seed.
constexpr uint64_t kStreamSalt[2] = {0x6F75746700000000ull, 0x696E636F00000000ull};

std::string Trim(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// Whole decimal digits, at most `limit`.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t& out)
{
    // The greatest 64-bit value has 20 digits, so longer text is refused, even if the extra digits
    // are leading zeros.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so the value can't wrap. The limit must be at least 9, or
        // limit - digit could wrap itself. With limit 255 and "256", value is 25 at the digit 6
        // and (255 - 6) / 10 is 24, so it is refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// A percentage 0 to 100 with up to four decimals, as parts per million.
bool ParsePercent(const std::string& text, uint32_t& ppm)
{
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // "5." is refused here, and ".5" below, because its whole part is empty.
    if (dot != std::string::npos && fraction.empty())
        return false;
    if (fraction.size() > 4)
        return false;
    uint64_t units = 0;
    if (!ParseUnsigned(whole, 100, units))
        return false;
    uint64_t part = 0;
    if (!fraction.empty()) {
        if (!ParseUnsigned(fraction, 9999, part))
            return false;
        // Scales the fraction to four places: "12.5" has part 5, which becomes 5000, and 12 *
        // 10000 + 5000 gives 125000 ppm.
        for (size_t i = fraction.size(); i < 4; ++i)
            part *= 10;
    }
    const uint64_t value = units * 10000 + part;
    if (value > 1000000)
        return false;
    ppm = static_cast<uint32_t>(value);
    return true;
}

bool ParseMilliseconds(const std::string& text, uint32_t& ms)
{
    uint64_t value = 0;
    if (!ParseUnsigned(text, ImpairmentSettings::kMaxMilliseconds, value))
        return false;
    ms = static_cast<uint32_t>(value);
    return true;
}

// Stores one value under its key. A repeated blackout or type adds an entry, while any other
// repeated key overwrites the earlier value.
bool ParsePair(const std::string& key, const std::string& value, ImpairmentSettings& s)
{
    if (key == "loss")
        return ParsePercent(value, s.lossPpm);
    if (key == "burst")
        return ParsePercent(value, s.burstEnterPpm);
    if (key == "burstexit")
        return ParsePercent(value, s.burstExitPpm);
    if (key == "burstloss")
        return ParsePercent(value, s.burstLossPpm);
    if (key == "latency")
        return ParseMilliseconds(value, s.latencyMs);
    if (key == "jitter")
        return ParseMilliseconds(value, s.jitterMs);
    if (key == "dup")
        return ParsePercent(value, s.duplicatePpm);
    if (key == "trunc")
        return ParsePercent(value, s.truncatePpm);
    if (key == "flip")
        return ParsePercent(value, s.flipPpm);
    if (key == "seed")
        return ParseUnsigned(value, UINT64_MAX, s.seed);
    if (key == "blackout") {
        const size_t plus = value.find('+');
        ImpairmentSettings::Blackout blackout;
        if (plus == std::string::npos || !ParseMilliseconds(value.substr(0, plus), blackout.startMs) ||
            !ParseMilliseconds(value.substr(plus + 1), blackout.lengthMs))
            return false;
        s.blackouts.push_back(blackout);
        return true;
    }
    if (key == "type") {
        const bool negative = !value.empty() && value[0] == '-';
        uint64_t magnitude = 0;
        // The negative range reaches one further than the positive, so the limit depends on the
        // sign. The magnitude is negated in 64 bits because 2147483648 doesn't fit an int32_t.
        if (!ParseUnsigned(negative ? value.substr(1) : value, negative ? 2147483648ull : 2147483647ull, magnitude))
            return false;
        s.types.push_back(static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                                        : static_cast<int64_t>(magnitude)));
        return true;
    }
    if (key == "flags") {
        uint64_t mask = 0;
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
            // At most two hex digits after the prefix, so the mask fits its eight bits.
            if (value.size() > 4)
                return false;
            for (size_t i = 2; i < value.size(); ++i) {
                const char c = value[i];
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit < 0)
                    return false;
                mask = mask * 16 + static_cast<uint64_t>(digit);
            }
        } else if (!ParseUnsigned(value, 255, mask)) {
            return false;
        }
        // A zero mask in the settings means no flag filter, so an explicit zero is refused rather
        // than taken as one.
        if (mask == 0)
            return false;
        s.flagsMask = static_cast<uint8_t>(mask);
        return true;
    }
    return false;
}

}  // namespace

// The exit and loss rates of a burst, the filters and the seed don't count: they only shape other
// impairments and do nothing alone.
bool ImpairmentSettings::IsActive() const
{
    return lossPpm || burstEnterPpm || latencyMs || jitterMs || duplicatePpm || truncatePpm || flipPpm ||
           !blackouts.empty();
}

// Fills a local copy and assigns it at the end, so a bad pair late in the text leaves nothing half
// applied.
bool ImpairmentSettings::Parse(const std::string& text, ImpairmentSettings& out)
{
    ImpairmentSettings parsed;
    size_t begin = 0;
    const std::string whole = Trim(text);
    // The last pair sets begin to size + 1, which ends the loop. After a trailing comma begin
    // equals size, so one more, empty pair is read and refused.
    while (!whole.empty() && begin <= whole.size()) {
        size_t end = whole.find(',', begin);
        if (end == std::string::npos)
            end = whole.size();
        const std::string pair = Trim(whole.substr(begin, end - begin));
        const size_t colon = pair.find(':');
        QX_FAIL_COND_V(colon == std::string::npos, g_ImpairWarn, false, "'" << pair << "' in '" << text
                                                                           << "' is no key:value pair");
        const std::string key = Trim(pair.substr(0, colon));
        const std::string value = Trim(pair.substr(colon + 1));
        QX_FAIL_COND_V(!ParsePair(key, value, parsed), g_ImpairWarn, false,
                       "'" << pair << "' in '" << text << "': an unknown key or a bad value");
        begin = end + 1;
    }
    out = parsed;
    return true;
}

// The seed is a by-value copy that SplitMix advances. Its outputs for four successive steps
// differ, so the state can't be all zero, from which xoshiro would never leave.
ImpairmentRandom::ImpairmentRandom(uint64_t seed)
{
    for (uint64_t& word : m_State)
        word = SplitMix(seed);
}

uint64_t ImpairmentRandom::Next()
{
    const uint64_t result = Rotl(m_State[1] * 5, 7) * 9;
    const uint64_t t = m_State[1] << 17;
    m_State[2] ^= m_State[0];
    m_State[3] ^= m_State[1];
    m_State[1] ^= m_State[2];
    m_State[0] ^= m_State[3];
    m_State[2] ^= t;
    m_State[3] = Rotl(m_State[3], 45);
    return result;
}

// At 1000000 ppm the threshold is 2^32, above any 32-bit value, so the draw always falls under it;
// at 0 it never does. 500000 ppm gives 2^31, half the range.
bool ImpairmentRandom::Below(uint64_t draw, uint32_t ppm)
{
    // The top 32 bits against the rate scaled to 2^32.
    const uint64_t threshold = (static_cast<uint64_t>(ppm) << 32) / ImpairmentSettings::kMillion;
    return (draw >> 32) < threshold;
}

ImpairedEndpoint::ImpairedEndpoint(DatagramEndpoint& inner, const ImpairmentSettings& outgoing,
                                   const ImpairmentSettings& incoming, const Clock& clock)
    : m_Inner(inner), m_Clock(clock), m_TraceHash(kFnvOffset)
{
    m_Start = InternalNow();
    const ImpairmentSettings* settings[2] = {&outgoing, &incoming};
    for (int d = 0; d < 2; ++d) {
        m_Directions[d].settings = *settings[d];
        m_Directions[d].random = ImpairmentRandom(settings[d]->seed ^ kStreamSalt[d]);
    }
    LogSettings("outgoing", outgoing);
    LogSettings("incoming", incoming);
    // Registered last, once the start time and both directions are set, since a receipt uses them.
    // The handler holds a bare this pointer, which is why the destructor must take it out again.
    m_Inner.SetReceiveHandler([this](const uint8_t* data, size_t size, const std::string& from) {
        InternalImpair(kIncoming, data, size, from);
    });
}

ImpairedEndpoint::~ImpairedEndpoint()
{
    m_Inner.SetReceiveHandler(ReceiveHandler());
}

uint64_t ImpairedEndpoint::InternalNow() const
{
    return m_Clock.empty() ? qx::Platform::GetPlatform().GetTime() : m_Clock();
}

// Kept here and not handed to the wrapped carrier, whose handler must stay the one that leads into
// InternalImpair.
void ImpairedEndpoint::SetReceiveHandler(ReceiveHandler handler)
{
    m_Handler = std::move(handler);
}

int ImpairedEndpoint::SendDatagram(const uint8_t* data, size_t size, const std::string& to)
{
    // Null with size 0 is a valid empty datagram. A refused call is neither counted nor traced.
    QX_FAIL_COND_V(!data && size, g_ImpairWarn, EINVAL, "no bytes for " << size << " bytes");
    return InternalImpair(kOutgoing, data, size, to);
}

void ImpairedEndpoint::InternalTrace(uint8_t kind, Direction direction, const uint8_t* data, size_t size,
                                     const std::string& peer)
{
    // Time counts from construction, so runs begun at different clock readings can still give
    // equal hashes.
    const uint64_t now = InternalNow() - m_Start;
    const uint8_t head[2] = {kind, static_cast<uint8_t>(direction)};
    const uint64_t length = size;
    m_TraceHash = Fnv(m_TraceHash, head, sizeof(head));
    m_TraceHash = Fnv(m_TraceHash, &now, sizeof(now));
    m_TraceHash = Fnv(m_TraceHash, &length, sizeof(length));
    if (size)
        m_TraceHash = Fnv(m_TraceHash, data, size);
    m_TraceHash = Fnv(m_TraceHash, peer.data(), peer.size());
}

bool ImpairedEndpoint::InternalMatches(const ImpairmentSettings& settings, const uint8_t* data, size_t size) const
{
    if (settings.types.empty() && settings.flagsMask == 0)
        return true;
    // Flags at byte 0, the type at bytes 4 to 7 of the header.
    if (size < 8)
        return false;
    if (settings.flagsMask && !(data[0] & settings.flagsMask))
        return false;
    if (!settings.types.empty()) {
        int32_t type = 0;
        std::memcpy(&type, data + 4, sizeof(type));
        bool listed = false;
        for (int32_t t : settings.types)
            listed = listed || t == type;
        if (!listed)
            return false;
    }
    return true;
}

int ImpairedEndpoint::InternalDeliver(Direction direction, const uint8_t* data, size_t size, const std::string& peer)
{
    ++m_Directions[direction].counts.delivered;
    InternalTrace(kTraceDelivered, direction, data, size, peer);
    if (direction == kOutgoing)
        return m_Inner.SendDatagram(data, size, peer);
    // Without a handler an incoming datagram is still counted and traced as delivered, but goes
    // nowhere.
    if (m_Handler)
        m_Handler(data, size, peer);
    return 0;
}

int ImpairedEndpoint::InternalImpair(Direction direction, const uint8_t* data, size_t size, const std::string& peer)
{
    DirectionState& state = m_Directions[direction];
    const ImpairmentSettings& s = state.settings;
    ++state.counts.entered;
    InternalTrace(kTraceEntered, direction, data, size, peer);
    if (!s.IsActive() || !InternalMatches(s, data, size))
        return InternalDeliver(direction, data, size, peer);

    // All draws are taken before any choice, so a drop leaves the stream where a delivery would.
    // By index: 0 channel state, 1 loss, 2 jitter, 3 duplicate, 4 and 5 truncation and new length,
    // 6 and 7 flip and bit, 8 the duplicate's jitter. Datagrams that the filter lets by draw
    // nothing.
    uint64_t draws[kDrawsPerDatagram];
    for (uint64_t& draw : draws)
        draw = state.random.Next();

    const uint64_t now = InternalNow();
    const uint64_t elapsed = now - m_Start;
    for (const ImpairmentSettings::Blackout& blackout : s.blackouts) {
        // The end is exclusive: start 1000 and length 500 drop 1000 to 1499. Testing the start
        // first keeps the subtraction from wrapping.
        if (elapsed >= blackout.startMs && elapsed - blackout.startMs < blackout.lengthMs) {
            ++state.counts.dropped;
            InternalTrace(kTraceDropped, direction, data, size, peer);
            return 0;
        }
    }
    // The channel's state moves first, then decides the loss.
    if (state.bad) {
        // A datagram that leaves the bad state is judged by the ordinary loss rate and can't
        // re-enter at once, so with an exit rate of 100% two bad datagrams never follow each
        // other.
        if (ImpairmentRandom::Below(draws[0], s.burstExitPpm))
            state.bad = false;
    } else if (ImpairmentRandom::Below(draws[0], s.burstEnterPpm)) {
        state.bad = true;
    }
    if (ImpairmentRandom::Below(draws[1], state.bad ? s.burstLossPpm : s.lossPpm)) {
        ++state.counts.dropped;
        InternalTrace(kTraceDropped, direction, data, size, peer);
        return 0;
    }

    // A copy of its own, since the caller's bytes are const and a held datagram outlives this
    // call.
    std::vector<uint8_t> bytes(data, data + size);
    // The remainder is 0 to size - 1, so the result is truly shorter and may be empty; the flip
    // then skips it.
    if (size && ImpairmentRandom::Below(draws[4], s.truncatePpm))
        bytes.resize(static_cast<size_t>(draws[5] % size));
    if (!bytes.empty() && ImpairmentRandom::Below(draws[6], s.flipPpm)) {
        // For 3 bytes the bit is 0 to 23; bit 13 is bit 5 of byte 1.
        const uint64_t bit = draws[7] % (bytes.size() * 8);
        bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    // The added 1 makes the jitter inclusive and keeps the divisor above zero. With latency 100
    // and jitter 80, a draw of 250 gives 100 + 250 % 81 = 107 ms.
    const uint64_t spread = static_cast<uint64_t>(s.jitterMs) + 1;
    const uint64_t delay = s.latencyMs + draws[2] % spread;
    const bool duplicate = ImpairmentRandom::Below(draws[3], s.duplicatePpm);
    const uint64_t duplicateDelay = s.latencyMs + draws[8] % spread;

    int result = 0;
    if (delay == 0) {
        result = InternalDeliver(direction, bytes.data(), bytes.size(), peer);
    } else {
        // The arrival number keeps keys unique, so datagrams due at the same time don't displace
        // each other.
        m_Held.emplace(std::make_pair(now + delay, m_Arrivals++), Held{direction, bytes, peer});
    }
    // The second copy carries the same cut or flipped bytes. Its send result is dropped; the
    // caller gets only the first copy's.
    if (duplicate) {
        ++state.counts.duplicated;
        InternalTrace(kTraceDuplicated, direction, bytes.data(), bytes.size(), peer);
        if (duplicateDelay == 0)
            InternalDeliver(direction, bytes.data(), bytes.size(), peer);
        else
            m_Held.emplace(std::make_pair(now + duplicateDelay, m_Arrivals++), Held{direction, bytes, peer});
    }
    return result;
}

void ImpairedEndpoint::Pump(uint64_t nowMs)
{
    // Taken off first: a delivery may send, and what it sends is held anew.
    std::vector<Held> due;
    // Due times are absolute clock readings, so nowMs must be one too, not a time since
    // construction.
    while (!m_Held.empty() && m_Held.begin()->first.first <= nowMs) {
        due.push_back(std::move(m_Held.begin()->second));
        m_Held.erase(m_Held.begin());
    }
    // Results are ignored here: the sender was already told 0 when the datagram was held.
    for (Held& held : due)
        InternalDeliver(held.direction, held.bytes.data(), held.bytes.size(), held.peer);
}

}  // namespace multiplayer
