/*
 * Parses the comparison service's JSON answers, gives concrete queries tolerant readers for their
 * members, and builds the request frames they share. OnDataReceived turns the bytes into text,
 * parses it and passes the root to OnReceivedJSON, where the concrete query picks out values with
 * the Get...FromJSONNode helpers and ReadTimeboardRows. Those helpers fall back to fixed defaults
 * instead of failing, so an odd member does not stop the rest from being read. The success stamp
 * is not set by this path itself: a concrete query has to call StampSuccess.
 */
#include "general/http/duelnet/DuelnetQuery.h"

#include <limits>

#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "microedition/JsonReader.h"
#include "microedition/WebLog.h"

namespace general {
namespace http {
namespace duelnet {

namespace {

constexpr unsigned char kLineFeed = 0x0A;

// The integer a text begins with, as the platform's string parsing reads
// it: blanks skipped, an optional sign, then digits; saturated at the int32
// range; 0 when no digit follows.
int32_t IntegerAtStart(const qx::String& text)
{
    // Reading stops at the first character that does not fit: "  -12abc" gives -12, while "- 5"
    // gives 0 because no digit follows the sign directly.
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    // The largest allowed magnitude, one higher for negatives: "-2147483648" is kept as it is,
    // while "2147483648" is clamped to 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Cannot overflow: the value is at most 2147483648 before this step, so the result stays
        // below 2.2e10, well within 64 bits. The break below ends the loop before a longer text
        // could grow it further.
        value = value * 10 + (text[i] - L'0');
        if (value > limit) {
            QX_LOG(midp::g_WebWarn) << "DuelnetQuery: a text's integer beyond the int range is clamped\n";
            value = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Truncation toward zero of a value clamped to the int32 range: a float
// beyond it (1e40, an infinity) has no int value.
int32_t TruncatedToInt(float value)
{
    // 2^31, exact in single precision; every float below it truncates into
    // range.
    constexpr float kTwoPow31 = 2147483648.0f;
    // Only NaN differs from itself. It must be caught here, since it would pass both range
    // comparisons below and reach a cast that is undefined for it.
    if (value != value)
        return 0;
    // The bounds are uneven on purpose: -2^31 is a valid int32 and passes, 2^31 is not and becomes
    // 2147483647.
    if (value >= kTwoPow31 || value < -kTwoPow31) {
        QX_LOG(midp::g_WebWarn) << "DuelnetQuery: a number beyond the int range is clamped\n";
        return value > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

const midp::JsonNode* NamedMember(const midp::JsonNode& node, const qx::String& name)
{
    // The kind is checked before the member is asked for, so the readers can be given any node and
    // need only one null check.
    return node.IsContainer() ? node.GetMember(name) : nullptr;
}

}  // namespace

DuelnetQuery::DuelnetQuery() = default;

DuelnetQuery::~DuelnetQuery() = default;

void DuelnetQuery::OnDataReceived(std::vector<unsigned char> data)
{
    if (GetState() != kAnswerReceived)
        return;
    const qx::String text = midp::JsonReader::TextFromBytes(data.data(), data.size());
    // The reader checks as it parses: null for any text that fails.
    const midp::SafeReferenceCountedPointer<midp::JsonDocument> document = midp::JsonReader::Parse(text);
    // Parsing is tried before the error page check because JSON may itself start with a line feed:
    // "\n{}" is read as an object, not reported as an error.
    if (document) {
        OnReceivedJSON(document->GetRoot());
        return;
    }
    // Looks at the raw bytes, not the decoded text. A lone line feed is too short to count and
    // ends below without an error.
    if (data.size() > 1 && data[0] == kLineFeed) {
        QX_LOG(midp::g_WebWarn) << "DuelnetQuery: the answer of " << data.size()
                                << " bytes is the service's error page, not JSON\n";
        OnError(HTTPRequestError::kNotJson);
        return;
    }
    QX_LOG(midp::g_WebWarn) << "DuelnetQuery: the answer of " << data.size() << " bytes is not JSON; nothing read\n";
}

bool DuelnetQuery::GetBoolFromJSONNode(const midp::JsonNode& node, const qx::String& name)
{
    const midp::JsonNode* member = NamedMember(node, name);
    if (!member)
        return false;
    switch (member->GetKind()) {
    case midp::JsonKind::Boolean:
        return member->GetBoolean();
    case midp::JsonKind::Number:
        // Compared without truncating, so 0.5 is true here although GetIntFromJSONNode gives 0 for
        // it.
        return member->GetNumber() != 0.0f;
    default:
        return false;
    }
}

int32_t DuelnetQuery::GetIntFromJSONNode(const midp::JsonNode& node, const qx::String& name)
{
    const midp::JsonNode* member = NamedMember(node, name);
    // A missing member gives -1, while one that is present but holds no number, such as null or
    // "abc", gives 0. A real -1 in the answer looks the same as a missing member.
    if (!member)
        return -1;
    switch (member->GetKind()) {
    case midp::JsonKind::Number:
        return TruncatedToInt(member->GetNumber());
    case midp::JsonKind::Boolean:
        return member->GetBoolean() ? 1 : 0;
    case midp::JsonKind::String:
        return IntegerAtStart(member->GetText());
    default:
        return 0;
    }
}

qx::String DuelnetQuery::GetStringFromJSONNode(const midp::JsonNode& node, const qx::String& name)
{
    const midp::JsonNode* member = NamedMember(node, name);
    return member ? member->GetText() : qx::String();
}

DuelnetQuery::TimeboardRows DuelnetQuery::ReadTimeboardRows(const midp::JsonNode* items)
{
    // Built once, on the first call, and shared by all later ones; the language makes this
    // initialisation safe when several query threads arrive together.
    static const qx::String kGamertag(L"Gamertag");
    static const qx::String kComparison(L"Comparison");
    static const qx::String kHeading(L"2LineHeading");
    static const qx::String kValue(L"Value");
    static const qx::String kPosition(L"Position");
    static const qx::String kAttempts(L"Attempts");
    static const qx::String kVehicle(L"Vehicle");
    static const qx::String kIsPoster(L"IsPoster");
    TimeboardRows rows;
    // The conditions are tested in this order, so a null or non-container argument ends the loop
    // before its size is asked for.
    for (uint32_t i = 0; items && items->IsContainer() && i < items->GetSize(); ++i) {
        const midp::JsonNode& item = *items->GetElement(i);
        const qx::String gamertag = GetStringFromJSONNode(item, kGamertag);
        const midp::JsonNode* comparison = NamedMember(item, kComparison);
        // Also drops an item that is no container, since NamedMember returns null for it.
        if (!comparison || !comparison->IsContainer() || comparison->GetSize() == 0)
            continue;
        // Heading and value come from the first comparison alone; further ones are ignored. The
        // remaining fields are read from the item itself.
        const midp::JsonNode& first = *comparison->GetElement(0);
        const qx::String heading = GetStringFromJSONNode(first, kHeading);
        const qx::String value = GetStringFromJSONNode(first, kValue);
        const int32_t position = GetIntFromJSONNode(item, kPosition);
        const int32_t attempts = GetIntFromJSONNode(item, kAttempts);
        const int32_t vehicle = GetIntFromJSONNode(item, kVehicle);
        const bool isPoster = GetBoolFromJSONNode(item, kIsPoster);
        // The constructor takes the vehicle second, before the heading, unlike the order of the
        // reads above. Position, attempts and vehicle are all int32, so swapping them would still
        // compile.
        rows.push_back(boost::shared_ptr<TimeboardRowDetails>(
            new TimeboardRowDetails(gamertag, vehicle, heading, value, position, attempts, isPoster)));
    }
    return rows;
}

void DuelnetQuery::BuildPortalRequest(const wchar_t* component, const wchar_t* action)
{
    // The address comes first and the shared parameters follow; a query adds its own after this
    // call.
    BuildURL(Duelnet::GetServerURL());
    BuildURLParameter(L"language", Duelnet::GetLocale());
    BuildURLParameter(L"platform", Duelnet::s_Platform);
    BuildURLParameter(L"version", Duelnet::s_Version);
    BuildURLParameter(L"getComponent", component);
    BuildURLParameter(L"action", action);
}

void DuelnetQuery::BuildUploadRequest(const wchar_t* script, const qx::String& sessionKey)
{
    BuildURL(Duelnet::GetGameServerURL() + script);
    BuildURLParameter(L"language", Duelnet::GetLocale());
    BuildURLParameter(L"platform", Duelnet::s_Platform);
    BuildURLParameter(L"version", Duelnet::s_Version);
    BuildURLParameter(L"session", sessionKey);
}

void DuelnetQuery::StampSuccess() const
{
    // Meaningful only once the answer has been read, so that an error recorded while reading it
    // holds the stamp back.
    if (GetErrorCode() == HTTPRequestError::kNone)
        corvid::Corvid::GetInstance()->OnCorvidQuerySuccessful();
}

}  // namespace duelnet
}  // namespace http
}  // namespace general
