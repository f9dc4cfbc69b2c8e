// The built-in objects: `term` (the session), `sys` (the local system) and
// the file objects that `sys.OpenFile` returns.
#pragma once

#include <memory>

#include "script/host.h"
#include "script/interpreter.h"
#include "script/object.h"

// What the built-in objects of one script share.
struct ScriptObjectContext {
    IScriptHost& host;
    CScriptInterpreter& interpreter;
    CScriptObjects& objects;
    bool hostInitiated;
};

// True when the script may use protected functions: it was started by the
// user, or the session's HostScript setting allows the host to.
bool ProtectedFunctionsAllowed(const ScriptObjectContext& context);

std::unique_ptr<CScriptObject> MakeTermObject(const ScriptObjectContext& context);
std::unique_ptr<CScriptObject> MakeSysObject(const ScriptObjectContext& context);
