/*
 * Runs the service library around one shared LibraryState, guarded by one lock. CheckMTXController
 * builds that state on first use. A request call takes an id and queues a numbered type;
 * PrepareAndQueueRequest turns the type into a URL, and HandleAnswer later routes the answer by
 * the same number, updates the user record and sends events to the registered handlers. Requests
 * that need a user id send type 3 first and leave their own type in iReturnState, from where
 * AnswerUserId queues it. MTX_CleanUp stores what is cached and deletes the state.
 */
#include "qx/pelio/MTXLibrary.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/qx/PlatformConfig.h"
#include "qx/NetworkReachability.h"
#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/pelio/MTXLibraryState.h"
#include "qx/pelio/PELIO.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MGPController.h"
#include "qx/pelio/mgp/MgpMachine.h"
#include "qx/pelio/social/SocialBackend.h"
#include "qx/pelio/social/Social_Info.h"

namespace qx {
namespace pelio {

namespace detail {

namespace {

// The request type of the conversion ping: no typed request of the
// service uses it.
constexpr int32_t kConversionState = 60;

// Created on first use and never deleted, so it can still be taken while the process shuts down.
// Functions holding it call others that take it again, so it has to stay re-entrant.
ThreadLock& TheLock()
{
    static ThreadLock* const lock = new ThreadLock;
    return *lock;
}

// Returns the pointer by reference, so CheckMTXController can set it and MTX_CleanUp can null it.
// Null means that the library is not running.
LibraryState*& TheState()
{
    static LibraryState* state = nullptr;
    return state;
}

// Null until MTX_Configure is called. MTX_CleanUp leaves it alone, so the next start uses the same
// settings again.
LibrarySettings*& TheSettings()
{
    static LibrarySettings* settings = nullptr;
    return settings;
}

// The handler list outlives a start-up: hosts register before the first
// request. Null until the first registration.
std::vector<MTX_EventHandler>*& TheHandlers()
{
    static std::vector<MTX_EventHandler>* handlers = nullptr;
    return handlers;
}

// Reads a whole decimal number from an answer's fields. A missing or empty field, trailing
// characters ("12x") and values outside 32 bits all give the fallback.
int32_t FieldInt(const Dictionary& fields, const char* key, int32_t fallback)
{
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.empty())
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(it->second.c_str(), &end, 10);
    // strtoll clamps an overflowing text to the ends of its 64-bit range, so the range test
    // catches that case as well.
    if (!end || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int32_t>(value);
}

// The value that stands for "not assigned" is refused too, so an answer cannot put it into the
// record as if it were a real id.
bool GoodHardwareId(int64_t id) { return id > 0 && id <= INT32_MAX && id != OrvoMTX_Controller::kUnassignedHWID; }
bool GoodUserId(int64_t id) { return id > 0 && id <= INT32_MAX; }
bool GoodCount(int64_t id) { return id >= 0 && id <= INT32_MAX; }

std::string Info(const LibraryState& state, const std::string& key)
{
    return state.settings.info ? state.settings.info(key) : std::string();
}

OrvoMTX_Controller& Controller(LibraryState& state) { return *state.mtxController; }

// Writes the user record unless it lives in memory only.
void SaveRecord(LibraryState& state)
{
    if (!state.settings.controller.recordFolder.empty())
        state.mtxController->GetUserInfo().Save(state.settings.controller.recordFolder);
}
OrvoMTX_UserInfo& User(LibraryState& state) { return state.mtxController->GetUserInfo(); }

// The handlers' signature takes a plain void pointer, so const is dropped here in one place.
void SendEvent(MTX_EventID id, int32_t requestId, const void* payload)
{
    MTX_Events_Send(id, requestId, const_cast<void*>(payload));
}

// The handlers are called before MTX_Events_Send returns, so the payload may be a local string.
void SendCode(MTX_EventID id, int32_t requestId, int64_t code)
{
    const std::string text = std::to_string(code);
    SendEvent(id, requestId, &text);
}

// The first two parameters of several requests, for example "hwId=7&apiVer=1.0.1". The version
// differs between services, so the caller names it.
std::string IdPrefix(const OrvoMTX_UserInfo& info, const char* version)
{
    return "hwId=" + std::to_string(info.m_iHWID) + "&apiVer=" + version;
}

// Entry points that need the user id ask for it first: false when they
// queued the user-id request in their place.
bool HaveUserId(LibraryState& state, int32_t type, int32_t requestId)
{
    OrvoMTX_Controller& controller = Controller(state);
    // Also true while a user-id request is already queued: the caller then queues its own request
    // in addition to it.
    if (User(state).m_iOrvoUID >= 1 || controller.isUIDReqInQ())
        return true;
    // The caller's type waits here and the user-id request travels under the caller's request id.
    // AnswerUserId later queues the type again with that same id, so the host sees one id
    // throughout.
    controller.iReturnState = type;
    controller.addState(3, requestId);
    return false;
}

// Receives the end of a shown message and passes it to the user record. It keeps no state of its
// own and looks the library up on each call, because an alert can end after the library has been
// cleaned up.
class LibraryMessageDelegate : public OrvoMTX_MessageDelegate {
public:
    void messageFinished(const OrvoMTX_Message& message, bool keep) override
    {
        LibraryState* state = State();
        if (!state || !state->mtxController)
            return;
        state->alertUp = false;
        // Only the id is filled in; the message's texts are not carried over.
        ServerMessage finished;
        finished.messageId = message.messageId;
        User(*state).messageFinished(finished, keep);
    }
};

// Never deleted, since messages hold a bare pointer to it and may outlive the library state.
LibraryMessageDelegate& TheMessageDelegate()
{
    static LibraryMessageDelegate* const delegate = new LibraryMessageDelegate;
    return *delegate;
}

// Builds a message to show from a stored one, with button texts for the language. With a link it
// has the two buttons from ButtonsFor; without one it gets the single no-link text and an empty
// second button.
OrvoMTX_Message MakeMessage(const ServerMessage& waiting, const std::string& languageCode)
{
    OrvoMTX_Message message;
    message.messageId = waiting.messageId;
    message.title = waiting.title;
    message.message = waiting.message;
    message.url = waiting.url;
    std::string withoutLink;
    OrvoMTX_Message::ButtonsFor(languageCode, withoutLink, message.but1, message.but2);
    if (message.url.empty()) {
        message.but1 = withoutLink;
        message.but2.clear();
    }
    message.delegate = &TheMessageDelegate();
    return message;
}

OrvoMTX_Message::Actions MessageActions(LibraryState& state)
{
    OrvoMTX_Message::Actions actions;
    // Taken once, when the actions are built. Events logged through them carry this time, however
    // long the alert stays open.
    const int64_t now = WallNow(state);
    actions.logEvent = [now](int32_t eventType, const std::string& idText) {
        MTX_LogOrvoServer(eventType, 18, idText, 0, std::string(), now);
    };
    actions.openURL = [](const std::string& link) { return MTX_OpenURL(link); };
    actions.haveUserRecord = state.mtxController != nullptr;
    return actions;
}

// Shows the oldest waiting message (showMessages).
void ShowOldestMessage(LibraryState& state)
{
    if (!state.settings.alerts) {
        QX_LOG(g_PELIOWarn) << "Service library: no alert presenter; the message waits\n";
        return;
    }
    const std::string language = User(state).m_LangCode;
    User(state).showMessages([&state, &language](const ServerMessage& waiting) {
        const OrvoMTX_Message message = MakeMessage(waiting, language);
        // Set before the alert is shown: if the presenter finishes within the call,
        // messageFinished clears the flag, and setting it afterwards would leave it on for an
        // alert that is gone.
        state.alertUp = true;
        message.show(*state.settings.alerts, MessageActions(state), [] {
            LibraryState* current = State();
            return current && current->bRequiredToShowAlert;
        });
    });
}

// Decides which event, if any, a failed request causes. Social types have their own event, and the
// conversion ping only writes a log line. The other listed types report a server error without a
// payload.
void NetworkHandler_ErrorCallBack(LibraryState& state, int32_t type, int32_t requestId)
{
    const int32_t returnState = Controller(state).iReturnState;
    if (type >= 32 && type <= 48) {
        SendEvent(MTX_EVENT_SOCIAL_REQUEST_ERROR, requestId, nullptr);
    } else if (type == 3 || type == 6) {
        // User-id and registration requests often run on the library's own account. They are
        // reported when a banner (28) or ticker (29) request waits behind them, or when a user-id
        // request has nothing waiting; a user-id request started by registration (return state 6)
        // stays silent.
        if (returnState == 28 || returnState == 29 || (type == 3 && returnState == 0))
            SendEvent(MTX_EVENT_SERVER_ERROR, requestId, nullptr);
    } else if (type == 8 || type == 28 || type == 29 || type == 30 || type == 52) {
        SendEvent(MTX_EVENT_SERVER_ERROR, requestId, nullptr);
    } else if (type == kConversionState) {
        PrintLog("Conversion Tracking: Failed");
    }
}

// Sends the conversion ping until one has been answered. HandleAnswer sets the stored flag on an
// answer without an error, so a ping that failed is tried again after the next registration that
// names a goal.
void StartConversionTracker(LibraryState& state, const std::string& goalId)
{
    const std::string key = OrvoMTX_ConversionTracking::DefaultsKey(Info(state, "CFBundleDisplayName"));
    if (state.defaults.GetBool(key))
        return;
    const std::string url =
        OrvoMTX_ConversionTracking::BuildURL(state.settings.conversionHost, goalId, state.settings.deviceId);
    if (url.empty())
        return;
    // The address is logged in its redacted form only.
    PrintLog("Conversion Tracking: URL: " + OrvoMTX_Network::RedactURL(url));
    OrvoMTX_Controller& controller = Controller(state);
    const int32_t id = controller.getNextRequestId();
    if (id < 0)
        return;
    // Built and queued here directly, because PrepareAndQueueRequest has no case for type 60 and
    // would drop it as unknown.
    QueuedRequest request;
    request.fields["url"] = url;
    request.fields["currState"] = std::to_string(kConversionState);
    request.fields["returnState"] = "0";
    request.fields["moduleId"] = "0";
    request.fields["moduleState"] = "0";
    request.fields["requestId"] = std::to_string(id);
    request.fields["requestType"] = "GET";
    request.headers["Content-Type"] = "application/json";
    controller.QueueRequest(request);
}

// The device registration's answer.
void AcceptRegistration(LibraryState& state, const JsonValue& body, int32_t requestId)
{
    OrvoMTX_Controller& controller = Controller(state);
    OrvoMTX_UserInfo& info = User(state);
    const RegistrationAnswer answer = ReadRegistrationAnswer(body);
    // Each field is taken over only if it was present and passed its check. A refused or absent
    // one leaves the value of the saved record in place.
    if (answer.hasHardwareId)
        info.m_iHWID = answer.hardwareId;
    if (answer.hasPageId)
        info.m_iMGPId = answer.pageId;
    if (answer.hasSellId)
        info.m_iAppSellId = answer.sellId;
    if (answer.hasProductId)
        info.m_iAppProdId = answer.productId;
    if (answer.hasBundleId)
        info.m_BundleId = answer.bundleId;
    if (answer.hasGameCode)
        info.m_HavrokGameCode = answer.gameCode;
    if (answer.hasSocialAppId)
        info.m_SocialnetAppId = answer.socialAppId;
    controller.removeHWIDReqInQ();
    PrintLog("HWID: " + std::to_string(info.m_iHWID) + " SellId: " + std::to_string(info.m_iAppSellId) +
             " ProductId: " + std::to_string(info.m_iAppProdId) + " MGPId: " + std::to_string(info.m_iMGPId));
    if (state.moreGames) {
        // Sent after the fields above are stored, so the page gets the new page id. The full set
        // of ids is passed on only while the page is showing.
        state.moreGames->MTXMGP_SendLogin(info.m_iMGPId);
        if (state.moreGames->bShowingMoreGames)
            state.moreGames->MTXMGP_UpdateIds(info.m_iHWID, info.m_iAppProdId, info.m_iAppSellId, info.m_AppVersion,
                                              info.m_iMGPId);
    }
    // Registration continues with the user-id request unless an id is known or already asked for.
    // Return state 6 tells AnswerUserId that no host call waits for it, so success sends no event
    // and queues nothing.
    if (info.m_iOrvoUID <= 0 && !controller.isUIDReqInQ()) {
        controller.iReturnState = 6;
        controller.addState(3, requestId);
    }
    if (!answer.conversionGoalId.empty())
        StartConversionTracker(state, answer.conversionGoalId);
    // Saved last, once all accepted fields are in the record.
    SaveRecord(state);
}

// Finishes a user-id request according to what waited for it. For example, MTX_GetBanner without a
// user id takes request id 5, leaves 28 in iReturnState and sends type 3; success here queues type
// 28 under id 5. With nothing waiting, the id itself goes to the handlers as text.
void AnswerUserId(LibraryState& state, const JsonValue& body, int64_t resultCode, int32_t requestId)
{
    OrvoMTX_Controller& controller = Controller(state);
    OrvoMTX_UserInfo& info = User(state);
    const int32_t returnState = controller.iReturnState;
    if (resultCode >= 0) {
        const RegistrationAnswer answer = ReadRegistrationAnswer(body);
        // An id that is already known is never replaced; only 0 and -1 count as missing.
        if ((info.m_iOrvoUID == -1 || info.m_iOrvoUID == 0) && answer.hasUserId) {
            info.m_iOrvoUID = answer.userId;
            SaveRecord(state);
        }
        if (returnState == 0) {
            const std::string uid = std::to_string(info.m_iOrvoUID);
            SendEvent(MTX_EVENT_UID_DONE, requestId, &uid);
        } else if (returnState != 6) {
            // Cleared before the waiting request is queued, so that request carries return state 0
            // and a later user-id answer does not queue it again.
            controller.iReturnState = 0;
            controller.addState(returnState, requestId);
        }
        return;
    }
    // The failure goes out as the error of the request that waited, since the host asked for a
    // banner or tickers and not for a user id.
    if (returnState == 28) {
        SendCode(MTX_EVENT_BANNER_ERROR, requestId, resultCode);
    } else if (returnState == 29) {
        SendCode(MTX_EVENT_TICKERS_ERROR, requestId, resultCode);
    } else if (returnState == 0) {
        // Codes from -9999 to -1 are reported as a server error with the code as payload. Anything
        // lower, such as -10000, becomes a user-id error whose payload is the user id on record.
        if (resultCode >= -9999 && resultCode <= -1) {
            SendCode(MTX_EVENT_SERVER_ERROR, requestId, resultCode);
        } else {
            const std::string uid = std::to_string(info.m_iOrvoUID);
            SendEvent(MTX_EVENT_UID_ERROR, requestId, &uid);
        }
    }
}

// Handles a JSON answer that arrived without a network error. It first makes sure that the answer
// can be used at all, then updates the record by request type and sends the matching event. A code
// of 0 or more means accepted. Records that cannot be read take the same path as a failed request,
// so the host is not told of a success without data.
void NetworkHandler_CallBack(LibraryState& state, int32_t type, const JsonValue* body, int32_t requestId)
{
    // An answer we cannot read is no acceptance: it takes the failure's
    // path, as a request that never arrived.
    if (!body) {
        QX_LOG(g_PELIOWarn) << "Service library: the answer to request type " << type
                            << " is not a JSON object; taken as failed\n";
        NetworkHandler_ErrorCallBack(state, type, requestId);
        return;
    }
    // The fallback lies outside the 32-bit range, so a missing or non-numeric code fails the same
    // test as one that is too large.
    const int64_t resultCode = body->GetInteger("resultCode", INT64_MIN);
    if (resultCode < INT32_MIN || resultCode > INT32_MAX) {
        QX_LOG(g_PELIOWarn) << "Service library: the answer to request type " << type
                            << " has no numeric resultCode; taken as failed\n";
        NetworkHandler_ErrorCallBack(state, type, requestId);
        return;
    }
    PrintLog("Result Code: " + std::to_string(resultCode));
    OrvoMTX_Controller& controller = Controller(state);
    OrvoMTX_UserInfo& info = User(state);
    const bool accepted = resultCode >= 0;
    // Accepted answers whose records cannot be read fail as a whole.
    if (accepted && type == 3 && !GoodUserId(body->GetInteger("uid", INT64_MIN)) &&
        (info.m_iOrvoUID == -1 || info.m_iOrvoUID == 0)) {
        // Applies only while the record has no user id of its own; with one on record, an unusable
        // id in the answer is ignored and the accepted answer goes on.
        QX_LOG(g_PELIOWarn) << "Service library: the user id answered is not one (1 to 2147483647); taken as failed\n";
        NetworkHandler_ErrorCallBack(state, type, requestId);
        return;
    }
    switch (type) {
    case 8:
        if (accepted) {
            info.m_bAppLoggingDisabled = body->GetInteger("appDisabled", 0) != 0;
            const JsonValue* disabled = body->Find("eventsDisabled");
            if (disabled && disabled->IsArray() && !disabled->GetItems().empty()) {
                // The new list replaces the old one. An accepted answer without a list, or with an
                // empty one, clears it in the other branch, so all types are enabled again.
                info.m_DisabledEvents.clear();
                for (const JsonValue& item : disabled->GetItems()) {
                    // At most 1000 entries are kept, and entries that are not numbers are skipped.
                    if (item.GetKind() == JsonValue::Kind::Number && info.m_DisabledEvents.size() < 1000) {
                        const double number = item.GetNumber();
                        // Checked before the cast, because converting a double outside the
                        // integer's range is undefined. A fraction is cut off, so 10004.7 disables
                        // 10004.
                        if (number >= INT32_MIN && number <= INT32_MAX)
                            info.m_DisabledEvents.push_back(std::to_string(static_cast<int32_t>(number)));
                    }
                }
            } else {
                info.m_DisabledEvents.clear();
            }
            // Runs after the record has its new filters, since AllowEvent reads them from there.
            // With the whole app disabled it refuses each type.
            controller.GetStore().RemoveDisabledEvents([](int32_t eventType) { return AllowEvent(eventType); });
        }
        break;
    case 6:
        if (accepted)
            AcceptRegistration(state, *body, requestId);
        break;
    case 3:
        AnswerUserId(state, *body, resultCode, requestId);
        break;
    case 9:
        if (accepted) {
            SendEvent(MTX_EVENT_DEVICE_TOKEN_DONE, requestId, nullptr);
        } else {
            // A refused token is not kept in the user record.
            info.m_DeviceToken.clear();
            SendCode(MTX_EVENT_DEVICE_TOKEN_ERROR, requestId, resultCode);
        }
        break;
    case 28:
        if (accepted) {
            OrvoMTX_Banner banner;
            // Read into a local banner, so a bad answer leaves the cached one as it was.
            if (!OrvoMTX_Banner::FromAnswer(*body, banner)) {
                NetworkHandler_ErrorCallBack(state, type, requestId);
                break;
            }
            state.m_MainBanner = banner;
            state.haveBanner = true;
            state.bannerTime = Now(state);
            // The handlers get a copy, which stays valid even if one of them cleans the library up
            // or causes the cached banner to change during the call.
            const OrvoMTX_Banner sent = state.m_MainBanner;
            SendEvent(MTX_EVENT_BANNER_DONE, requestId, &sent);
        } else {
            // The cached banner no longer matches a request with a real language code, so the next
            // one goes to the server.
            state.bannerLangCode.clear();
            SendCode(MTX_EVENT_BANNER_ERROR, requestId, resultCode);
        }
        break;
    case 29:
        if (accepted) {
            std::vector<OrvoMTX_Ticker> tickers;
            // The limit is the count stored when the tickers were requested, not one from the
            // answer.
            if (!OrvoMTX_Ticker::ListFromAnswer(*body, state.m_iMaxTickers, tickers)) {
                NetworkHandler_ErrorCallBack(state, type, requestId);
                break;
            }
            state.m_TickersList = tickers;
            state.haveTickers = true;
            state.tickersTime = Now(state);
            SendEvent(MTX_EVENT_TICKERS_DONE, requestId, &tickers);
        } else {
            state.tickersLangCode.clear();
            SendCode(MTX_EVENT_TICKERS_ERROR, requestId, resultCode);
        }
        break;
    case 30:
        if (accepted) {
            bool haveMessage = false;
            OrvoMTX_Message message;
            // An accepted answer without a messageId means that there is no message; the event
            // then goes out with a null payload.
            if (body->Find("messageId")) {
                if (!OrvoMTX_Message::FromAnswer(*body, info.m_LangCode, message)) {
                    NetworkHandler_ErrorCallBack(state, type, requestId);
                    break;
                }
                haveMessage = true;
                ServerMessage waiting;
                waiting.messageId = message.messageId;
                waiting.title = message.title;
                waiting.message = message.message;
                waiting.url = message.url;
                // Stored before anything is shown, because ShowOldestMessage takes its message
                // from the record. An older waiting message is therefore shown ahead of this one.
                info.addMessage(waiting);
            }
            // When the library shows the message itself, no MTX_EVENT_MESSAGE_DONE is sent; the
            // host gets one or the other.
            if (state.mIAMToShow)
                ShowOldestMessage(state);
            else
                SendEvent(MTX_EVENT_MESSAGE_DONE, requestId, haveMessage ? &message : nullptr);
        } else {
            SendCode(MTX_EVENT_MESSAGE_ERROR, requestId, resultCode);
        }
        break;
    default:
        break;
    }
    PrintLog("End of CallBack");
}

// What the social backend's requests carry of the user record, as it is
// now (the ids arrive after start-up).
socialnet::SocialBackendSettings BackendSettings(const LibraryState& state)
{
    const OrvoMTX_UserInfo& info = state.mtxController->GetUserInfo();
    socialnet::SocialBackendSettings settings;
    settings.serverAddress = state.addresses.social;
    settings.gameCode = info.m_HavrokGameCode;
    settings.sellId = info.m_iAppSellId;
    settings.installId = state.settings.deviceId;
    settings.userId = info.m_iOrvoUID;
    return settings;
}

// A backend answer (types 32 to 48): its XML, or its failure, goes to the
// social record.
void HandleSocialAnswer(LibraryState& state, int32_t type, const Dictionary& answer, int32_t requestId)
{
    if (!state.socialBackend) {
        QX_LOG(g_PELIOWarn) << "Service library: no social record; answer of type " << type << " ignored\n";
        return;
    }
    // Refreshed for each answer, so the backend works with ids that registration delivered in the
    // meantime.
    state.socialBackend->SetSettings(BackendSettings(state));
    if (answer.count("error")) {
        state.socialBackend->NetworkFailed(type, requestId);
        return;
    }
    const auto response = answer.find("response");
    // An answer without a response text is passed on as an empty string, and the social record has
    // to judge it.
    state.socialBackend->SocialResponse_CallBack(type, response == answer.end() ? std::string() : response->second,
                                                 requestId);
}

// The entry point for the controller's answers. Social types are taken out first because their
// answers are XML and the parsed JSON body means nothing for them; then come network errors, the
// conversion ping and finally the JSON answers.
void HandleAnswer(OrvoMTX_Controller& controller, const Dictionary& answer, const JsonValue* body)
{
    LibraryState* state = State();
    // An answer is dropped when the library has been cleaned up or now runs with another
    // controller.
    if (!state || state->mtxController.get() != &controller)
        return;
    const int32_t type = FieldInt(answer, "state", 0);
    const int32_t requestId = FieldInt(answer, "requestId", 0);
    PrintLog("REQUEST ID: " + std::to_string(requestId));
    if (type >= 32 && type <= 48) {
        HandleSocialAnswer(*state, type, answer, requestId);
        return;
    }
    if (answer.count("error")) {
        NetworkHandler_ErrorCallBack(*state, type, requestId);
        return;
    }
    if (type == kConversionState) {
        // The answer's content is not read.
        PrintLog("Conversion Tracking: Done");
        // Set on the answer and not when sending, so a ping that never arrived is repeated.
        state->defaults.SetBool(OrvoMTX_ConversionTracking::DefaultsKey(Info(*state, "CFBundleDisplayName")), true);
        return;
    }
    NetworkHandler_CallBack(*state, type, body, requestId);
}

// Turns a queued request type into a full HTTP request. The values are read from the record when
// this runs, not when the host called, so a request that waited for the user id is built with the
// new one.
void PrepareAndQueueRequest(OrvoMTX_Controller& controller, int32_t state, int32_t requestId)
{
    LibraryState* library = State();
    if (!library || library->mtxController.get() != &controller)
        return;
    LibraryState& s = *library;
    OrvoMTX_UserInfo& info = controller.GetUserInfo();
    // Read from the bundle once; after that the record's own value is used.
    if (info.m_AppVersion.empty())
        info.m_AppVersion = Info(s, "CFBundleVersion");
    std::string excluded;
    // Joins the ids with commas, such as "3,17". The comma is encoded with the rest in the message
    // request, where it reads "3%2C17".
    for (const int32_t id : info.m_ExcludedMessageIds)
        excluded += (excluded.empty() ? "" : ",") + std::to_string(id);
    const std::string uid = std::to_string(info.m_iOrvoUID);
    const std::string sell = std::to_string(info.m_iAppSellId);
    const std::string language = EncodeQueryValue(info.m_LangCode);
    std::string url;
    std::string method = "GET";
    socialnet::SocialRequest social;
    switch (state) {
    case 3:
        url = s.addresses.server + "/user/api/iphone/getUid?" + IdPrefix(info, "1.0.0") +
              "&udid=" + EncodeQueryValue(s.settings.deviceId);
        break;
    case 6:
        // Sent without a hardware id, as this is the request whose answer delivers it.
        url = s.addresses.server + "/director/api/iphone/getIdByBundle?apiVer=1.1.3&deviceString=" +
              EncodeQueryValue(s.settings.machine) + "&bundleId=" + EncodeQueryValue(Info(s, "CFBundleIdentifier")) +
              "&sdkVer=" + kMTXLibraryVersion + "&sdkCfg=" + kMTXLibraryConfig;
        break;
    case 8:
        url = s.addresses.tracking + "/tracking/api/core/getSellIdStatus?" + IdPrefix(info, "1.0.0") + "&sellId=" + sell;
        break;
    case 9:
        url = s.addresses.server + "/m2u/api/iphone/storePushToken?" + IdPrefix(info, "1.0.1") + "&uid=" + uid +
              "&token=" + EncodeQueryValue(info.m_DeviceToken) + "&language=" + language + "&sellId=" + sell;
        break;
    case 28:
        url = s.addresses.server + "/m2u/api/core/getBanner?" + IdPrefix(info, "1.0.1") + "&uid=" + uid +
              "&sellId=" + sell + "&language=" + language + "&type=" + std::to_string(s.m_iBannerType);
        break;
    case 29:
        url = s.addresses.server + "/m2u/api/core/getTickers?" + IdPrefix(info, "1.0.1") + "&uid=" + uid +
              "&sellId=" + sell + "&language=" + language + "&type=" + std::to_string(s.m_iTickerType) +
              "&maxTickers=" + std::to_string(s.m_iMaxTickers);
        break;
    case 30:
        url = s.addresses.server + "/m2u/api/core/getMessage?" + IdPrefix(info, "1.0.1") + "&uid=" + uid +
              "&sellId=" + sell + "&language=" + language + "&type=" + std::to_string(s.m_iMessageType) +
              "&excludeIds=" + EncodeQueryValue(excluded);
        break;
    case 52:
        url = s.addresses.server + "/m2u/api/core/clearFeeds?hwId=" + std::to_string(info.m_iHWID) +
              "&apiVer=1.0.1&productId=" + std::to_string(info.m_iAppProdId) + "&sellId=" + sell + "&owner=" + uid;
        // A POST whose parameters are all in the URL: the social request is left empty for this
        // type, so the body is empty too.
        method = "POST";
        break;
    case socialnet::kSocialUserLookup:
    case socialnet::kSocialUserCreate:
    case socialnet::kSocialFriends:
    case socialnet::kSocialToken:
        if (!s.socialBackend) {
            PrintLog("State Not Found: " + std::to_string(state));
            return;
        }
        // The backend must know the current ids before Describe builds the request from them.
        s.socialBackend->SetSettings(BackendSettings(s));
        if (!s.socialBackend->Describe(state, social)) {
            // Nothing goes out: the social record hears of it as of a
            // request that failed, so that no sign-in waits for it. An id
            // taken for it alone is free again (an answer's goes with it).
            if (!controller.bResponseInPending)
                controller.ReleaseRequestId(requestId);
            s.socialBackend->NetworkFailed(state, requestId);
            return;
        }
        url = social.url;
        method = social.method;
        break;
    default:
        PrintLog("State Not Found: " + std::to_string(state));
        return;
    }
    QueuedRequest request;
    // Copied first, so the sell id and content type set below win over a social header of the same
    // name.
    for (const auto& header : social.headers)
        request.headers[header.first] = header.second;
    if (method == "POST")
        request.postData = social.body;
    // Left out until registration has delivered a sell id.
    if (info.m_iAppSellId > 0)
        request.headers["ORVO-SELL-ID"] = sell;
    request.headers["Content-Type"] = "application/json";
    request.fields["url"] = url;
    request.fields["currState"] = std::to_string(state);
    request.fields["returnState"] = std::to_string(controller.iReturnState);
    request.fields["moduleId"] = "0";
    request.fields["moduleState"] = "0";
    // The id travels with the request, so that HandleAnswer can report the result under the number
    // the host was given.
    request.fields["requestId"] = std::to_string(requestId);
    request.fields["requestType"] = method;
    controller.QueueRequest(request);
}

// Picks the set of server addresses. Addresses given explicitly win over the bundle's
// ServerEnvironment. A missing environment means the live servers with a warning, and an unknown
// name means them without one.
ServerSet ChooseServers(const LibraryState& state)
{
    const LibrarySettings& settings = state.settings;
    if (settings.addressesGiven)
        return settings.given;
    const std::string environment = Info(state, "ServerEnvironment");
    if (environment.empty()) {
        QX_LOG(g_PELIOWarn) << "WARNING: ServerEnvironment is not specified in the info.plist file. SDK is "
                               "connecting to live server.\n";
        return settings.live;
    }
    if (environment == "test")
        return settings.test;
    if (environment == "dev")
        return settings.dev;
    if (environment == "int")
        return settings.integration;
    if (environment == "stage")
        return settings.stage;
    return settings.live;
}

// The device model as the social backend's client text names it: lower
// case, blanks as "_".
std::string PlatformText(const std::string& machine)
{
    std::string text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain chars above 127 can have. "Model 5 A" becomes "model_5_a".
    for (const char c : machine)
        text += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The social record (CheckSocialInfo): its events go to the handlers, its
// backend requests to the controller's queue.
void StartSocial(LibraryState& state)
{
    // The callbacks keep this bare pointer, which is valid because the social record they belong
    // to is owned by the same state.
    LibraryState* self = &state;
    socialnet::SocialSettings social;
    social.tempFolder = state.settings.defaultsFolder.empty() ? std::string() : state.settings.defaultsFolder + "/";
    social.clock = [self] { return Now(*self); };
    social.sendEvent = [](int32_t event, int32_t requestId, const socialnet::SocialPayload* payload) {
        SendEvent(static_cast<MTX_EventID>(event), requestId, payload);
    };
    social.addState = [self](int32_t type, int32_t requestId) {
        OrvoMTX_Controller& controller = *self->mtxController;
        // A follow-up of a backend answer keeps the answer's id, reserved
        // while it is handled; a request the record starts itself (a
        // sign-in, a renewal) takes an id of its own.
        int32_t id = requestId;
        if (!controller.bResponseInPending) {
            id = controller.getNextRequestId();
            if (id < 0) {
                QX_LOG(g_PELIOWarn) << "Service library: no request id free; social request " << type
                                    << " not made\n";
                return;
            }
        }
        controller.addState(type, id);
    };
    social.clearResponsePending = [self] { self->mtxController->bResponseInPending = false; };
    social.platform = PlatformText(state.settings.machine);
    social.gameVersion = Info(state, "CFBundleVersion");
    // The offline toolkit is part of the state, so the reference lives as long as the record that
    // uses it.
    socialnet::ISocialToolkit& toolkit =
        state.settings.socialToolkit ? *state.settings.socialToolkit : state.offlineToolkit;
    // The record comes first, since the backend is built with a reference to it.
    state.mSocialInfo.reset(new socialnet::Social_Info(toolkit, social));
    state.socialBackend.reset(new socialnet::SocialBackend(*state.mSocialInfo, BackendSettings(state)));
    const OrvoMTX_UserInfo& info = User(state);
    if (!info.m_HavrokGameCode.empty() && !info.m_SocialnetAppId.empty())
        state.mSocialInfo->initSocial(info.m_SocialnetAppId);
}

// The more-games module, when the build has one; it reads its cached page.
void StartMoreGames(LibraryState& state)
{
    if (!state.settings.moreGames)
        return;
    // A copy is completed here: hooks that the host left empty get the library's own functions,
    // those it set are kept, and the settings themselves do not change.
    MgpSettings settings = *state.settings.moreGames;
    if (!settings.logEvent) {
        settings.logEvent = [](int32_t event, int32_t key1, const std::string& value1, int32_t key2,
                               const std::string& value2) { MTX_LogOrvoServer(event, key1, value1, key2, value2, -1); };
    }
    if (!settings.postEvents)
        settings.postEvents = [] { MTX_PostEventsData(); };
    if (!settings.networkType)
        settings.networkType = [] { return MTX_GetNetworkConnectionType(); };
    if (!settings.clock) {
        LibraryState* self = &state;
        settings.clock = [self] { return Now(*self); };
    }
    state.moreGames.reset(new MGPModule(settings));
    state.moreGames->MTXMGP_StartUp();
}

// Builds the parts in the order in which they depend on each other: the server addresses, then the
// controller that uses them, then the social and more-games modules that read the controller's
// user record. The registration request goes last, when the parts that its answer may touch exist.
void StartUp(LibraryState& state)
{
    state.addresses = ChooseServers(state);
    const std::string debug = Info(state, "DebugEnabled");
    if (debug == "1" || debug == "true" || debug == "YES") {
        state.m_bDebugEnabled = true;
        QX_LOG(g_PELIOWarn) << "WARNING: Debug is enabled.\n";
    }
    const std::string cacheTime = Info(state, "CacheTime");
    if (!cacheTime.empty()) {
        char* end = nullptr;
        const long value = std::strtol(cacheTime.c_str(), &end, 10);
        // Only a whole number from 0 up to the 32-bit limit is taken. With "60s" the parse stops
        // at the "s", so the text is refused and the default stays.
        if (end && *end == '\0' && value >= 0 && value <= INT32_MAX)
            state.mCacheTime = static_cast<int32_t>(value);
        else
            QX_LOG(g_PELIOWarn) << "Service library: CacheTime \"" << cacheTime.substr(0, 32) << "\" refused\n";
    }
    ControllerSettings controller = state.settings.controller;
    LibraryState* self = &state;
    controller.sendEvent = [](int32_t id, int32_t requestId, const std::string* payload) {
        SendTextEvent(static_cast<MTX_EventID>(id), requestId, payload);
    };
    controller.prepareAndQueueRequest = &PrepareAndQueueRequest;
    controller.handleAnswer = &HandleAnswer;
    // Cancelling the token request must be reported as a failed renewal, otherwise the social
    // record would go on waiting for it.
    controller.onCancelled = [self](OrvoMTX_Controller&, int32_t type, int32_t) {
        // A token request cut off is no renewal still running.
        if (type == socialnet::kSocialToken && self->mSocialInfo)
            self->mSocialInfo->TokenAnswered(false);
    };
    controller.trackingAddress = state.addresses.tracking;
    // The controller works under the library's own lock, so its callbacks and the public calls
    // exclude each other.
    controller.libraryLock = &TheLock();
    controller.onTick = [self](OrvoMTX_Controller& target) { StoreHandedOver(*self, target); };
    controller.fillUploadBody = [](JsonValue& body) { FillUploadBody(body); };
    // Stored in the state before Start, so a callback made during the start finds the controller
    // through State().
    state.mtxController.reset(new OrvoMTX_Controller(controller));
    state.mtxController->Start();
    // Events a run before this one left in the saved cache go to the store
    // with the first tick; this run's cache starts empty.
    if (!state.mtxController->GetUserInfo().m_TrackingData.empty())
        HandOverCache(state, state.mtxController->GetUserInfo());
    state.defaults = LibraryDefaults(state.settings.defaultsFolder);
    PrintLog(std::string("Library Version: ") + kMTXLibraryVersion);
    PrintLog("Hardware: " + state.settings.machine + " Device: " + state.settings.deviceName +
             " System: " + state.settings.systemName + " " + state.settings.systemVersion);
    StartSocial(state);
    StartMoreGames(state);
    OrvoMTX_Controller& c = *state.mtxController;
    // Each start asks for registration, even with ids in the saved record, so changed ids are
    // picked up.
    if (!c.isHWIDReqInQ()) {
        const int32_t id = c.getNextRequestId();
        if (id >= 0)
            c.addState(6, id);
    }
}

}  // namespace

LibraryState* State() { return TheState(); }

// Returns the running library and starts it if needed; callers hold the lock. The call that builds
// the state returns before the timer check, so starting the timer is left to a later call.
LibraryState& CheckMTXController()
{
    LibraryState*& state = TheState();
    if (!state) {
        // The global pointer is set before StartUp runs. Code reached from there that calls back
        // into the library then finds this state and does not build a second one.
        state = new LibraryState;
        state->settings = TheSettings() ? *TheSettings() : LibrarySettings::FromPlatform();
        StartUp(*state);
        return *state;
    }
    // Starts the host's timer again when the controller is not being ticked. It is skipped while
    // mIAMToShow is set, which is how MTX_StopTimer keeps the timer from coming straight back.
    if (!state->mtxController->bProcessStarted && !state->mIAMToShow && state->settings.startTimer) {
        PrintLog("Attempting to start server");
        state->settings.startTimer();
    }
    return *state;
}

void SendTextEvent(MTX_EventID id, int32_t requestId, const std::string* text) { SendEvent(id, requestId, text); }

// The controller's clock, used for the age of cached answers. Wall time is separate, in WallNow,
// and goes into the records. Without a controller this is 0.
double Now(const LibraryState& state) { return state.mtxController ? state.mtxController->Now() : 0.0; }

int64_t WallNow(const LibraryState& state)
{
    return state.settings.wallClock ? state.settings.wallClock() : static_cast<int64_t>(std::time(nullptr));
}

void PrintLog(const std::string& text)
{
    const LibraryState* state = TheState();
    if ((state && state->m_bDebugEnabled) || g_PELIOTrace.IsEnabled())
        QX_LOG(g_PELIOTrace) << text << "\n";
}

}  // namespace detail

using detail::CheckMTXController;
using detail::LibraryState;

// Settings ---------------------------------------------------------------------

LibrarySettings LibrarySettings::FromPlatform()
{
    LibrarySettings settings;
    settings.controller = ControllerSettings::FromPlatform();
    settings.info = [](const std::string& key) { return StringToStdString(Platform::GetPlatform().GetBundleInfo(key)); };
    settings.test.server = "https://127.0.0.1";
    settings.test.tracking = "https://127.0.0.1";
    settings.test.content = "https://127.0.0.1";
    settings.test.social = "https://127.0.0.1";
    settings.reachable = [] {
        // An explicit online or offline setting decides at once; only the automatic one looks at
        // the machine's network links.
        switch (NetworkReachability::GetSetting()) {
        case NetworkReachability::kOnline:
            return true;
        case NetworkReachability::kOffline:
            return false;
        case NetworkReachability::kAuto:
            break;
        }
        return NetworkReachability::HasUsableLink(NetworkReachability::GetLinks());
    };
    Platform& platform = Platform::GetPlatform();
    const PlatformConfig machine = PlatformConfig::InUse();
    settings.machine = machine.machine;
    settings.systemVersion = machine.systemVersion;
    settings.deviceId = StringToStdString(platform.GetDeviceID());
    settings.deviceType = std::to_string(platform.GetDeviceType());
    // Reports success as soon as the link has been passed on.
    settings.openExternal = [](const std::string& link) {
        PELIO::OpenURL(StringFromStdString(link));
        return true;
    };
    settings.defaultsFolder = settings.controller.recordFolder;
    settings.alerts = &HeadlessAlertPresenter();
    // The page keeps its copy beside the user record.
    settings.moreGames = MakeMgpSettings(MgpMachine::FromPlatform(settings.controller.recordFolder));
    return settings;
}

bool MTX_Configure(const LibrarySettings& settings)
{
    ThreadLockGuard guard(detail::TheLock());
    if (detail::TheState()) {
        QX_LOG(g_PELIOWarn) << "Service library: running; the new settings wait for the next start\n";
        return false;
    }
    // The old settings can go because no library is running, and a running one works on its own
    // copy anyway.
    delete detail::TheSettings();
    detail::TheSettings() = new LibrarySettings(settings);
    return true;
}

ThreadLock& MTX_GetLibraryLock() { return detail::TheLock(); }

// Answers without starting the library. It asks the running library's settings first, then the
// configured ones, and only with neither builds the platform's settings just to look.
bool MTX_HasMoreGamesPage()
{
    ThreadLockGuard guard(detail::TheLock());
    const LibraryState* state = detail::TheState();
    if (const LibrarySettings* settings = state ? &state->settings : detail::TheSettings())
        return settings->moreGames || settings->enterMoreGames;
    const LibrarySettings machine = LibrarySettings::FromPlatform();
    return machine.moreGames || machine.enterMoreGames;
}

bool MTX_IsRunning()
{
    ThreadLockGuard guard(detail::TheLock());
    return detail::TheState() != nullptr;
}

// Does nothing when the library is not running, so a tick cannot start it again after clean-up.
void MTX_RunTick()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState* state = detail::TheState();
    if (state)
        state->mtxController->Run();
}

void MTX_UpdateModules()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState* state = detail::TheState();
    if (!state)
        return;
    if (state->mSocialInfo)
        state->mSocialInfo->Update();
    if (state->moreGames && state->pageUploadEvent != 0) {
        const int32_t event = state->pageUploadEvent;
        // Cleared before the page is told, so an upload result that arrives during the call is
        // kept for the next step.
        state->pageUploadEvent = 0;
        state->moreGames->MGPMTXEventHandler(event);
    }
    // A handler may clean the library up from inside the page's calls.
    if (detail::TheState() == state && state->moreGames)
        state->moreGames->Update();
}

// The library keeps ownership: the pointer is null when it is not running and invalid after
// MTX_CleanUp.
MGPModule* MTX_GetMoreGames()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState* state = detail::TheState();
    return state ? state->moreGames.get() : nullptr;
}

