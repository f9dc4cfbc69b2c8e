// The values of the script language and their conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CScriptObject;
struct ScriptFunction;

enum class ScriptValueKind : int { None = 0, Number = 1, String = 2, Object = 3, Function = 4 };

// A tagged value. Strings are copied with the value; objects and functions
// are references to things the running script owns.
class ScriptValue {
public:
    ScriptValue() = default;
    static ScriptValue Number(int32_t number);
    static ScriptValue String(std::string text);
    static ScriptValue Object(CScriptObject* object);
    static ScriptValue Function(ScriptFunction* function);

    ScriptValueKind Kind() const { return m_kind; }
    bool IsNone() const { return m_kind == ScriptValueKind::None; }

    // Number: itself; string: the integer at its start (see ParseLeadingNumber);
    // any other kind raises 1030.
    int32_t ToNumber() const;
    // Number: its decimal form; string: itself; any other kind raises 1031.
    std::string ToString() const;
    // True when the value converted to a number is not 0.
    bool IsTrue() const { return ToNumber() != 0; }

    // The payloads; valid only for the matching kind.
    const std::string& Text() const { return m_text; }
    int32_t NumberValue() const { return m_number; }
    CScriptObject* ObjectValue() const { return m_object; }
    ScriptFunction* FunctionValue() const { return m_function; }

private:
    ScriptValueKind m_kind = ScriptValueKind::None;
    int32_t m_number = 0;
    std::string m_text;
    CScriptObject* m_object = nullptr;
    ScriptFunction* m_function = nullptr;
};

// The integer at the start of a text: leading blanks, an optional sign, then
// decimal digits ("12abc" gives 12, no digits give 0). Values beyond 32 bits
// are held at INT32_MIN or INT32_MAX, as strtol holds them at its limits.
int32_t ParseLeadingNumber(std::string_view text);

// Two's-complement 32-bit arithmetic that never traps: +, - and * wrap around.
int32_t WrappingAdd(int32_t a, int32_t b);
int32_t WrappingSubtract(int32_t a, int32_t b);
int32_t WrappingMultiply(int32_t a, int32_t b);
// Division and remainder truncate toward zero; INT32_MIN / -1 wraps to
// INT32_MIN and INT32_MIN % -1 is 0. A zero divisor gives no value.
std::optional<int32_t> CheckedDivide(int32_t a, int32_t b);
std::optional<int32_t> CheckedRemainder(int32_t a, int32_t b);
