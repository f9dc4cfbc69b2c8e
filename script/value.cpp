#include "script/value.h"

#include <limits>
#include <utility>

#include "script/error.h"

ScriptValue ScriptValue::Number(int32_t number) {
    ScriptValue value;
    value.m_kind = ScriptValueKind::Number;
    value.m_number = number;
    return value;
}

ScriptValue ScriptValue::String(std::string text) {
    ScriptValue value;
    value.m_kind = ScriptValueKind::String;
    value.m_text = std::move(text);
    return value;
}

ScriptValue ScriptValue::Object(CScriptObject* object) {
    ScriptValue value;
    value.m_kind = ScriptValueKind::Object;
    value.m_object = object;
    return value;
}

ScriptValue ScriptValue::Function(ScriptFunction* function) {
    ScriptValue value;
    value.m_kind = ScriptValueKind::Function;
    value.m_function = function;
    return value;
}

int32_t ScriptValue::ToNumber() const {
    switch (m_kind) {
        case ScriptValueKind::Number:
            return m_number;
        case ScriptValueKind::String:
            return ParseLeadingNumber(m_text);
        default:
            throw CScriptException(SE_NUMBER_REQUIRED);
    }
}

std::string ScriptValue::ToString() const {
    switch (m_kind) {
        case ScriptValueKind::Number:
            return std::to_string(m_number);
        case ScriptValueKind::String:
            return m_text;
        default:
            throw CScriptException(SE_STRING_REQUIRED);
    }
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ParseLeadingNumber(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Accumulate the magnitude in 64 bits and stop growing it at the limit.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (text[pos] - '0');
        }
    }
    if (negative) {
        return magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-magnitude);
    }
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

std::optional<int32_t> CheckedDivide(int32_t a, int32_t b) {
    if (b == 0) {
        return std::nullopt;
    }
    if (b == -1) {
        return WrappingSubtract(0, a);
    }
    return a / b;
}

std::optional<int32_t> CheckedRemainder(int32_t a, int32_t b) {
    if (b == 0) {
        return std::nullopt;
    }
    if (b == -1) {
        return 0;
    }
    return a % b;
}