socialnet::Social_Info* MTX_GetSocialInfo()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState* state = detail::TheState();
    return state ? state->mSocialInfo.get() : nullptr;
}

OrvoMTX_Controller* MTX_GetController()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState* state = detail::TheState();
    return state ? state->mtxController.get() : nullptr;
}

// Handlers -----------------------------------------------------------------------

int MTX_RegisterHandler(MTX_EventHandler handler)
{
    ThreadLockGuard guard(detail::TheLock());
    std::vector<MTX_EventHandler>*& handlers = detail::TheHandlers();
    if (!handlers)
        handlers = new std::vector<MTX_EventHandler>;
    // A null handler is refused in the same way as one already in the list, so each handler is
    // called once per event.
    if (!handler || std::find(handlers->begin(), handlers->end(), handler) != handlers->end()) {
        QX_LOG(g_PELIOWarn) << "Warning!!!!!! Call back event handler is already registered.\n";
        return 0;
    }
    handlers->push_back(handler);
    return 1;
}

int MTX_UnregisterHandler(MTX_EventHandler handler)
{
    ThreadLockGuard guard(detail::TheLock());
    std::vector<MTX_EventHandler>* handlers = detail::TheHandlers();
    const auto found = handlers ? std::find(handlers->begin(), handlers->end(), handler)
                                : std::vector<MTX_EventHandler>::iterator();
    // The list is tested first, so the empty iterator used when there is no list is never
    // compared.
    if (!handlers || !handler || found == handlers->end()) {
        QX_LOG(g_PELIOWarn) << "Warning!!!!!! Call back event handler not registered.\n";
        return 0;
    }
    handlers->erase(found);
    return 1;
}

