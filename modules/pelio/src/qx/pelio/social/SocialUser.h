#pragma once
// A user of the social network as one row of a query answer gives it, and
// an achievement type of the maker's social backend.

#include <cstdint>
#include <map>
#include <string>

namespace qx {
namespace pelio {
namespace socialnet {

// One row of a query answer: column name to text ("" is missing).
typedef std::map<std::string, std::string> SocialRow;

// Social-network and backend user ids: 1 to 20 decimal digits.
bool IsSocialId(const std::string& id);

class SocialUser {
public:
    SocialUser() = default;
    // From a row: "first_name", "is_app_user", "last_name", "name",
    // "pic_square", "uid", "sex". A missing value counts as missing.
    explicit SocialUser(const SocialRow& row);

    std::string first_name;
    int is_app_user = 0;
    std::string last_name;
    std::string full_name;
    std::string pic_square;
    std::string socialnetUserId;
    std::string picture;  // the picture's bytes; "" while none is loaded
    std::string havrokUserId;
    int32_t score = 0;
    int rank = 0;
    std::string metaData;
    bool isActive = false;
    std::string challengeId;
    int32_t usrScore = 0;
    int gender = 2;  // "male" 0, "female" 1, else 2
    int orvoUserId = 0;
};

class SocialAchievement {
public:
    // From the child elements of an achievement-type element.
    explicit SocialAchievement(const std::map<std::string, std::string>& contents);

    std::string achievementTypeCode;
    std::string displayDescription;
    std::string achievementTypeURI;
    std::string achievementId;  // the URI without its first 18 characters
    int count = 0;
    bool userHasAchievement = false;
};

// A whole decimal integer that fits 32 bits; `fallback` otherwise.
int32_t SocialInteger(const std::string& text, int32_t fallback);

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
