/*
 * Turns the user record into JSON text and back, and keeps that text in one file inside a folder
 * only this user can open. Save checks the folder, gets the text from ToText and swaps a finished
 * temporary file into place. Load reads a bounded amount and passes it to FromText, which builds a
 * separate record and assigns it only once the outer shape has been accepted. Members that are
 * absent or of the wrong kind fall back to defaults, so a damaged field costs that field and not
 * the record. The message queue and the list of excluded ids travel in the same text, so a
 * dismissed message stays dismissed in later runs.
 */
#include "qx/pelio/OrvoMTX_UserInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/PrivateFiles.h"

namespace qx {
namespace pelio {

namespace {

// Ids and flags are saved as decimal text, so 42 is written as "42" in quotes. Message ids are the
// exception and go out as JSON numbers.
JsonValue Decimal(int64_t value) { return JsonValue::Text(std::to_string(value)); }

// A value that does not fit is treated like a missing one instead of being clamped or cut:
// 2147483648 gives 0, not 2147483647.
int32_t ReadInt(const JsonValue& record, const char* key)
{
    const int64_t value = record.GetInteger(key, 0);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// Takes a real JSON boolean as it is; anything else goes through ReadInt, since ToText writes
// flags as 1 or 0. Any value other than 0 that fits 32 bits counts as true, and a missing member
// is false.
bool ReadBool(const JsonValue& record, const char* key)
{
    const JsonValue* member = record.Find(key);
    if (member && member->GetKind() == JsonValue::Kind::Bool)
        return member->GetBool();
    return ReadInt(record, key) != 0;
}

// Numbers and other kinds are not converted here: they give the same empty text as a missing
// member.
std::string ReadText(const JsonValue& record, const char* key)
{
    const JsonValue* member = record.Find(key);
    return member && member->GetKind() == JsonValue::Kind::String ? member->GetText() : std::string();
}

// Accepts null, so the result of Find can be passed straight in; null or a value that is no object
// gives an empty map.
std::map<std::string, std::string> ReadTextDictionary(const JsonValue* value)
{
    std::map<std::string, std::string> out;
    if (!value || !value->IsObject())
        return out;
    for (const auto& member : value->GetMembers()) {
        // Numbers are kept as their text, fetched by key through the parent object. Members of
        // other kinds, such as nested objects, are left out.
        if (member.second.GetKind() == JsonValue::Kind::String)
            out[member.first] = member.second.GetText();
        else if (member.second.GetKind() == JsonValue::Kind::Number)
            out[member.first] = value->GetString(member.first);
    }
    return out;
}

// Every value goes out as text, so an entry that ReadTextDictionary took from a number is a string
// from the next save on.
JsonValue WriteTextDictionary(const std::map<std::string, std::string>& dictionary)
{
    JsonValue out = JsonValue::Object();
    for (const auto& entry : dictionary)
        out.Set(entry.first, JsonValue::Text(entry.second));
    return out;
}

// Uses lstat, which describes a link itself and not its target, so a link to a good directory
// still fails S_ISDIR. The mask 077 covers the group and other bits: mode 0700 passes, while 0750
// leaves 050 and is refused.
bool IsPrivateDirectory(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// One write may take only part of the bytes, so the loop goes on from where it stopped: if 4 of 10
// are taken, the next call offers the remaining 6. An interrupted call is repeated. A result of 0
// counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// The first absolute path wins, and null, empty and relative values are all passed over. With a
// null runtimeDir, cacheHome "tmp" and home "/h" the answer is "/h/.cache/zarn".
std::string OrvoMTX_UserInfo::ChoosePrivateFolder(const char* runtimeDir, const char* cacheHome, const char* home)
{
    // Only absolute paths: a relative one would land wherever the program
    // happens to run.
    if (runtimeDir && runtimeDir[0] == '/')
        return std::string(runtimeDir) + "/zarn";
    if (cacheHome && cacheHome[0] == '/')
        return std::string(cacheHome) + "/zarn";
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/zarn";
    return std::string();
}

std::string OrvoMTX_UserInfo::GetPrivateFolder()
{
    const std::string folder =
        ChoosePrivateFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        QX_LOG(g_PELIOWarn) << "User record: no private folder (XDG_RUNTIME_DIR, XDG_CACHE_HOME and HOME unset)\n";
        return folder;
    }
    // EEXIST is no error here, but it also comes back when the name belongs to a plain file or a
    // link, so the check at the end must stay.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        // The parent of $HOME/.cache/zarn may be missing too.
        const std::string parent = folder.substr(0, folder.rfind('/'));
        // Only one missing level is made: for /h/.cache/zarn this creates /h/.cache, and if /h is
        // missing too the call fails and the answer is empty.
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
            QX_LOG(g_PELIOWarn) << "User record: cannot make " << parent << ": " << std::strerror(errno) << "\n";
            return std::string();
        }
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            QX_LOG(g_PELIOWarn) << "User record: cannot make " << folder << ": " << std::strerror(errno) << "\n";
            return std::string();
        }
    }
    // Checks a folder just made and one found in place alike, because mkdir leaves the owner and
    // modes of an existing folder as they are.
    if (!IsPrivateDirectory(folder)) {
        QX_LOG(g_PELIOWarn) << "User record: " << folder
                            << " is not a folder of this user alone (a link, another owner or open modes); not used\n";
        return std::string();
    }
    return folder;
}

// The keys must match those in FromText letter for letter; a key changed on one side only makes
// that field load as its default.
std::string OrvoMTX_UserInfo::ToText() const
{
    JsonValue record = JsonValue::Object();
    record.Set("orvouid", Decimal(m_iOrvoUID));
    record.Set("anonorvouid", Decimal(m_iAnonOrvoUID));
    record.Set("hwid", Decimal(m_iHWID));
    record.Set("appProdId", Decimal(m_iAppProdId));
    record.Set("appSellId", Decimal(m_iAppSellId));
    record.Set("mgpId", Decimal(m_iMGPId));
    record.Set("marketOpt", Decimal(m_bMarketOpt ? 1 : 0));
    record.Set("registered", Decimal(m_bUserRegistered ? 1 : 0));
    record.Set("bundle_Id", JsonValue::Text(m_BundleId));
    record.Set("langCode", JsonValue::Text(m_LangCode));
    record.Set("appVersion", JsonValue::Text(m_AppVersion));
    record.Set("devToken", JsonValue::Text(m_DeviceToken));
    record.Set("username", JsonValue::Text(m_UserName));
    record.Set("country", JsonValue::Text(m_Country));
    // Two levels deep: each event key holds its own dictionary of texts.
    JsonValue tracking = JsonValue::Object();
    for (const auto& event : m_TrackingData)
        tracking.Set(event.first, WriteTextDictionary(event.second));
    record.Set("trackingData", tracking);
    record.Set("eventsCounter", WriteTextDictionary(m_EventsCounter));
    record.Set("appLoggingDisabled", Decimal(m_bAppLoggingDisabled ? 1 : 0));
    record.Set("userLoggingDisabled", Decimal(m_bUserLoggingDisabled ? 1 : 0));
    JsonValue disabled = JsonValue::Array();
    for (const std::string& type : m_DisabledEvents)
        disabled.Append(JsonValue::Text(type));
    record.Set("disabledEvents", disabled);
    JsonValue messages = JsonValue::Array();
    for (const ServerMessage& message : m_Messages) {
        JsonValue item = JsonValue::Object();
        item.Set("messageId", JsonValue::Number(message.messageId));
        item.Set("title", JsonValue::Text(message.title));
        item.Set("message", JsonValue::Text(message.message));
        item.Set("url", JsonValue::Text(message.url));
        messages.Append(item);
    }
    record.Set("messages", messages);
    // These must stay JSON numbers: FromText skips excluded ids of any other kind, so writing them
    // through Decimal would lose them at the next load.
    JsonValue excluded = JsonValue::Array();
    for (const int32_t id : m_ExcludedMessageIds)
        excluded.Append(JsonValue::Number(id));
    record.Set("excludedMessages", excluded);
    record.Set("havrokGamecode", JsonValue::Text(m_HavrokGameCode));
    record.Set("socialnetAppId", JsonValue::Text(m_SocialnetAppId));

    // The two empty objects fill the places FromText counts; an array of fewer than three items is
    // refused.
    JsonValue file = JsonValue::Array();
    file.Append(record);
    file.Append(JsonValue::Object());
    file.Append(JsonValue::Object());
    return file.Write();
}

// A false result leaves this record as it was. On success the whole record is replaced, so fields
// the text lacks go back to their defaults instead of keeping earlier values.
bool OrvoMTX_UserInfo::FromText(const std::string& text)
{
    JsonValue file;
    if (!JsonValue::Parse(text, file, "the user record"))
        return false;
    // The size test has to come before item 0 is looked at. Only that first item must be an
    // object; the others are counted but not examined.
    if (!file.IsArray() || file.GetItems().size() < 3 || !file.GetItems()[0].IsObject()) {
        QX_LOG(g_PELIOWarn) << "User record: not an array of three objects; a new record is used\n";
        return false;
    }
    const JsonValue& record = file.GetItems()[0];
    OrvoMTX_UserInfo read;
    read.m_iOrvoUID = ReadInt(record, "orvouid");
    read.m_iAnonOrvoUID = ReadInt(record, "anonorvouid");
    read.m_iHWID = ReadInt(record, "hwid");
    read.m_iAppProdId = ReadInt(record, "appProdId");
    read.m_iAppSellId = ReadInt(record, "appSellId");
    read.m_iMGPId = ReadInt(record, "mgpId");
    read.m_bMarketOpt = ReadBool(record, "marketOpt");
    read.m_bUserRegistered = ReadBool(record, "registered");
    read.m_BundleId = ReadText(record, "bundle_Id");
    read.m_LangCode = ReadText(record, "langCode");
    read.m_AppVersion = ReadText(record, "appVersion");
    read.m_DeviceToken = ReadText(record, "devToken");
    read.m_UserName = ReadText(record, "username");
    read.m_Country = ReadText(record, "country");
    if (const JsonValue* tracking = record.Find("trackingData")) {
        if (tracking->IsObject()) {
            for (const auto& event : tracking->GetMembers())
                read.m_TrackingData[event.first] = ReadTextDictionary(&event.second);
        }
    }
    read.m_EventsCounter = ReadTextDictionary(record.Find("eventsCounter"));
    read.m_bAppLoggingDisabled = ReadBool(record, "appLoggingDisabled");
    read.m_bUserLoggingDisabled = ReadBool(record, "userLoggingDisabled");
    if (const JsonValue* disabled = record.Find("disabledEvents")) {
        for (const JsonValue& item : disabled->GetItems()) {
            if (item.GetKind() == JsonValue::Kind::String)
                read.m_DisabledEvents.push_back(item.GetText());
        }
    }
    if (const JsonValue* messages = record.Find("messages")) {
        // Goes through addMessage, so of two items with the same id the first is kept. An item
        // without a usable messageId has id 0, which means at most one of those survives.
        for (const JsonValue& item : messages->GetItems()) {
            if (!item.IsObject())
                continue;
            ServerMessage message;
            message.messageId = ReadInt(item, "messageId");
            message.title = ReadText(item, "title");
            message.message = ReadText(item, "message");
            message.url = ReadText(item, "url");
            read.addMessage(message);
        }
    }
    if (const JsonValue* excluded = record.Find("excludedMessages")) {
        for (const JsonValue& item : excluded->GetItems()) {
            // The range is tested before the cast, so an id such as 3000000000 is dropped and
            // cannot turn into some other id.
            if (item.GetKind() == JsonValue::Kind::Number && item.GetNumber() >= INT32_MIN &&
                item.GetNumber() <= INT32_MAX)
                read.m_ExcludedMessageIds.push_back(static_cast<int32_t>(item.GetNumber()));
        }
    }
    read.m_HavrokGameCode = ReadText(record, "havrokGamecode");
    read.m_SocialnetAppId = ReadText(record, "socialnetAppId");
    // "email", "passcode" and "dob" of an older file are dropped unread.
    *this = read;
    return true;
}

// The old file stays in place until the final rename, so a failure before it leaves the previous
// record readable.
bool OrvoMTX_UserInfo::Save(const std::string& folder) const
{
    if (folder.empty() || !IsPrivateDirectory(folder)) {
        QX_LOG(g_PELIOWarn) << "Data Saving Error: no private folder for the user record\n";
        return false;
    }
    const std::string text = ToText();
    const std::string path = folder + "/" + kFileName;
    std::string temporary;
    const int fd = OpenTemporaryBeside(path, temporary);
    if (fd < 0) {
        QX_LOG(g_PELIOWarn) << "Data Saving Error: " << std::strerror(errno) << "\n";
        return false;
    }
    // The steps stop at the first failure. Modes are narrowed before any content is written, and
    // fsync comes before the rename so that the final name does not come to stand for data still
    // missing from the disk.
    const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    // Closed whether or not the writing worked, so the descriptor is not leaked. The result counts
    // too, as some file systems report a write error only here.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        QX_LOG(g_PELIOWarn) << "Data Saving Error: " << std::strerror(errno) << "\n";
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool OrvoMTX_UserInfo::Load(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + kFileName;
    // A missing file is an ordinary first run and gives false without a log line. O_NOFOLLOW makes
    // the open fail when the last part of the path is a link.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // Asks about the open descriptor, not the path, so the file checked is the file read. A size
    // of 1048576 bytes passes and 1048577 does not; negative sizes are ruled out before the
    // unsigned cast.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        QX_LOG(g_PELIOWarn) << "User record: " << path << " is no plain file of at most "
                            << static_cast<int>(kMaxFileBytes) << " bytes; a new record is used\n";
        close(fd);
        return false;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The limit is tested again because the file may grow after fstat: with 1040000 bytes
        // held, a further 16384 would make 1056384, so the loop ends without appending them.
        if (n <= 0 || text.size() + static_cast<size_t>(n) > kMaxFileBytes)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return FromText(text);
}

// Only ids are compared, so a known id with new text is ignored and the first version stays. New
// messages go to the back, which keeps the oldest at the front for showMessages.
void OrvoMTX_UserInfo::addMessage(const ServerMessage& message)
{
    if (std::find(m_ExcludedMessageIds.begin(), m_ExcludedMessageIds.end(), message.messageId) !=
        m_ExcludedMessageIds.end())
        return;
    for (const ServerMessage& waiting : m_Messages) {
        if (waiting.messageId == message.messageId)
            return;
    }
    m_Messages.push_back(message);
}

// Showing removes nothing: the same message comes up again until messageFinished takes it out. The
// callback gets a reference into the queue, valid only while the queue is unchanged. An empty
// function is skipped because calling one would throw.
void OrvoMTX_UserInfo::showMessages(const boost::function<void(const ServerMessage&)>& show) const
{
    if (!m_Messages.empty() && show)
        show(m_Messages.front());
}

void OrvoMTX_UserInfo::messageFinished(const ServerMessage& message, bool keep)
{
    if (keep)
        return;
    // A copy: the message may be one of those removed.
    const int32_t id = message.messageId;
    // The others keep their order: finishing 5 in a queue of 3, 5, 7 leaves 3, 7.
    m_Messages.erase(std::remove_if(m_Messages.begin(), m_Messages.end(),
                                    [id](const ServerMessage& m) { return m.messageId == id; }),
                     m_Messages.end());
    // Recorded even when no such message was waiting, so a later addMessage with this id is still
    // turned away.
    m_ExcludedMessageIds.push_back(id);
}

}  // namespace pelio
}  // namespace qx
