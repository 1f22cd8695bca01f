/*
 * Finds the model to open when none is named and holds the messages for when there is none. The
 * file name and the installed folder are fixed by build macros, though findDefaultModel takes the
 * folder as an argument.
 */
#include "DefaultModel.h"

#include <filesystem>
#include <system_error>

const char* const defaultModelName = STLVIEW_DEFAULT_MODEL;

const char* const installedModelFolder = STLVIEW_INSTALLED_MODEL_FOLDER;

namespace {

bool hasEntry(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::string findDefaultModel(const std::string& installedFolder) {
    if (hasEntry(defaultModelName)) return defaultModelName;
    const std::filesystem::path installed =
        std::filesystem::path(installedFolder) / defaultModelName;
    // Joining an empty folder with the name gives the bare name, which would only look in the
    // working directory again.
    if (!installedFolder.empty() && hasEntry(installed)) return installed.string();
    return "";
}

const char* const noModelLines[] = {
    "No model to show.",
    "Open an STL file with: stlview FILE.stl",
    "or from a file manager.",
};
// The header declares the array without its length, so users need this count to walk it.
const size_t noModelLineCount = sizeof noModelLines / sizeof noModelLines[0];

void printNoModelHint(std::ostream& errors) {
    errors << "stlview: no model to show: " << defaultModelName
           << " is neither in the working directory nor in " << installedModelFolder << "\n"
           << "stlview: open an STL file with 'stlview FILE.stl', or from a file manager"
           << std::endl;
}
