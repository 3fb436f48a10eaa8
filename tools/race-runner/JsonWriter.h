#pragma once
// A streaming JSON writer for the race trace: objects and arrays nest,
// commas and escapes are the writer's business, so a caller cannot emit a
// malformed trace by forgetting one. Keys and strings are UTF-8 (wide
// strings are converted); numbers print in C locale, a non-finite real as
// null (JSON has no NaN).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qx/QXString.h"

namespace racerunner {

class JsonWriter {
public:
    // Not owned; the writer adds nothing after the outermost value.
    explicit JsonWriter(std::ostream& out) : m_Out(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    JsonWriter& Key(const char* key);

    void String(const std::string& utf8);
    void String(const qx::String& text);
    void Int(int64_t value);
    void Real(double value);
    void Bool(bool value);
    void Null();

    // The depth of open objects and arrays: 0 once the trace is whole.
    size_t GetDepth() const { return m_Open.size(); }

    static std::string Escape(const std::string& utf8);
    static std::string ToUTF8(const qx::String& text);

private:
    void InternalBeforeValue();

    std::ostream& m_Out;
    // Per open container: whether it has a member yet.
    std::vector<bool> m_Open;
    bool m_AfterKey = false;
};

}  // namespace racerunner
