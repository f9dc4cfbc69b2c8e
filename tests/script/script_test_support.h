// Runs scripts against the fake host and reports how they ended.
#pragma once

#include <string>

#include "script/runner.h"
#include "tests/script/fake_script_host.h"

struct ScriptRunResult {
    ScriptOutcome outcome = ScriptOutcome::Finished;
    int code = 0;  // 0 when the script ended without an error
    int line = 0;
    std::string text;
    std::string report;
};

inline ScriptRunResult RunTestScript(CFakeScriptHost& host, const std::string& text,
                                     bool hostInitiated = false,
                                     const std::string& name = CScriptRunner::kTextScriptName) {
    CScriptRunner runner(host, name, text, hostInitiated);
    ScriptRunResult result;
    result.outcome = runner.Run();
    if (const auto& error = runner.Error()) {
        result.code = error->Code();
        result.line = error->Line();
        result.text = error->Text();
        result.report = FormatScriptErrorReport(*error);
    }
    return result;
}

// A host whose setting "R" records whatever a script assigns to term.R.
inline CFakeScriptHost CapturingHost() {
    CFakeScriptHost host;
    host.captured["R"] = ScriptValue();
    return host;
}

// "n:7" for the number 7, "s:abc" for a string, "none" otherwise.
inline std::string Describe(const ScriptValue& value) {
    switch (value.Kind()) {
        case ScriptValueKind::Number:
            return "n:" + std::to_string(value.NumberValue());
        case ScriptValueKind::String:
            return "s:" + value.Text();
        default:
            return "none";
    }
}
