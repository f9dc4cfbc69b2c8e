// `sys`: sounds, sleeping, message boxes, files and commands of the local
// system; and the file objects that OpenFile returns.
#include <array>
#include <chrono>
#include <string_view>

#include "script/builtins.h"
#include "script/error.h"

namespace {

// Wraps one open script file for scripts. Write and Close are its only methods, and after Close
// the file is released and any further call throws SE_NOT_SUPPORTED.
class CFileObject : public CScriptObject {
public:
    explicit CFileObject(std::unique_ptr<IScriptFile> file) : m_file(std::move(file)) {}

    ScriptValue CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments) override {
        // Unknown names are rejected before the closed check, so a misspelt method on a closed
        // file still reports SE_INVALID_METHOD.
        if (name != "Write" && name != "Close") {
            throw CScriptException(SE_INVALID_METHOD, name);
        }
        if (!m_file) {
            throw CScriptException(SE_NOT_SUPPORTED, name);  // the file is closed
        }
        if (name == "Write") {
            // Write's result is not passed on, and the call returns an empty value either way.
            m_file->Write(StringArgument(arguments, 0, name));
        } else {
            m_file->Close();
            // Resetting the pointer frees the file object and marks this object as closed for
            // later calls.
            m_file.reset();
        }
        return ScriptValue();
    }

private:
    std::unique_ptr<IScriptFile> m_file;
};

// Dispatches script calls on sys by name to its methods, which reach the local system through the
// host in the context. OpenFile and System first require protected functions to be allowed.
class CSysObject : public CScriptObject {
public:
    explicit CSysObject(const ScriptObjectContext& context) : m_context(context) {}

    ScriptValue CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments) override;

private:
    using Method = ScriptValue (CSysObject::*)(const std::string&, const std::vector<ScriptValue>&);

    void CheckProtected(const std::string& method) const;
    ScriptValue PlaySound(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue Sleep(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue MessageBox(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue OpenFile(const std::string& method, const std::vector<ScriptValue>& arguments);
    ScriptValue System(const std::string& method, const std::vector<ScriptValue>& arguments);

    ScriptObjectContext m_context;
};

ScriptValue CSysObject::CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments) {
    struct Entry {
        std::string_view name;
        Method method;
    };
    // Both "Sleep" and "sleep" lead to the same method. Names are compared exactly, so any other
    // spelling throws SE_INVALID_METHOD.
    static constexpr std::array kMethods{
        Entry{"PlaySound", &CSysObject::PlaySound}, Entry{"Sleep", &CSysObject::Sleep},
        Entry{"sleep", &CSysObject::Sleep},         Entry{"MessageBox", &CSysObject::MessageBox},
        Entry{"OpenFile", &CSysObject::OpenFile},   Entry{"System", &CSysObject::System},
    };
    for (const Entry& entry : kMethods) {
        if (entry.name == name) {
            // The name the script used is passed on, so argument and protected-function errors
            // report that name, for example "sleep" instead of "Sleep".
            return (this->*entry.method)(name, arguments);
        }
    }
    throw CScriptException(SE_INVALID_METHOD, name);
}

void CSysObject::CheckProtected(const std::string& method) const {
    // ProtectedFunctionsAllowed decides from the context; when it refuses, the method name goes
    // into the error.
    if (!ProtectedFunctionsAllowed(m_context)) {
        throw CScriptException(SE_PROTECTED_FUNCTION, method);
    }
}

ScriptValue CSysObject::PlaySound(const std::string& method, const std::vector<ScriptValue>& arguments) {
    m_context.host.PlaySound(StringArgument(arguments, 0, method));
    return ScriptValue();
}

// A negative time sleeps not at all.
ScriptValue CSysObject::Sleep(const std::string& method, const std::vector<ScriptValue>& arguments) {
    const int32_t milliseconds = NumberArgument(arguments, 0, method);
    // std::max turns a value such as -5 into 0, so the host never gets a negative duration.
    m_context.host.Sleep(std::chrono::milliseconds(std::max(0, milliseconds)));
    return ScriptValue();
}

ScriptValue CSysObject::MessageBox(const std::string& method, const std::vector<ScriptValue>& arguments) {
    m_context.host.MessageBox(StringArgument(arguments, 0, method));
    return ScriptValue();
}

ScriptValue CSysObject::OpenFile(const std::string& method, const std::vector<ScriptValue>& arguments) {
    // The check comes before the arguments are read, so a refused call throws
    // SE_PROTECTED_FUNCTION even when its arguments are also wrong.
    CheckProtected(method);
    const std::string name = StringArgument(arguments, 0, method);
    const std::string mode = StringArgument(arguments, 1, method);
    std::unique_ptr<IScriptFile> file = m_context.host.OpenFile(name, mode);
    if (!file) {
        throw CScriptException(SE_CANNOT_OPEN_FILE, name);
    }
    // The file object is added to the context's object table, and the script gets back a value
    // that refers to it.
    return ScriptValue::Object(m_context.objects.Add(std::make_unique<CFileObject>(std::move(file))));
}

ScriptValue CSysObject::System(const std::string& method, const std::vector<ScriptValue>& arguments) {
    CheckProtected(method);
    // The host's result for the command is returned to the script as a number.
    return ScriptValue::Number(m_context.host.System(StringArgument(arguments, 0, method)));
}

}  // namespace

std::unique_ptr<CScriptObject> MakeSysObject(const ScriptObjectContext& context) {
    // Each call builds a new sys object that holds its own copy of the context structure.
    return std::make_unique<CSysObject>(context);
}