// Calls the handlers one after the other on the calling thread with the lock held. A slow handler
// therefore holds up other threads that use the library, and one that waits for such a thread
// would block both.
void MTX_Events_Send(MTX_EventID id, int32_t requestId, void* payload)
{
    ThreadLockGuard guard(detail::TheLock());
    const std::vector<MTX_EventHandler>* handlers = detail::TheHandlers();
    if (!handlers) {
        QX_LOG(g_PELIOWarn) << "Warning!!!!!! Please register call back event handler.\n";
    } else {
        // A copy: a handler may register or unregister while the list is
        // walked.
        const std::vector<MTX_EventHandler> walk = *handlers;
        // A handler unregistered by an earlier one during this walk is still called this once.
        for (const MTX_EventHandler handler : walk)
            handler(id, requestId, payload);
    }
    // The open more-games page waits for the upload it forced before it
    // opens a tapped link. The answer may come on any thread (a cancel):
    // the page, a main-thread object, hears of it in its next step.
    LibraryState* state = detail::TheState();
    // The state is looked up after the handlers have run, since one of them may have cleaned the
    // library up.
    if (state && state->moreGames && state->moreGames->bShowingMoreGames &&
        (id == MTX_EVENT_POST_EVENTS_DONE || id == MTX_EVENT_POST_EVENTS_ERROR))
        state->pageUploadEvent = id;
}

