// Runs one script: parses a top-level statement, executes it, discards its
// tree, and goes on until the end of the text, a top-level `return`, an
// error or a stop request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/builtins.h"
#include "script/error.h"
#include "script/interpreter.h"
#include "script/parser.h"

enum class ScriptOutcome {
    Finished,  // the end of the text or a top-level return
    Failed,    // a script error; see Error()
    Stopped,   // the host asked the script to stop
};

class CScriptRunner {
public:
    // The name of a script given as text rather than as a file.
    static constexpr const char* kTextScriptName = "<No Name>";

    CScriptRunner(IScriptHost& host, std::string name, std::string text, bool hostInitiated,
                  size_t maxStringLength = CScriptInterpreter::kDefaultMaxStringLength);
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;
    ~CScriptRunner();

    // Runs the script to its end; open files are closed when it ends.
    ScriptOutcome Run();

    // The error that ended the script, with its name and line filled in.
    const std::optional<CScriptException>& Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    bool HostInitiated() const { return m_hostInitiated; }
    ScriptScope& Globals() { return m_globals; }

private:
    void RunStatements();
    void Release();

    IScriptHost& m_host;
    std::string m_name;
    std::string m_text;
    bool m_hostInitiated;
    ScriptScope m_globals;
    std::vector<std::unique_ptr<ScriptFunction>> m_functions;
    std::unique_ptr<CScriptObjects> m_objects;
    CScriptInterpreter m_interpreter;
    CScriptParser m_parser;
    std::optional<CScriptException> m_error;
};
