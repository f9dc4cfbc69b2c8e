/*
 * Builds tagged values through factories that set the kind and one payload, converts values to
 * numbers and text, and gives 32-bit integer arithmetic a defined result in every overflowing
 * case. Addition, subtraction and multiplication go through uint32_t so they wrap, and division
 * and remainder treat the divisors 0 and -1 separately.
 */
#include "script/value.h"

#include <limits>
#include <utility>

#include "script/error.h"
#include "settings/setting_store.h"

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

// The same reading as a setting's text-to-integer conversion, so that a value
// means one number whether a script or the settings store converts it.
int32_t ParseLeadingNumber(std::string_view text) {
    // Reading through CSettingValue::TextToInt keeps the script's reading and the settings store's
    // reading identical.
    return CSettingValue::TextToInt(text);
}

int32_t WrappingAdd(int32_t a, int32_t b) {
    // Unsigned arithmetic is modular, so INT32_MAX + 1 gives INT32_MIN without signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingMultiply(int32_t a, int32_t b) {
    // For example, 65536 × 65536 wraps to 0.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

std::optional<int32_t> CheckedDivide(int32_t a, int32_t b) {
    if (b == 0) {
        return std::nullopt;
    }
    // INT32_MIN / -1 would overflow, so -1 negates by subtraction from 0, and INT32_MIN stays
    // INT32_MIN.
    if (b == -1) {
        return WrappingSubtract(0, a);
    }
    // With b neither 0 nor -1, the quotient always fits and truncates toward zero.
    return a / b;
}

std::optional<int32_t> CheckedRemainder(int32_t a, int32_t b) {
    if (b == 0) {
        return std::nullopt;
    }
    if (b == -1) {
        // Any remainder by -1 is 0, and INT32_MIN % -1 would overflow if computed.
        return 0;
    }
    return a % b;
}