// Requests -----------------------------------------------------------------------

int32_t MTX_GetBanner(const std::string& languageCode, int32_t bannerType)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    // The id is taken first, because a cached answer is reported under one as well. Without a free
    // id nothing is changed or sent.
    const int32_t id = controller.getNextRequestId();
    if (id < 0)
        return -1;
    controller.GetUserInfo().m_LangCode = languageCode;
    if (controller.GetUserInfo().m_iOrvoUID < 1 && !controller.isUIDReqInQ()) {
        // The type and language are stored now, as the banner request is built from the state only
        // after the user id has arrived.
        state.m_iBannerType = bannerType;
        state.bannerLangCode = languageCode;
        detail::HaveUserId(state, 28, id);
        return id;
    }
    // The cached banner serves when type and language match and it is younger than the cache time:
    // with a cache time of 60, one fetched 59 ago is used and one fetched 60 ago is not. A cache
    // time of 0 turns this off.
    if (state.haveBanner && state.m_iBannerType == bannerType && state.bannerLangCode == languageCode &&
        detail::Now(state) - state.bannerTime < state.mCacheTime) {
        const OrvoMTX_Banner cached = state.m_MainBanner;
        // No request will use the id, so it is given back. The event still carries it, and the
        // handlers run before this function returns, so a host sees the id there before it gets it
        // as the result.
        controller.ReleaseRequestId(id);
        detail::SendEvent(MTX_EVENT_BANNER_DONE, id, &cached);
        return id;
    }
    state.bannerLangCode = languageCode;
    state.m_iBannerType = bannerType;
    controller.addState(28, id);
    return id;
}

