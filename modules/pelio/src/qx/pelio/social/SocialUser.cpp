/*
 * Converts text rows and backend fields into user and achievement records. Missing columns become
 * empty strings and unusable numbers a fallback, so the constructors report no errors.
 */
#include "qx/pelio/social/SocialUser.h"

#include <cctype>
#include <cstdlib>


namespace qx {
namespace pelio {
namespace socialnet {

namespace {

std::string Field(const SocialRow& row, const char* name)
{
    const auto found = row.find(name);
    return found == row.end() ? std::string() : found->second;
}

}  // namespace

// Compares characters directly instead of using isdigit, so the locale has no say; signs and
// spaces are refused.
bool IsSocialId(const std::string& id)
{
    if (id.empty() || id.size() > 20)
        return false;
    for (char c : id) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int32_t SocialInteger(const std::string& text, int32_t fallback)
{
    // Eleven characters hold the longest valid value, "-2147483648", and keep strtoll far from
    // overflow. "2147483648" passes this test but fails the range check below and yields the
    // fallback.
    if (text.empty() || text.size() > 11)
        return fallback;
    size_t at = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits.
    if (at == text.size())
        return fallback;
    for (size_t i = at; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return fallback;
    }
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int32_t>(value);
}

SocialUser::SocialUser(const SocialRow& row)
    : first_name(Field(row, "first_name")),
      is_app_user(SocialInteger(Field(row, "is_app_user"), 0)),
      last_name(Field(row, "last_name")),
      full_name(Field(row, "name")),
      pic_square(Field(row, "pic_square")),
      socialnetUserId(Field(row, "uid"))
{
    const std::string sex = Field(row, "sex");
    // A missing column gives an empty string and so ends up as 2.
    gender = sex == "male" ? 0 : sex == "female" ? 1 : 2;
}

SocialAchievement::SocialAchievement(const std::map<std::string, std::string>& contents)
{
    auto field = [&contents](const char* name) {
        const auto found = contents.find(name);
        return found == contents.end() ? std::string() : found->second;
    };
    achievementTypeCode = field("achievementTypeCode");
    displayDescription = field("description");
    achievementTypeURI = field("achievementTypeURI");
    // A URI of 18 characters or fewer has nothing after the prefix, so the id stays empty.
    achievementId = achievementTypeURI.size() > 18 ? achievementTypeURI.substr(18) : std::string();
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
