// The social backend's answers: the first byte chooses the request type the
// answer is for (32 to 35), the rest is the answer's text. Whatever it
// holds, the social record may queue only backend requests, at most one
// token request, never a renewal armed sooner than a minute, and every
// event it sends is one of the module's with a well-formed error where one
// is carried.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/social/OfflineSocialToolkit.h"
#include "qx/pelio/social/SocialBackend.h"
#include "qx/pelio/social/Social_Info.h"

namespace {

using namespace qx::pelio::socialnet;

// Feeds one made-up social answer to a signed-in social record and aborts the process when a
// promise about the outcome is broken. ReadInput replaces the record's outlets with lambdas that
// only collect request types and events, hands the text to the backend once, then checks what was
// collected through Require. Its result separates answers that were taken from refused ones, and
// both kinds pass the same checks first. Seed writes the byte layout that ReadInput takes apart,
// so the two must change together.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "socialanswers: %s\n", what);
    std::abort();
}

bool ReadInput(const uint8_t* data, size_t size)
{
    // An empty input has no type byte to read. A single byte is enough and tests an empty answer.
    if (size < 1)
        return false;
    // The remainder folds every byte value onto the four types: 6 gives 6 % 4 = 2, so
    // kSocialUserLookup + 2.
    const int32_t type = kSocialUserLookup + data[0] % 4;
    const std::string text = qx::fuzz::ToText(data + 1, size - 1);
    std::vector<int32_t> queued;
    std::vector<int32_t> events;
    bool wellFormed = true;
    const double now = 5000.0;
    SocialSettings settings;
    settings.tempFolder = "/nonexistent-social-folder/";
    // The clock stands still, so the renewal check below compares against exactly 5000 plus
    // kMinRenewalSeconds.
    settings.clock = [now] { return now; };
    settings.addState = [&queued](int32_t t, int32_t) { queued.push_back(t); };
    // The lambdas hold references to the locals above, which are declared before the record and so
    // outlive it. One malformed error keeps wellFormed false, whatever follows.
    settings.sendEvent = [&events, &wellFormed](int32_t event, int32_t, const SocialPayload* payload) {
        events.push_back(event);
        if (payload && payload->kind == SocialPayload::Kind::Error)
            wellFormed = wellFormed && payload->error.count("errorCode") == 1 && payload->error.size() == 5;
    };
    OfflineSocialToolkit toolkit;
    Social_Info social(toolkit, settings);
    social.initSocial("1");
    social.socialnetuid = "100200300";
    social.mUser.reset(new SocialUser());
    social.mUser->socialnetUserId = "100200300";
    // The friends seed carries this same 11 as its applicationUserId, so that answer names a
    // friend already in the list.
    social.friendsArray.push_back(SocialUser(SocialRow{{"uid", "11"}, {"is_app_user", "1"}}));
    SocialBackendSettings backendSettings;
    backendSettings.serverAddress = "https://social.example";
    SocialBackend backend(social, backendSettings);
    backend.SocialResponse_CallBack(type, text, 3);
    size_t tokens = 0;
    for (int32_t t : queued) {
        // This range test relies on the request types being consecutive, with kSocialUserLookup
        // lowest and kSocialToken highest.
        Require(t >= kSocialUserLookup && t <= kSocialToken, "a request of another type was queued");
        tokens += t == kSocialToken ? 1 : 0;
    }
    Require(tokens <= 1, "more than one token request from one answer");
    Require(!social.RenewalArmed() || social.RenewalAt() >= now + Social_Info::kMinRenewalSeconds,
            "a renewal armed sooner than a minute");
    static const std::set<int32_t> known = {MTX_EVENT_SOCIAL_REQUEST_ERROR, MTX_EVENT_SOCIAL_LOGIN_DONE,
                                            MTX_EVENT_SOCIAL_LOGIN_ERROR,   MTX_EVENT_SOCIAL_TOKEN_ERROR,
                                            MTX_EVENT_SOCIAL_FRIENDS_DONE,  MTX_EVENT_SOCIAL_FRIENDS_ERROR};
    for (int32_t event : events)
        Require(known.count(event) == 1, "an event the answers never send");
    Require(wellFormed, "an error dictionary without its five fields");
    SocialRequest request;
    // Asked after the answer, so that text it left behind would show in the address. When Describe
    // declines, there is no address to check.
    if (backend.Describe(kSocialToken, request))
        Require(request.url.find_first_of(" \r\n\"<>") == std::string::npos, "a token address with unsafe bytes");
    // Taken: the answer was read as XML.
    for (int32_t event : events) {
        if (event == MTX_EVENT_SOCIAL_REQUEST_ERROR)
            return false;
    }
    // An answer that sent no event at all also counts as taken.
    return true;
}

// The type must be one of the four from kSocialUserLookup upwards: the stored offset, 0 to 3,
// survives the reader's remainder unchanged.
std::vector<uint8_t> Seed(int32_t type, const std::string& text)
{
    std::vector<uint8_t> seed(1, static_cast<uint8_t>(type - kSocialUserLookup));
    seed.insert(seed.end(), text.begin(), text.end());
    return seed;
}

qx::fuzz::Seeds SocialAnswerSeeds()
{
    return {
        Seed(kSocialUserLookup, "<Resources><URI>/users/u81</URI></Resources>"),
        Seed(kSocialUserLookup, "<Resources><URI>/users</URI></Resources>"),
        Seed(kSocialUserLookup, "<Errors><error type=\"a\" code=\"401\" reason=\"r\" severity=\"s\"/></Errors>"),
        Seed(kSocialUserCreate, "<Created/>"),
        Seed(kSocialFriends, "<UserList><User><havrokUserId>h</havrokUserId><applicationUserId>11"
                             "</applicationUserId><tessarUserId>5</tessarUserId></User></UserList>"),
        Seed(kSocialToken, "<Token><sessionKey>k</sessionKey><expirationDate>0d1h05m00s</expirationDate></Token>"),
        Seed(kSocialToken, "<Token sessionKey=\"k\" expirationDate=\"zzzzzzzzzz\"/>"),
        Seed(kSocialToken, "<error code=\"401\"/>"),
    };
}

}  // namespace

QX_FUZZ_TARGET("socialanswers", ReadInput, SocialAnswerSeeds);