int32_t MTX_GetTickers(const std::string& languageCode, int32_t tickerType, int32_t maxCount)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    const int32_t id = controller.getNextRequestId();
    if (id < 0)
        return -1;
    controller.GetUserInfo().m_LangCode = languageCode;
    // Brought into the range from 0 to kMaxTickers, so -3 becomes 0.
    const int32_t count = std::max<int32_t>(0, std::min(maxCount, kMaxTickers));
    if (controller.GetUserInfo().m_iOrvoUID < 1 && !controller.isUIDReqInQ()) {
        state.m_iTickerType = tickerType;
        state.m_iMaxTickers = count;
        state.tickersLangCode = languageCode;
        detail::HaveUserId(state, 29, id);
        return id;
    }
    if (state.haveTickers && state.m_iTickerType == tickerType && state.tickersLangCode == languageCode &&
        detail::Now(state) - state.tickersTime < state.mCacheTime) {
        // Sent from a copy, so a handler that refreshes or cleans up the library does not pull the
        // list away.
        const std::vector<OrvoMTX_Ticker> cached = state.m_TickersList;
        controller.ReleaseRequestId(id);
        detail::SendEvent(MTX_EVENT_TICKERS_DONE, id, &cached);
        return id;
    }
    state.tickersLangCode = languageCode;
    state.m_iTickerType = tickerType;
    state.m_iMaxTickers = count;
    controller.addState(29, id);
    return id;
}

