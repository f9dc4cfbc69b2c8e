/*
 * Runs one script to its end. The constructor creates the term and sys objects, binds them in
 * globals and in the interpreter, and Run alternates parsing and executing top-level statements
 * until the text ends, a statement returns, a stop is requested or an exception escapes. Each way
 * of ending becomes an outcome, and Release then drops the script's objects and functions.
 */
#include "script/runner.h"

#include <utility>

CScriptRunner::CScriptRunner(IScriptHost& host, std::string name, std::string text, bool hostInitiated,
                             size_t maxStringLength)
    : m_host(host),
      m_name(std::move(name)),
      m_text(std::move(text)),
      m_hostInitiated(hostInitiated),
      m_objects(std::make_unique<CScriptObjects>()),
      m_interpreter(host, maxStringLength),
      m_parser(m_text, m_globals, m_functions) {
    const ScriptObjectContext context{m_host, m_interpreter, *m_objects, m_hostInitiated};
    CScriptObject* term = m_objects->Add(MakeTermObject(context));
    CScriptObject* sys = m_objects->Add(MakeSysObject(context));
    m_globals.SetLocal("term", ScriptValue::Object(term));
    m_globals.SetLocal("sys", ScriptValue::Object(sys));
    m_interpreter.BindObjects(term, sys);
}

CScriptRunner::~CScriptRunner() = default;

ScriptOutcome CScriptRunner::Run() {
    ScriptOutcome outcome = ScriptOutcome::Finished;
    try {
        RunStatements();
    } catch (CScriptException& error) {
        if (error.Line() == 0) {
            error.SetLine(m_interpreter.CurrentLine());
        }
        error.SetScriptName(m_name);
        m_error = std::move(error);
        outcome = ScriptOutcome::Failed;
    } catch (const CScriptStopped&) {
        outcome = ScriptOutcome::Stopped;
    } catch (const std::exception& failure) {
        // Out of memory or a failure of the system below: the script ends
        // with an error report rather than taking its thread down.
        CScriptException error(SE_OTHER, failure.what(), m_interpreter.CurrentLine());
        error.SetScriptName(m_name);
        m_error = std::move(error);
        outcome = ScriptOutcome::Failed;
    }
    Release();
    return outcome;
}

void CScriptRunner::RunStatements() {
    for (;;) {
        // A stop request is checked once before each top-level statement.
        if (m_host.StopRequested()) {
            throw CScriptStopped{};
        }
        std::unique_ptr<ScriptStatement> statement = m_parser.ParseStatement();
        // A Return flow at the top level ends the script as the end of the text does.
        if (statement->isEnd || m_interpreter.Execute(*statement, m_globals) == ScriptFlow::Return) {
            return;
        }
    }
}

// Frees the objects (closing open files) and the functions as the script ends.
void CScriptRunner::Release() {
    // The interpreter is unbound first so it holds no pointers into the objects destroyed below; a
    // fresh empty container keeps m_objects non-null.
    m_interpreter.BindObjects(nullptr, nullptr);
    m_globals = ScriptScope();
    m_functions.clear();
    m_objects = std::make_unique<CScriptObjects>();
}
