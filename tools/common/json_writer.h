// A small streaming JSON writer for the tools' machine-readable output. Separators
// are inserted automatically; strings are escaped as RFC 8259 requires, with every
// control character written as \u00XX. Strings passed in must be UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the current object.
    void Key(std::string_view name);
    void String(std::string_view utf8);
    void Int(long long value);
    void Bool(bool value);
    void Null();

    // Shorthands for a member with a scalar value.
    void Member(std::string_view name, std::string_view utf8) {
        Key(name);
        String(utf8);
    }
    // Without this overload a string literal would choose the bool member.
    void Member(std::string_view name, const char* utf8) { Member(name, std::string_view(utf8)); }
    void Member(std::string_view name, long long value) {
        Key(name);
        Int(value);
    }
    void Member(std::string_view name, int value) { Member(name, static_cast<long long>(value)); }
    void Member(std::string_view name, bool value) {
        Key(name);
        Bool(value);
    }

    const std::string& Text() const { return text_; }

    // The escaped form of `utf8`, with its quotes.
    static std::string Quote(std::string_view utf8);

private:
    // Writes a separator when a value follows another in the current container.
    void BeforeValue();

    std::string text_;
    // One entry per open container: whether it already holds a value.
    std::vector<bool> hasValue_;
    bool afterKey_ = false;
};
