/*
 * Builds JSON text step by step in text_. Each value-writing call first runs BeforeValue to decide
 * whether a comma is due. Containers push a per-level "holds a value" flag on hasValue_ and pop it
 * when they close. Key sets afterKey_ so that the value after it gets no separator. Every End call
 * must match the most recent open Begin call of the same kind.
 */
#include "tools/common/json_writer.h"

#include <cstdio>

std::string CJsonWriter::Quote(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

void CJsonWriter::BeforeValue() {
    // A value straight after a key takes no comma and leaves the flag alone, because Key already
    // set it when it wrote the name.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasValue_.empty()) {
        // In [1,2] the first value finds the flag false and only sets it; the second finds it true
        // and writes the comma.
        if (hasValue_.back()) {
            text_ += ',';
        }
        hasValue_.back() = true;
    }
}

void CJsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    hasValue_.push_back(false);
}

void CJsonWriter::EndObject() {
    hasValue_.pop_back();
    text_ += '}';
}

void CJsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    hasValue_.push_back(false);
}

void CJsonWriter::EndArray() {
    hasValue_.pop_back();
    text_ += ']';
}

void CJsonWriter::Key(std::string_view name) {
    BeforeValue();
    text_ += Quote(name);
    text_ += ':';
    afterKey_ = true;
}

void CJsonWriter::String(std::string_view utf8) {
    BeforeValue();
    text_ += Quote(utf8);
}

void CJsonWriter::Int(long long value) {
    BeforeValue();
    text_ += std::to_string(value);
}

void CJsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void CJsonWriter::Null() {
    BeforeValue();
    text_ += "null";
}
