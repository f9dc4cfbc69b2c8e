#include "script/login_script.h"

#include <string_view>

#include "settings/session_schema.h"

namespace {

// The default login script of earlier versions, as their session files hold it.
constexpr std::string_view kEarlierDefaultLoginScript =
    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\n"
    "term.Send(term.UserID+\"<CR>\");\r\n"
    "term.Wait(\"word:|WORD:\");\r\n"
    "term.Send(term.Password+\"<CR>\");\r\n";

// The text without CR characters and without blanks and line ends at its end,
// so that a copy whose line ends were changed is still recognised.
std::string Normalised(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '\r') {
            result.push_back(c);
        }
    }
    while (!result.empty() && (result.back() == '\n' || result.back() == ' ' || result.back() == '\t')) {
        result.pop_back();
    }
    return result;
}

}  // namespace

std::string LoginScriptToRun(const std::string& script) {
    if (Normalised(script) == Normalised(kEarlierDefaultLoginScript)) {
        return kDefaultLoginScript;
    }
    return script;
}
