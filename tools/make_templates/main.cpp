// make_templates FOLDER: writes the session templates shipped with the terminal
// program into FOLDER. Each template starts from the default settings and the
// default key map and changes the few settings listed for it; the files are
// written by the session file writer, so they always match the program's own
// format. A key the schema does not know or a value it does not allow stops the
// build, so a template never ships with a setting silently dropped.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "keyboard/key_map.h"
#include "settings/session_settings.h"
#include "settings/setting_values.h"
#include "settings/templates.h"

namespace {

struct TemplateSetting {
    const char* key;
    int32_t value;
};

struct TemplateDefinition {
    const char* name;
    std::initializer_list<TemplateSetting> settings;
};

// TermID: 0 VT420, 5 VT100. HostType 2 is the Local loop-back.
const TemplateDefinition kTemplates[] = {
    {kDefaultTemplateName, {}},
    {"VT420 132 Columns", {{"TermID", 0}, {"Columns", 132}}},
    {"VT420 48 Lines", {{"TermID", 0}, {"Lines", 48}, {"Pages", 3}}},
    {"VT100", {{"TermID", 5}}},
    {"Local", {{"HostType", 2}}},
};

bool Apply(CSessionSettings& settings, const TemplateDefinition& definition) {
    for (const TemplateSetting& setting : definition.settings) {
        const int index = settings.FindIndexByKey(setting.key);
        if (index < 0 || settings.Row(index).Kind() != SK_INT || !IsValidSettingValue(index, setting.value)) {
            std::fprintf(stderr, "make_templates: %s: bad setting %s=%d\n", definition.name, setting.key,
                         static_cast<int>(setting.value));
            return false;
        }
        settings.SetInt(index, setting.value);
    }
    return true;
}

bool Write(const TemplateDefinition& definition, const std::string& folder) {
    CSessionSettings settings;
    const KeyMap keys;
    if (!Apply(settings, definition)) {
        return false;
    }
    if (!SaveTemplate(settings, keys, definition.name, {}, CTemplateFolders{folder, ""})) {
        std::fprintf(stderr, "make_templates: cannot write %s in %s\n", definition.name, folder.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates FOLDER\n");
        return 2;
    }
    for (const TemplateDefinition& definition : kTemplates) {
        if (!Write(definition, argv[1])) {
            return 1;
        }
    }
    return 0;
}
