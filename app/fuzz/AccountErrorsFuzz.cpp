// The account service's error names as the queries turn them into codes.
// Whatever the name: the code of its text is that of the first table name
// equal to it byte for byte, 10 for any other name and 8 for an empty one,
// and an error answer carrying the name (escaped) gives the same code.
//
// The input is one error name, as UTF-8.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "general/http/corvid/CorvidQuery.h"
#include "microedition/XMLDocument.h"
#include "support/OnlineAnswers.h"

namespace {

using general::http::corvid::CorvidQuery;
using midp::SafeReferenceCountedPointer;
using midp::XMLDocument;
namespace HTTPRequestError = general::http::HTTPRequestError;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "accounterrors: %s\n", what);
    std::abort();
}

// Written out again from the service's table, not taken from the query.
HTTPRequestError::HTTPRequestError Expected(const std::string& name)
{
    static const std::vector<std::pair<std::string, HTTPRequestError::HTTPRequestError>> table = {
        {"AUTH_ERR_INVALID_USER", HTTPRequestError::kInvalidUser},
        {"AUTH_ERR_INVALID_PASSWORD", HTTPRequestError::kInvalidPassword},
        {"AUTH_ERR_EXISTS", HTTPRequestError::kNameExists},
        {"AUTH_ERR_FIELD_TOO_SHORT", HTTPRequestError::kFieldTooShort},
        {"AUTH_ERR_FIELD_TOO_LONG", HTTPRequestError::kFieldTooLong},
        {"AUTH_ERR_FIELD_NOT_ALLOWED", HTTPRequestError::kFieldNotAllowed},
        {"ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS", HTTPRequestError::kFriendListFull},
    };
    if (name.empty())
        return HTTPRequestError::kUnreadableAnswer;
    for (const auto& row : table) {
        if (row.first == name)
            return row.second;
    }
    return HTTPRequestError::kOtherServiceError;
}

// Reads the error through the query's own path.
class ErrorProbe : public CorvidQuery {
public:
    void OnBuildHTTPRequestDescription() override {}
    void OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document) override { OnXMLError(document); }
};

std::string EscapeText(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        if (ch == '<')
            out += "&lt;";
        else if (ch == '&')
            out += "&amp;";
        else
            out += ch;
    }
    return out;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string name = qx::fuzz::ToText(data, size);
    const SafeReferenceCountedPointer<midp::String> text = midp::String::FromUTF8(name);
    const HTTPRequestError::HTTPRequestError code = CorvidQuery::GetErrorCodeFromName(text);
    // A cut-off sequence decodes to nothing: an empty name.
    Require(code == (text->Length() == 0 ? HTTPRequestError::kUnreadableAnswer : Expected(name)),
            "the code is not the table's");

    const std::string answer = support::OnlineAnswers::ErrorXml(EscapeText(name));
    const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(answer.data(), answer.size()));
    if (!document->IsValidXml())
        return true;  // bytes no XML text may hold
    const SafeReferenceCountedPointer<midp::String> read = CorvidQuery::GetErrorName(document);
    Require(static_cast<bool>(read), "the answer's name is not found");
    ErrorProbe probe;
    probe.OnReceivedXML(document);
    Require(probe.GetErrorCode() == CorvidQuery::GetErrorCodeFromName(read), "the answer's code is not its name's");
    return true;
}

qx::fuzz::Seeds AccountErrorSeeds()
{
    qx::fuzz::Seeds seeds;
    for (const char* name : {"AUTH_ERR_INVALID_USER", "AUTH_ERR_INVALID_PASSWORD", "auth_err_invalid_password",
                             "AUTH_ERR_FIELD_TOO_LONG", "ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS",
                             "MESSAGING_ERR_MATCH_NOT_FOUND", "AUTH_ERR_EXISTS ", "\xC3\xA9"})
        seeds.push_back(qx::fuzz::ToSeed(name));
    return seeds;  // the empty name is every seed's first truncation
}

}  // namespace

QX_FUZZ_TARGET("accounterrors", ReadInput, AccountErrorSeeds);
