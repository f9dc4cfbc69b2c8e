// `term`: the session's settings as properties, and Wait, Send, Get, DoMenu.
#include <array>
#include <chrono>
#include <string_view>

#include "keyboard/key_sequence.h"
#include "script/builtins.h"
#include "script/error.h"
#include "script/setting_rules.h"

namespace {

// Settings that a host-started script may neither read (Password) nor
// assign unless HostScript allows protected functions: reading the password
// or planting a login script would act with the user's rights.
constexpr std::array<std::string_view, 5> kProtectedAssignments{"Script", "LoginScript", "UserID", "Password",
                                                                "HostScript"};
// Only this name is refused to reads in GetProperty; the other protected names stay readable by
// any script.
constexpr std::string_view kProtectedRead = "Password";
// Never assignable by a script, whoever started it.
constexpr std::string_view kUnassignable = "HostScript";

// The match is an exact, case-sensitive comparison with each of the five names in
// kProtectedAssignments.
bool IsProtectedAssignment(const std::string& key) {
    for (std::string_view name : kProtectedAssignments) {
        if (name == key) {
            return true;
        }
    }
    return false;
}

// Seconds as a time limit: 0 (or none) is no limit, a negative time is an
// immediate time-out rather than a very long wait.
ScriptTimeLimit SecondsLimit(std::optional<int32_t> seconds) {
    if (!seconds || *seconds == 0) {
        return std::nullopt;
    }
    // The 64-bit product keeps large counts from overflowing 32 bits. For example, 2 gives 2000 ms
    // and -5 is clamped to 0 ms.
    return std::chrono::milliseconds(std::max<int64_t>(0, int64_t{*seconds} * 1000));
}

// Splits the text at every '|' with no escape character, and empty pieces are kept: "a||b" gives
// "a", "" and "b", "x|" gives "x" and "", and an empty text gives one empty pattern.
std::vector<std::string> SplitPatterns(const std::string& text) {
    std::vector<std::string> patterns;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        // For the last piece bar is npos, so bar - start is huge and substr takes the rest of the
        // text.
        patterns.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) {
            return patterns;
        }
        start = bar + 1;
    }
}

// The script object for the session: every property read or write and every method call is passed
// to m_context.host, after this class applies the protected-setting, range and callback checks.
class CTermObject : public CScriptObject {
public:
    explicit CTermObject(const ScriptObjectContext& context) : m_context(context) {}

    ScriptValue GetProperty(const std::string& name, std::optional<int> index) override;
    void SetProperty(const std::string& name, const ScriptValue& value, std::optional<int> index) override;
    ScriptValue CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments) override;

