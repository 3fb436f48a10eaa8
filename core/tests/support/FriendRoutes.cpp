/*
 * Collects friends' bounties and stories and turns them into JSON replies for the comparison
 * routes. Friendships and requests take another path: they go straight to the account routes and
 * need no Publish. Bounties and stories stay in this object's vectors until Publish builds both
 * bodies, with Quote escaping each text on the way.
 */
#include "support/FriendRoutes.h"

#include <cstdio>

#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"

namespace support {

namespace {

HttpsReply FriendsJsonReply(std::string body)
{
    HttpsReply reply = HttpsReply::Ok(std::move(body));
    reply.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
    return reply;
}

// "1:02.50" for 62500 ms.
std::string FriendsTimeText(int milliseconds)
{
    // A negative time is shown as "0:00.00"; otherwise the signs of the remainders would end up
    // inside the text.
    if (milliseconds < 0)
        milliseconds = 0;
    char text[32];
    // The last field is hundredths, cut rather than rounded: 62509 ms still reads "1:02.50".
    std::snprintf(text, sizeof(text), "%d:%02d.%02d", milliseconds / 60000, (milliseconds / 1000) % 60,
                  (milliseconds % 1000) / 10);
    return text;
}

}  // namespace

FriendRoutes::FriendRoutes(AccountRoutes& account, ComparisonRoutes& comparison)
    : m_Account(account), m_Comparison(comparison)
{
}

void FriendRoutes::AddFriends(int64_t personaA, int64_t personaB)
{
    m_Account.AddFriends(personaA, personaB);
}

void FriendRoutes::AddRequest(int64_t fromPersona, int64_t toPersona)
{
    m_Account.AddFriendRequest(fromPersona, toPersona);
}

void FriendRoutes::SetBounties(const std::string& name, int32_t cop, int32_t racer)
{
    // One entry per name: setting a friend again overwrites the figures and keeps the place in the
    // list, which is also the order in the JSON.
    for (Bounty& bounty : m_Bounties) {
        if (bounty.name == name) {
            bounty.cop = cop;
            bounty.racer = racer;
            return;
        }
    }
    m_Bounties.push_back(Bounty{name, cop, racer});
}

void FriendRoutes::AddStory(const Story& story)
{
    m_Stories.push_back(story);
}

std::string FriendRoutes::Quote(const std::string& text)
{
    // ASCII only, as the service sends: other letters as \u escapes (a pair
    // beyond the first plane), a broken UTF-8 sequence as U+FFFD.
    std::string quoted = "\"";
    // Takes one UTF-16 unit. Callers split larger code points first, so there are four hex digits
    // and the six characters plus the terminator fit in the buffer.
    const auto escape = [&quoted](unsigned code) {
        char unit[8];
        std::snprintf(unit, sizeof(unit), "\\u%04x", code);
        quoted += unit;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead == '"' || lead == '\\') {
                quoted += '\\';
                quoted += static_cast<char>(lead);
            } else if (lead < 0x20) {
                escape(lead);
            } else {
                quoted += static_cast<char>(lead);
            }
            ++i;
            continue;
        }
        // The lead byte gives the sequence length. Zero marks bytes that cannot start one here:
        // continuation bytes, 0xC0, 0xC1 and 0xF5 upwards.
        const size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                                                            : 0;
        // Keeps the payload bits of the lead byte; each continuation byte below then adds six
        // more. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9.
        unsigned code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
        // The length check comes first so that the loop never reads past the end of a text cut off
        // in mid-sequence.
        bool whole = length != 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Surrogate values and code points above 0x10FFFF are refused even when their bytes are
        // well formed.
        if (!whole || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            escape(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken one is
            // still read. The leftover continuation bytes are then replaced one by one: 0xE2 0x82
            // at the end of the text gives two U+FFFD.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            escape(0xD800 + ((code - 0x10000) >> 10));
            escape(0xDC00 + ((code - 0x10000) & 0x3FFu));
        } else {
            escape(code);
        }
        i += length;
    }
    return quoted + "\"";
}

std::string FriendRoutes::FriendDataJson() const
{
    std::string json = "{\"Friends\":[";
    for (size_t k = 0; k < m_Bounties.size(); ++k) {
        const Bounty& b = m_Bounties[k];
        // The std::string in the middle makes the + signs join text; two plain char pointers could
        // not be added.
        json += (k ? "," : "") + std::string("{\"") + ComparisonRoutes::kPlayerNameKey + "\":" + Quote(b.name) +
                ",\"copBounty\":" + std::to_string(b.cop) + ",\"racerBounty\":" + std::to_string(b.racer) + "}";
    }
    return json + "],\"Status\":\"OK\"}";
}

std::string FriendRoutes::RecommendsJson() const
{
    std::string json = "{\"Stories\":[";
    for (size_t k = 0; k < m_Stories.size(); ++k) {
        const Story& s = m_Stories[k];
        std::string items;
        for (size_t r = 0; r < s.wall.size(); ++r) {
            const WallRow& row = s.wall[r];
            // Position is the row's place in the wall, counted from 1. The rows are not sorted by
            // time, so the test must add them in ranking order.
            items += (r ? "," : "") + std::string("{\"Gamertag\":") + Quote(row.player) +
                     ",\"Vehicle\":" + std::to_string(row.vehicle) + ",\"Position\":" + std::to_string(r + 1) +
                     ",\"Attempts\":1,\"IsPoster\":0,\"Comparison\":[{\"2LineHeading\":\"Time\",\"Value\":" +
                     Quote(FriendsTimeText(row.milliseconds)) + "}]}";
        }
        // A story's Position likewise follows the order of the AddStory calls.
        json += (k ? "," : "") + std::string("{\"Headline\":") + Quote(s.headline) + ",\"Reason\":" + Quote(s.reason) +
                ",\"Compare\":" + Quote(s.compare) + ",\"EventName\":\"Event\",\"EventType\":\"race\",\"Position\":" +
                std::to_string(k + 1) + ",\"EventId\":" + std::to_string(s.eventID) +
                ",\"EventIsCop\":" + (s.cop ? "1" : "0") + ",\"Timeboard\":{\"Items\":[" + items + "]}}";
    }
    return json + "],\"Status\":\"OK\"}";
}

void FriendRoutes::Publish()
{
    // Both bodies are built at this moment, so bounties or stories added afterwards are not in
    // them.
    m_Comparison.Answer(ComparisonRoute::FriendData, FriendsJsonReply(FriendDataJson()));
    m_Comparison.Answer(ComparisonRoute::Recommends, FriendsJsonReply(RecommendsJson()));
}

}  // namespace support
