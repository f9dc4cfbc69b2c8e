/*
 * Maps script error codes to their messages with a linear table lookup, and builds the error
 * report text from a CScriptException. The exception's what() holds the same message that
 * ScriptErrorMessage returns, so both always agree. Codes without a table entry, SE_OTHER among
 * them, fall back to "Other error". Format measures the output with a first snprintf call and then
 * writes into a string of that size.
 */
#include "script/error.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

struct ErrorText {
    int code;
    const char* message;
};

// Entry order does not matter because lookup scans by code. SE_OTHER has no entry, so it reaches
// the fallback text.
constexpr std::array kErrorTexts{
    ErrorText{SE_INVALID_FUNCTION_NAME, "Invalid function name"},
    ErrorText{SE_INVALID_PARAMETER_NAME, "Invalid parameter name"},
    ErrorText{SE_INVALID_CHARACTER, "Invalid character"},
    ErrorText{SE_UNEXPECTED_CHARACTER, "Unexpected character"},
    ErrorText{SE_UNEXPECTED_OPERATOR, "Unexpected character near operator"},
    ErrorText{SE_INVALID_SYMBOL, "Invalid symbol in expression"},
    ErrorText{SE_UNTERMINATED_STRING, "String not terminated"},
    ErrorText{SE_PARAMETER_MISSING, "Required function parameter not supplied"},
    ErrorText{SE_PARAMETER_TYPE, "Incompatible parameter type"},
    ErrorText{SE_NUMBER_REQUIRED, "Number value required"},
    ErrorText{SE_STRING_REQUIRED, "String value required"},
    ErrorText{SE_OBJECT_REQUIRED, "Object required"},
    ErrorText{SE_NAME_TOO_LONG, "Identifier name too long: maximum 64 characters"},
    ErrorText{SE_INVALID_OBJECT_TYPE, "Invalid object type"},
    ErrorText{SE_INVALID_METHOD, "Invalid method name"},
    ErrorText{SE_INVALID_PROPERTY, "Invalid property name"},
    ErrorText{SE_VARIABLE_NOT_FOUND, "Variable not found"},
    ErrorText{SE_SUBSCRIPT_REQUIRED, "Array subscription required"},
    ErrorText{SE_SUBSCRIPT_INVALID, "Array subscription invalid"},
    ErrorText{SE_CANNOT_ASSIGN, "Cannot assign value"},
    ErrorText{SE_NOT_SUPPORTED, "Operation not supported"},
    ErrorText{SE_VALUE_REQUIRED, "Value required"},
    ErrorText{SE_DIVISION_BY_ZERO, "Division by zero"},
    ErrorText{SE_NESTING_TOO_DEEP, "Nesting too deep"},
    ErrorText{SE_STRING_TOO_LONG, "String too long"},
    ErrorText{SE_CANNOT_SET_PROPERTY, "Cannot set property: invalid name or index"},
    ErrorText{SE_GET_INVALID_LENGTH, "term.Get: invalid length"},
    ErrorText{SE_MENU_NOT_FOUND, "term.DoMenu: menu item not found"},
    ErrorText{SE_INVALID_SETTING_VALUE, "Invalid setting value"},
    ErrorText{SE_CANNOT_OPEN_FILE, "Cannot open file"},
    ErrorText{SE_PROTECTED_FUNCTION, "Protected script function disabled"},
};

// printf-style formatting into a std::string of the exact size needed.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    // With a null buffer and size 0, snprintf writes nothing and returns the length the output
    // would have, not counting the terminating null. A negative result means a formatting error.
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) {
        return {};
    }
    // One extra byte holds the null that snprintf always writes. The resize then drops it, so a
    // report of 40 characters ends as a string of exactly 40.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace

const char* ScriptErrorMessage(int code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            return entry.message;
        }
    }
    return "Other error";
}

// The base class receives the code's message, so what() reads "Division by zero" for 1073,
// whatever the text.
CScriptException::CScriptException(int code, std::string text, int line)
    : std::runtime_error(ScriptErrorMessage(code)), m_code(code), m_line(line), m_text(std::move(text)) {}

std::string FormatScriptErrorReport(const CScriptException& error) {
    const char* message = ScriptErrorMessage(error.Code());
    if (error.Text().empty()) {
        return Format("Script Error:\n\n%s (Line %d) : E%04d %s", error.ScriptName().c_str(), error.Line(),
                      error.Code(), message);
    }
    return Format("Script Error:\n\n%s  (Line %d) : E%04d %s: \"%s\"", error.ScriptName().c_str(),
                  error.Line(), error.Code(), message, error.Text().c_str());
}
