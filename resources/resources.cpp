/*
 * Registers the compiled-in resource bundle and finds the user manual by trying two fixed paths in
 * order.
 */
#include "resources/resources.h"

#include <QtCore/QtGlobal>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

void InitZorvaneResources() {
    Q_INIT_RESOURCE(zorvane);
}

std::string UserManualFile(const std::string& programFolder) {
    if (programFolder.empty()) {
        return "";
    }
    fs::path program = fs::path(programFolder).lexically_normal();
    // lexically_normal keeps a trailing separator, so "/opt/app/bin/" has an empty filename;
    // parent_path then yields "/opt/app/bin", whose parent gives
    // "/opt/app/share/zorvane/index.htm".
    if (!program.has_filename()) {
        program = program.parent_path();  // drop a trailing '/'
    }
    const fs::path candidates[] = {program.parent_path() / "share" / "zorvane" / "index.htm",
                                   program / "index.htm"};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate.string();
        }
    }
    return "";
}
