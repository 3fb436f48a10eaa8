#pragma once
// The error code of a web query, which the owning screens turn into the
// text of an error dialog.

#include <cstdint>

namespace general {
namespace http {
namespace HTTPRequestError {

enum HTTPRequestError : int32_t {
    kNone = 0,
    // The HTTP request failed or was cancelled: a transport failure, a
    // status of 400 or more, a cancel during the transfer, or a request
    // past the limits (the three causes are not told apart).
    kRequestFailed = 1,
    kInvalidUser = 2,       // "AUTH_ERR_INVALID_USER"
    kInvalidPassword = 3,   // "AUTH_ERR_INVALID_PASSWORD"
    kNameExists = 4,        // "AUTH_ERR_EXISTS"
    kFieldTooShort = 5,     // "AUTH_ERR_FIELD_TOO_SHORT"
    kFieldTooLong = 6,      // "AUTH_ERR_FIELD_TOO_LONG"
    kFieldNotAllowed = 7,   // "AUTH_ERR_FIELD_NOT_ALLOWED"
    kUnreadableAnswer = 8,  // an account answer not readable, or an error without a name
    kNotJson = 9,           // a comparison answer that is not JSON
    kOtherServiceError = 10,
    kPersonaNotFound = 11,  // the friends screens' own checks
    kAlreadyFriends = 12,
    kFriendListFull = 13,  // "ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS"
};

}  // namespace HTTPRequestError
}  // namespace http
}  // namespace general
