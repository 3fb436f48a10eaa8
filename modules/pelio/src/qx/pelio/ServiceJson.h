#pragma once
// The JSON of the service library: the main service's answers, the upload
// body and the saved user record. A small tree of values; the reader takes
// untrusted text, so it refuses input above a size or depth cap, and bad
// text gives false with a log line, never a half-built tree.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qx {
namespace pelio {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Text longer than this is refused unread; containers nest at most
    // kMaxDepth deep.
    static constexpr size_t kMaxTextBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxDepth = 32;

    JsonValue() = default;
    static JsonValue Bool(bool value);
    static JsonValue Number(double value);
    static JsonValue Text(const std::string& value);
    static JsonValue Array();
    static JsonValue Object();

    Kind GetKind() const { return m_Kind; }
    bool IsObject() const { return m_Kind == Kind::Object; }
    bool IsArray() const { return m_Kind == Kind::Array; }

    bool GetBool() const { return m_Bool; }
    double GetNumber() const { return m_Number; }
    const std::string& GetText() const { return m_Text; }
    const std::vector<JsonValue>& GetItems() const { return m_Items; }
    const std::map<std::string, JsonValue>& GetMembers() const { return m_Members; }

    // The member of that name, or null when absent or not an object.
    const JsonValue* Find(const std::string& name) const;
    // Appends to an array; sets a member of an object.
    void Append(const JsonValue& value);
    void Set(const std::string& name, const JsonValue& value);

    // The integer part of a number member (texts holding a number count
    // too), `fallback` when it is absent, not a number or out of range.
    int64_t GetInteger(const std::string& name, int64_t fallback) const;
    // A text member, or the decimal form of a whole number member; "" else.
    std::string GetString(const std::string& name) const;

    // Parses the whole text (white space around it allowed). False, with a
    // log line naming `what`, for anything that is not one JSON value.
    static bool Parse(const std::string& text, JsonValue& out, const char* what);
    // Compact JSON text; strings escaped so that Parse reads them back.
    std::string Write() const;

private:
    void InternalWrite(std::string& out) const;

    Kind m_Kind = Kind::Null;
    bool m_Bool = false;
    double m_Number = 0.0;
    std::string m_Text;
    std::vector<JsonValue> m_Items;
    std::map<std::string, JsonValue> m_Members;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUTF8(const std::string& bytes);

}  // namespace pelio
}  // namespace qx
