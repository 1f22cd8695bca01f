/*
 * Gathers the extension names the driver reports into one sorted list, then fills the entry-point
 * variables that list calls for. Construction runs the two steps in that order, since loading
 * walks the collected names. Each name is compared with the guard rows of the entry-point table,
 * and the rows under a matching guard are looked up and stored.
 */
#include "GlExtensionRegistry.h"

#include <algorithm>
#include <cctype>

#include "GlEntryPointTable.h"

namespace {

char lowercase(char c) {
    // tolower is undefined for negative values other than EOF, which a signed char above 0x7F
    // would give.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Only the space separates names: drivers use nothing else, and a tab or line
// break inside a name must not make up a name the driver never wrote.
void appendNames(const char* text, std::vector<std::string>& names) {
    const std::string all(text);
    std::size_t start = all.find_first_not_of(' ');
    while (start != std::string::npos) {
        const std::size_t end = all.find(' ', start);
        names.push_back(all.substr(start, end == std::string::npos ? end : end - start));
        // For "A  B" the first name ends at 1 and the search resumes at 3; the last name has end
        // npos, from which this returns npos and stops the loop.
        start = all.find_first_not_of(' ', end);
    }
}

void fetchGroupsGuardedBy(const std::string& name) {
    const WindowSystemGl& driver = windowSystemGl();
    bool inMatchingGroup = false;
    for (const GlEntryPointRow& row : glEntryPointTable()) {
        if (row.guard != nullptr) {
            // A guard row sets the flag for the rows below it; the scan runs on, so a later group
            // with the same guard is fetched too.
            inMatchingGroup = name == row.guard;
        } else if (inMatchingGroup) {
            row.store(driver.lookUpEntryPoint(row.name));
        }
    }
}

}  // namespace

GlExtensionRegistry& GlExtensionRegistry::instance() {
    static GlExtensionRegistry registry;
    return registry;
}

GlExtensionRegistry::GlExtensionRegistry() {
    collectExtensionNames();
    loadEntryPoints();
}

bool GlExtensionRegistry::hasExtension(const std::string& name) const {
    const std::string wanted = lowercaseCopy(name);
    for (const std::string& listed : extensionNames) {
        // The size test keeps std::equal from reading past the end of wanted, which is already
        // lowercase.
        if (listed.size() == wanted.size() &&
            std::equal(listed.begin(), listed.end(), wanted.begin(),
                       [](char a, char b) { return lowercase(a) == b; })) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string>& GlExtensionRegistry::listExtensions() {
    if (extensionNames.empty()) collectExtensionNames();
    return extensionNames;
}

std::string GlExtensionRegistry::lowercaseCopy(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = lowercase(c);
    return lower;
}

void GlExtensionRegistry::collectExtensionNames() {
    const WindowSystemGl& driver = windowSystemGl();
    const GLubyte* glNames = driver.glString(GL_EXTENSIONS);
    if (glNames == nullptr) return;
    appendNames(reinterpret_cast<const char*>(glNames), extensionNames);

    void* device = driver.currentDevice();
    const GlEntryPointRow& query = extensionsStringEntryPoint();
    const GlEntryPoint queryAddress = driver.lookUpEntryPoint(query.name);
    // Must precede the extensionString call below, which reads the variable this fills.
    query.store(queryAddress);
    if (device != nullptr && queryAddress != nullptr) {
        const char* windowSystemNames = driver.extensionString(device);
        if (windowSystemNames != nullptr) appendNames(windowSystemNames, extensionNames);
    }
    // std::string compares through char_traits<char>, which orders bytes as
    // unsigned char: plain byte order, case not folded.
    std::sort(extensionNames.begin(), extensionNames.end());
}

void GlExtensionRegistry::loadEntryPoints() {
    for (const std::string& name : extensionNames) fetchGroupsGuardedBy(name);
}