int32_t MTX_GetMessage(const std::string& languageCode, int32_t messageType, bool show)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    OrvoMTX_UserInfo& info = controller.GetUserInfo();
    info.m_LangCode = languageCode;
    state.m_iMessageType = messageType;
    // Remembered for the answer: it decides there whether the library shows the message or hands
    // it to the host.
    state.mIAMToShow = show;
    // A waiting message is used before a new one is fetched. No request is made then, so the
    // result and the event's request id are 0.
    if (!info.m_Messages.empty()) {
        if (show) {
            detail::ShowOldestMessage(state);
        } else {
            const OrvoMTX_Message oldest = detail::MakeMessage(info.m_Messages.front(), languageCode);
            detail::SendEvent(MTX_EVENT_MESSAGE_DONE, 0, &oldest);
        }
        return 0;
    }
    const int32_t id = controller.getNextRequestId();
    if (id < 0)
        return -1;
    // If the user id is missing, HaveUserId has queued that request with this id and the message
    // request follows later, so it must not be queued here too.
    if (detail::HaveUserId(state, 30, id))
        controller.addState(30, id);
    return id;
}

int32_t MTX_RegisterDeviceToken(const std::string& token, const std::string& languageCode)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    const int32_t id = controller.getNextRequestId();
    if (id < 0)
        return -1;
    OrvoMTX_UserInfo& info = controller.GetUserInfo();
    info.m_LangCode = languageCode;
    state.tempDevToken = DeviceTokenText(token);
    // Stored in the record before anything is queued, because PrepareAndQueueRequest reads the
    // token from there when the request is finally built.
    info.m_DeviceToken = state.tempDevToken;
    if (detail::HaveUserId(state, 9, id))
        controller.addState(9, id);
    return id;
}

