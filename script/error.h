// The script engine's one error type and the texts the error report shows.
#pragma once

#include <stdexcept>
#include <string>

// Error codes of the script engine. The parser raises the 101x codes; the
// interpreter and the built-in objects raise the others.
enum ScriptError : int {
    SE_OTHER = 1000,  // shown as "Other error"
    SE_INVALID_FUNCTION_NAME = 1001,
    SE_INVALID_PARAMETER_NAME = 1002,
    SE_INVALID_CHARACTER = 1010,
    SE_UNEXPECTED_CHARACTER = 1011,
    SE_UNEXPECTED_OPERATOR = 1012,
    SE_INVALID_SYMBOL = 1013,
    SE_UNTERMINATED_STRING = 1014,
    SE_PARAMETER_MISSING = 1020,
    SE_PARAMETER_TYPE = 1021,
    SE_NUMBER_REQUIRED = 1030,
    SE_STRING_REQUIRED = 1031,
    SE_OBJECT_REQUIRED = 1032,
    SE_NAME_TOO_LONG = 1040,
    SE_INVALID_OBJECT_TYPE = 1050,
    SE_INVALID_METHOD = 1051,
    SE_INVALID_PROPERTY = 1052,
    SE_VARIABLE_NOT_FOUND = 1053,
    SE_SUBSCRIPT_REQUIRED = 1060,
    SE_SUBSCRIPT_INVALID = 1061,
    SE_CANNOT_ASSIGN = 1070,
    SE_NOT_SUPPORTED = 1071,
    SE_VALUE_REQUIRED = 1072,
    SE_DIVISION_BY_ZERO = 1073,
    SE_NESTING_TOO_DEEP = 1074,
    SE_STRING_TOO_LONG = 1075,
    SE_CANNOT_SET_PROPERTY = 1081,
    SE_GET_INVALID_LENGTH = 1082,
    SE_MENU_NOT_FOUND = 1083,
    SE_INVALID_SETTING_VALUE = 1084,
    SE_CANNOT_OPEN_FILE = 1090,
    SE_PROTECTED_FUNCTION = 1091,
};

// The message of an error code; "Other error" for codes without one.
const char* ScriptErrorMessage(int code);

// A script error: the code, the line of the script where it arose, the
// script's name and an optional text (the offending name or token).
// A line of 0 means "not known yet": the engine fills in the line of the
// statement it was executing.
class CScriptException : public std::runtime_error {
public:
    explicit CScriptException(int code, std::string text = {}, int line = 0);

    int Code() const { return m_code; }
    int Line() const { return m_line; }
    const std::string& Text() const { return m_text; }
    const std::string& ScriptName() const { return m_scriptName; }

    void SetLine(int line) { m_line = line; }
    void SetScriptName(std::string name) { m_scriptName = std::move(name); }

private:
    int m_code;
    int m_line;
    std::string m_text;
    std::string m_scriptName;
};

// The text of the "Script Error" message box for an error.
std::string FormatScriptErrorReport(const CScriptException& error);