private:
    using Method = ScriptValue (CTermObject::*)(const std::string&, const std::vector<ScriptValue>&);

    void RefuseInCallback(const std::string& method) const;
    void Store(const std::string& key, std::optional<int> index, const ScriptValue& value);
    void StoreChecked(const std::string& key, const ScriptValue& value);
    ScriptValue Wait(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue Send(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue SendRaw(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue Get(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue DoMenu(const std::string& method, const std::vector<ScriptValue>& arguments);

    // Held by value; its host, interpreter and hostInitiated flag are what every member works
    // through.
    ScriptObjectContext m_context;
};

// A setting the host does not know (GetSetting returns nothing) raises SE_CANNOT_SET_PROPERTY,
// even on a read.
ScriptValue CTermObject::GetProperty(const std::string& name, std::optional<int> index) {
    if (name == kProtectedRead && !ProtectedFunctionsAllowed(m_context)) {
        throw CScriptException(SE_PROTECTED_FUNCTION, name);
    }
    std::optional<ScriptValue> value = m_context.host.GetSetting(name, index);
    if (!value) {
        throw CScriptException(SE_CANNOT_SET_PROPERTY, name);
    }
    return std::move(*value);
}

void CTermObject::SetProperty(const std::string& name, const ScriptValue& value, std::optional<int> index) {
    // The protected check comes first. So for HostScript, a host-started script without permission
    // gets SE_PROTECTED_FUNCTION, and any other script gets SE_CANNOT_SET_PROPERTY from the next
    // check.
    if (IsProtectedAssignment(name) && !ProtectedFunctionsAllowed(m_context)) {
        throw CScriptException(SE_PROTECTED_FUNCTION, name);
    }
    if (name == kUnassignable) {
        throw CScriptException(SE_CANNOT_SET_PROPERTY, name);
    }
    // Only unindexed writes to a setting with a range rule go through StoreChecked; indexed writes
    // go straight to the host.
    if (!index && HasScriptSettingRule(name)) {
        StoreChecked(name, value);
        return;
    }
    Store(name, index, value);
}

void CTermObject::Store(const std::string& key, std::optional<int> index, const ScriptValue& value) {
    // Turns the host's three results into a return or an exception naming the key.
    switch (m_context.host.SetSetting(key, index, value)) {
        case ScriptSettingResult::Stored:
            return;
        case ScriptSettingResult::NotFound:
            throw CScriptException(SE_CANNOT_SET_PROPERTY, key);
        case ScriptSettingResult::InvalidValue:
            throw CScriptException(SE_INVALID_SETTING_VALUE, key);
    }
}

// A setting with a restricted range; Lines and Pages change together, the
// one that shrinks first, so that no step leaves the page memory.
void CTermObject::StoreChecked(const std::string& key, const ScriptValue& value) {
    // A string converts through its leading integer, so "48 lines" is checked as 48; an object or
    // function value raises here.
    const int32_t number = value.ToNumber();
    const ScriptSettingCheck check = CheckScriptSettingValue(key, number);
    if (!check.accepted) {
        throw CScriptException(SE_INVALID_SETTING_VALUE, key);
    }
    // Without a companion, the value is stored as a Number, even when the script gave a string.
    if (!check.companion) {
        Store(key, std::nullopt, ScriptValue::Number(number));
        return;
    }
    // The current value is read before anything is written, because the order of the two stores
    // depends on it.
    const std::optional<ScriptValue> current = m_context.host.GetSetting(key, std::nullopt);
    // A missing or non-number current value counts as not growing, so the key is stored before its
    // companion.
    const bool growing =
        current && current->Kind() == ScriptValueKind::Number && number > current->NumberValue();
    const ScriptValue companionValue = ScriptValue::Number(check.companion->second);
    // For example, current 24 and new 48: the companion is stored first, then 48. From 48 down to
    // 24, 24 is stored first. If the first Store throws, the second is not made.
    if (growing) {
        Store(check.companion->first, std::nullopt, companionValue);
    }
    Store(key, std::nullopt, ScriptValue::Number(number));
    if (!growing) {
        Store(check.companion->first, std::nullopt, companionValue);
    }
}

// A linear lookup with exact, case-sensitive names. Only Wait and Send have lowercase aliases, so
// "get" raises SE_INVALID_METHOD.
ScriptValue CTermObject::CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments) {
    struct Entry {
        std::string_view name;
        Method method;
    };
    static constexpr std::array kMethods{
        Entry{"Wait", &CTermObject::Wait},       Entry{"wait", &CTermObject::Wait},
        Entry{"Send", &CTermObject::Send},       Entry{"send", &CTermObject::Send},
        Entry{"Get", &CTermObject::Get},         Entry{"DoMenu", &CTermObject::DoMenu},
        Entry{"SendRaw", &CTermObject::SendRaw},
    };
    for (const Entry& entry : kMethods) {
        if (entry.name == name) {
            // The name is passed on as the script wrote it, so argument errors name the spelling
            // that was used.
            return (this->*entry.method)(name, arguments);
        }
    }
    throw CScriptException(SE_INVALID_METHOD, name);
}

// A callback runs inside a wait, for each character the wait takes; a wait
// there would take the characters of the wait it runs in.
void CTermObject::RefuseInCallback(const std::string& method) const {
    // Wait and Get call this after reading their arguments, so argument errors are reported before
    // this refusal.
    if (m_context.interpreter.InCallback()) {
        throw CScriptException(SE_NOT_SUPPORTED, method);
    }
}

ScriptValue CTermObject::Wait(const std::string& method, const std::vector<ScriptValue>& arguments) {
    const std::string patterns = StringArgument(arguments, 0, method);
    const ScriptTimeLimit limit = SecondsLimit(OptionalNumberArgument(arguments, 1));
    // Argument 2 is an optional function to call for each character the wait takes.
    ScriptFunction* function = OptionalFunctionArgument(arguments, 2, method);
    RefuseInCallback(method);
    ScriptCharacterCallback callback;
    if (function != nullptr) {
        // The callback receives the character as its first parameter, so a function with no
        // parameters is refused.
        if (function->parameters.empty()) {
            throw CScriptException(SE_PARAMETER_TYPE, function->name);
        }
        CScriptInterpreter& interpreter = m_context.interpreter;
        // The lambda holds the interpreter by reference and the function by pointer, so both must
        // outlive the host's Wait call.
        callback = [&interpreter, function](char character) {
            interpreter.RunCallback(*function, character);
        };
    }
    // The patterns go to the host as a list split at '|', and the host's result is returned as a
    // script string.
    return ScriptValue::String(m_context.host.Wait(SplitPatterns(patterns), limit, callback));
}

ScriptValue CTermObject::Send(const std::string& method, const std::vector<ScriptValue>& arguments) {
    // The text is sent as it is, with no key encoding, unlike SendRaw; the script gets a None
    // value.
    m_context.host.Send(StringArgument(arguments, 0, method));
    return ScriptValue();
}

// Sends the bytes of the text as they are, whatever characters they hold (a
// user id or a password): the text goes to the session in key notation,
// which the session decodes back to exactly these bytes.
ScriptValue CTermObject::SendRaw(const std::string& method, const std::vector<ScriptValue>& arguments) {
    std::string text = StringArgument(arguments, 0, method);
    // EncodeSequence rewrites text in place before it is sent.
    EncodeSequence(text);
    m_context.host.Send(text);
    return ScriptValue();
}

ScriptValue CTermObject::Get(const std::string& method, const std::vector<ScriptValue>& arguments) {
    const int32_t count = NumberArgument(arguments, 0, method);
    const ScriptTimeLimit limit = SecondsLimit(OptionalNumberArgument(arguments, 1));
    // A count of 0 or below raises SE_GET_INVALID_LENGTH before any waiting starts.
    if (count <= 0) {
        throw CScriptException(SE_GET_INVALID_LENGTH);
    }
    // The count is positive here, so the cast to size_t keeps its value; a count above the
    // interpreter's string limit is refused.
    if (static_cast<size_t>(count) > m_context.interpreter.MaxStringLength()) {
        throw CScriptException(SE_STRING_TOO_LONG);
    }
    RefuseInCallback(method);
    return ScriptValue::String(m_context.host.Get(count, limit));
}

ScriptValue CTermObject::DoMenu(const std::string& method, const std::vector<ScriptValue>& arguments) {
    const std::string path = StringArgument(arguments, 0, method);
    // The host returns false for a path it cannot find, and the path is named in the error.
    if (!m_context.host.DoMenu(path)) {
        throw CScriptException(SE_MENU_NOT_FOUND, path);
    }
    return ScriptValue();
}

}  // namespace

bool ProtectedFunctionsAllowed(const ScriptObjectContext& context) {
    // A script the user started is always allowed; only host-started scripts are checked.
    if (!context.hostInitiated) {
        return true;
    }
    const std::optional<ScriptValue> allowed = context.host.GetSetting("HostScript", std::nullopt);
    // HostScript must hold a nonzero Number. A string such as "1" gives false, because its kind is
    // checked before its value.
    return allowed && allowed->Kind() == ScriptValueKind::Number && allowed->NumberValue() != 0;
}

std::unique_ptr<CScriptObject> MakeTermObject(const ScriptObjectContext& context) {
    // The context is copied into the new object.
    return std::make_unique<CTermObject>(context);
}