// Posts nothing itself: it sets the flag and the number of events on the controller, 200 on the
// connection types "W" and "G" and 100 on others. The result is always 0.
int32_t MTX_PostEventsData()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    controller.bForcePostEventsData = true;
    state.m_bForcePosting = true;
    const std::string type = MTX_GetNetworkConnectionType();
    controller.eventsToPost = type == "W" || type == "G" ? 200 : 100;
    return 0;
}

// Links, network and life cycle ------------------------------------------------------

void MTX_ShowMoreGames(const std::string& languageCode, const std::string& argument)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    const OrvoMTX_UserInfo& info = state.mtxController->GetUserInfo();
    // The library's own page takes precedence; the host's enterMoreGames is called only in a
    // library without one.
    if (state.moreGames) {
        // An upload result left from an earlier showing must not reach the page opened now.
        state.pageUploadEvent = 0;
        state.moreGames->MTXMGP_RegisterHandler([](int32_t event, int32_t requestId, void* payload) {
            MTX_MGPEventHandler(static_cast<MTX_EventID>(event), requestId, payload);
        });
        if (!state.moreGames->MTXMGP_EnterMoreGames(info.m_iHWID, info.m_iAppProdId, info.m_iAppSellId, languageCode,
                                                    info.m_AppVersion, info.m_iMGPId, argument))
            QX_LOG(g_PELIOWarn) << "Service library: the more-games page did not open\n";
        return;
    }
    if (!state.settings.enterMoreGames) {
        QX_LOG(g_PELIOWarn) << "Service library: no more-games page in this build\n";
        return;
    }
    state.settings.enterMoreGames(info.m_iHWID, info.m_iAppProdId, info.m_iAppSellId, languageCode, info.m_AppVersion,
                                  info.m_iMGPId, argument);
}

void MTX_MGPEventHandler(MTX_EventID id, int32_t requestId, void* payload)
{
    // Leaving the page is the only one of its events that is passed on to the host's handlers.
    if (id == MTX_EVENT_MORE_GAMES_EXIT)
        MTX_Events_Send(id, requestId, payload);
}

// Sorts a link into three cases: the app's own scheme and links without a scheme go to the
// handlers, the rest to the external browser. An empty link counts as done.
bool MTX_OpenURL(const std::string& link)
{
    ThreadLockGuard guard(detail::TheLock());
    if (link.empty())
        return true;
    LibraryState& state = CheckMTXController();
    const std::string prefix = "orvo" + std::to_string(state.mtxController->GetUserInfo().m_iAppSellId) + "://";
    if (link.compare(0, prefix.size(), prefix) == 0) {
        const std::string rest = link.substr(prefix.size() - 1);
        detail::SendEvent(MTX_EVENT_OPEN_APP_URL, 0, &rest);
        return true;
    }
    if (link.find("://") == std::string::npos) {
        detail::SendEvent(MTX_EVENT_OPEN_APP_URL, 0, &link);
        return true;
    }
    detail::PrintLog("Launching External Browser: " + OrvoMTX_Network::RedactURL(link));
    return state.settings.openExternal ? state.settings.openExternal(link) : false;
}

// Gives "W" when the network can be reached and "N" when it cannot or when there is no way to
// tell. It does not start the library, so configured settings are used when none is running.
std::string MTX_GetNetworkConnectionType()
{
    ThreadLockGuard guard(detail::TheLock());
    const LibraryState* state = detail::TheState();
    const LibrarySettings* settings = state ? &state->settings : detail::TheSettings();
    if (settings && settings->reachable)
        return settings->reachable() ? "W" : "N";
    return "N";
}

bool MTX_ConnectedToNetwork()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    // Kept on the controller, from where FillUploadBody takes it as the upload's networkAccess.
    state.mtxController->connectionType = MTX_GetNetworkConnectionType();
    return state.mtxController->connectionType != "N";
}

void MTX_CancelNetworkRequest(int32_t requestId)
{
    ThreadLockGuard guard(detail::TheLock());
    CheckMTXController().mtxController->CancelNetworkRequest(requestId);
}

void MTX_CancelAllRequests()
{
    ThreadLockGuard guard(detail::TheLock());
    CheckMTXController().mtxController->CancelAllRequests();
}

void MTX_Pause()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    AlertPresenter* alerts = state.settings.alerts;
    if (alerts && state.alertUp && alerts->IsVisible()) {
        state.mtxController->bAppMinimized = true;
        // Set before the alert is dismissed, because the message's callback reads it during the
        // dismissal to tell a pause from the user's own choice.
        state.bRequiredToShowAlert = true;
        alerts->Dismiss(0);
        // Set again because the dismissal may end in messageFinished, which clears it.
        state.alertUp = true;
    }
}

void MTX_Resume()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    if (state.bRequiredToShowAlert && state.mtxController->bAppMinimized) {
        // Cleared before the message is shown again, so that the new alert's end is not taken for
        // a pause.
        state.bRequiredToShowAlert = false;
        state.mtxController->bAppMinimized = false;
        detail::ShowOldestMessage(state);
    }
    if (state.moreGames && state.moreGames->bShowingMoreGames)
        state.moreGames->MTXMGP_ResumeMoreGames();
}

