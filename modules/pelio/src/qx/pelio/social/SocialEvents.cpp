/*
 * Builds error dictionaries that hold all five keys, with unused fields as empty strings, so that
 * a reader of the payload finds every field present; ConnectionError overrides only the type.
 */
#include "qx/pelio/social/SocialEvents.h"

namespace qx {
namespace pelio {
namespace socialnet {

ErrorDictionary ConnectionError()
{
    ErrorDictionary error = ErrorWithCode("-1003");
    error["errorType"] = "Socialnet Connection Error";
    return error;
}

ErrorDictionary ErrorWithCode(const std::string& code)
{
    ErrorDictionary error;
    error["errorType"] = "";
    error["errorField"] = "";
    error["errorCode"] = code;
    error["errorReason"] = "";
    error["errorSeverity"] = "";
    return error;
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