void MTX_EnterBackground()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    // Open requests are cancelled before the background events are logged, so a request that
    // logging queues is not cancelled with them.
    state.mtxController->CancelAllRequests();
    if (state.settings.multitasking)
        detail::AnalyticsBackground(state);
    if (state.moreGames)
        state.moreGames->MTXMGP_EnterBackground();
    state.mtxController->bAppMinimized = true;
}

void MTX_EnterForeground()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    // The new session starts only where the background call has ended the old one; both depend on
    // the same setting.
    if (state.settings.multitasking)
        detail::AnalyticsForeground(state);
    state.mtxController->MeasureFreeSpace();
    state.mtxController->bAppMinimized = false;
}

namespace {

// Starting the timer lets messages wait for the host again; stopping it
// shows them at once.
void SetTimerRunning(bool run)
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState& state = CheckMTXController();
    // This flag also keeps CheckMTXController from starting the timer, so a stopped timer stays
    // stopped until MTX_StartTimer, or an MTX_GetMessage that does not show, clears it.
    state.mIAMToShow = !run;
    const boost::function<void()>& change = run ? state.settings.startTimer : state.settings.stopTimer;
    if (change)
        change();
}

}  // namespace

void MTX_StartTimer() { SetTimerRunning(true); }

void MTX_StopTimer() { SetTimerRunning(false); }

// Ends the library in a fixed order: dismiss the alert, stop the ticks, store the events, save the
// record, close the page, delete the state. Without a running library only the handlers are
// dropped. The result is always 1.
int MTX_CleanUp()
{
    ThreadLockGuard guard(detail::TheLock());
    LibraryState*& state = detail::TheState();
    if (state) {
        // State 5 is the one in which ControllerTimer's tick asks its thread to stop.
        state->mtxController->iCurrState = 5;
        AlertPresenter* alerts = state->settings.alerts;
        // Done while the state still exists, so messageFinished can reach the user record.
        if (alerts && state->alertUp && alerts->IsVisible())
            alerts->Dismiss(0);
        // Before the controller is deleted, since ticks work on it.
        if (state->settings.stopTimer)
            state->settings.stopTimer();
        // Clean-up runs on the main thread: what is cached is stored, so
        // nothing recorded is lost and the saved record holds no cache.
        detail::HandOverCache(*state, state->mtxController->GetUserInfo());
        detail::StoreHandedOver(*state, *state->mtxController);
        // After the hand-over, so the events just stored are not in the saved record and cannot be
        // handed over again at the next start.
        detail::SaveRecord(*state);
        if (state->moreGames)
            state->moreGames->MTXMGP_CleanUp();
        delete state;
        state = nullptr;
    }
    // Hosts have to register again before they get events from a library started later.
    delete detail::TheHandlers();
    detail::TheHandlers() = nullptr;
    return 1;
}

void MTX_PrintLog(const std::string& text) { detail::PrintLog(text); }

// Answers -------------------------------------------------------------------------

bool ReadServiceAnswer(const std::string& body, JsonValue& out, int64_t& resultCode)
{
    // Parsed into a local value: on failure neither out nor resultCode is touched, so the caller's
    // values stay.
    JsonValue parsed;
    if (!JsonValue::Parse(body, parsed, "a service answer") || !parsed.IsObject()) {
        QX_LOG(g_PELIOWarn) << "Service library: the answer is not a JSON object\n";
        return false;
    }
    const int64_t code = parsed.GetInteger("resultCode", INT64_MIN);
    if (code < INT32_MIN || code > INT32_MAX) {
        QX_LOG(g_PELIOWarn) << "Service library: the answer has no numeric resultCode\n";
        return false;
    }
    out = parsed;
    resultCode = code;
    return true;
}

// Reads each field on its own, so one bad value costs only that field. The has flags separate a
// usable value from one that is absent or refused, which lets AcceptRegistration keep what the
// record already holds.
RegistrationAnswer ReadRegistrationAnswer(const JsonValue& body)
{
    RegistrationAnswer answer;
    answer.resultCode = body.GetInteger("resultCode", 0);
    if (body.Find("hwId")) {
        const int64_t hwid = body.GetInteger("hwId", INT64_MIN);
        answer.hasHardwareId = detail::GoodHardwareId(hwid);
        if (answer.hasHardwareId)
            answer.hardwareId = static_cast<int32_t>(hwid);
        else
            QX_LOG(g_PELIOWarn) << "Service library: registration's hwId refused (not a hardware id)\n";
    }
    // Pairs a key with its flag and its target, so the three ids share one check. Unlike the
    // hardware id, these may be 0.
    struct Count {
        const char* key;
        bool* has;
        int32_t* field;
    };
    const Count counts[] = {{"MGPId", &answer.hasPageId, &answer.pageId},
                            {"sellId", &answer.hasSellId, &answer.sellId},
                            {"productId", &answer.hasProductId, &answer.productId}};
    for (const Count& count : counts) {
        if (!body.Find(count.key))
            continue;
        const int64_t value = body.GetInteger(count.key, INT64_MIN);
        *count.has = detail::GoodCount(value);
        if (*count.has)
            *count.field = static_cast<int32_t>(value);
        else
            QX_LOG(g_PELIOWarn) << "Service library: registration's " << count.key << " refused\n";
    }
    struct Text {
        const char* key;
        bool* has;
        std::string* field;
    };
    const Text texts[] = {{"bundleId", &answer.hasBundleId, &answer.bundleId},
                          {"havrokGameCode", &answer.hasGameCode, &answer.gameCode},
                          {"socialnetAppId", &answer.hasSocialAppId, &answer.socialAppId}};
    for (const Text& text : texts) {
        if (!body.Find(text.key))
            continue;
        // An empty text is accepted and overwrites a saved value, which lets the server take an id
        // back. Other texts must pass IsSafeServerId.
        const std::string value = body.GetString(text.key);
        *text.has = value.empty() || IsSafeServerId(value);
        if (*text.has)
            *text.field = value;
        else
            QX_LOG(g_PELIOWarn) << "Service library: registration's " << text.key
                                << " refused (only letters, digits, '_' and '-')\n";
    }
    const std::string goal = body.GetString("conversionGoalId");
    if (IsSafeServerId(goal))
        answer.conversionGoalId = goal;
    else if (!goal.empty())
        QX_LOG(g_PELIOWarn) << "Service library: conversion goal id refused (only letters, digits, '_' and '-')\n";
    if (body.Find("uid")) {
        const int64_t uid = body.GetInteger("uid", INT64_MIN);
        // Without a usable user id the flag stays false, and AnswerUserId then leaves the record's
        // id alone.
        answer.hasUserId = detail::GoodUserId(uid);
        if (answer.hasUserId)
            answer.userId = static_cast<int32_t>(uid);
    }
    return answer;
}

// Read-outs ------------------------------------------------------------------------

bool MTX_GetCachedBanner(OrvoMTX_Banner& out)
{
    ThreadLockGuard guard(detail::TheLock());
    const LibraryState* state = detail::TheState();
    // The age of the banner plays no part here; only MTX_GetBanner compares it with the cache
    // time.
    if (!state || !state->haveBanner)
        return false;
    out = state->m_MainBanner;
    return true;
}

std::vector<OrvoMTX_Ticker> MTX_GetCachedTickers()
{
    ThreadLockGuard guard(detail::TheLock());
    const LibraryState* state = detail::TheState();
    return state ? state->m_TickersList : std::vector<OrvoMTX_Ticker>();
}

// Percent-encodes all bytes except letters, digits and "-", "_", ".", "~": "en US" becomes
// "en%20US". Text in UTF-8 is encoded byte by byte.
std::string EncodeQueryValue(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        // Without this cast a byte above 127 could be negative and its shifted value would index
        // in front of the table.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Writes each byte as two lower-case hex digits, so the bytes 10 and 255 give "0aff". The token
// may contain zero bytes, since the string's length and not a terminator ends the loop.
std::string DeviceTokenText(const std::string& token)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : token) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

}  // namespace pelio
}  // namespace qx
