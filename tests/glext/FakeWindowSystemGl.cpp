/*
 * Points windowSystemGl() at free functions that log each call in the installed instance and
 * answer from its fields. These functions find the instance through one shared pointer, which the
 * constructor sets and the destructor nulls. Only one instance may therefore live at a time: a
 * second would take the pointer over, and whichever died first would null it for both.
 */
#include "FakeWindowSystemGl.h"

#include <cstdint>
#include <functional>

#include "EntryPointVariables.h"
#include "GlEntryPointTable.h"

namespace {

FakeWindowSystemGl* installed = nullptr;

const GLubyte* glString(GLenum) {
    installed->calls.push_back("glGetString");
    return reinterpret_cast<const GLubyte*>(installed->glExtensions);
}

GlEntryPoint lookUpEntryPoint(const char* name) {
    installed->calls.push_back(std::string("lookUp ") + name);
    if (installed->unresolvedNames.count(name) != 0) return nullptr;
    return FakeWindowSystemGl::addressFor(name);
}

void* currentDevice() {
    installed->calls.push_back("currentDevice");
    // Any non-null pointer will do as a device, since extensionString ignores its argument.
    return installed->deviceCurrent ? installed : nullptr;
}

const char* extensionString(void*) {
    installed->calls.push_back("extensionString");
    return installed->windowSystemExtensions;
}

bool setSwapInterval(int interval) {
    installed->calls.push_back("setSwapInterval " + std::to_string(interval));
    return installed->swapIntervalSet;
}

}  // namespace

FakeWindowSystemGl::FakeWindowSystemGl() {
    installed = this;
    windowSystemGl() =
        WindowSystemGl{glString, lookUpEntryPoint, currentDevice, extensionString, setSwapInterval};
}

FakeWindowSystemGl::~FakeWindowSystemGl() {
    // The native binding goes back before the pointer is nulled, as the fake functions dereference
    // it unchecked.
    windowSystemGl() = nativeWindowSystemGl();
    clearAllEntryPoints();
    installed = nullptr;
}

std::vector<std::string> FakeWindowSystemGl::groupLookups() const {
    const std::string prefix = "lookUp ";
    const std::string extensionsStringLookup = prefix + extensionsStringEntryPoint().name;
    std::vector<std::string> names;
    for (const std::string& call : calls) {
        // "lookUp glGenBuffers" yields "glGenBuffers", while "currentDevice" fails the prefix
        // test.
        if (call.compare(0, prefix.size(), prefix) == 0 && call != extensionsStringLookup) {
            names.push_back(call.substr(prefix.size()));
        }
    }
    return names;
}

GlEntryPoint FakeWindowSystemGl::addressFor(const std::string& name) {
    // Aligned and never zero; distinct for the few hundred names of the table.
    const std::uintptr_t address = (std::hash<std::string>{}(name) | 1u) << 4;
    return reinterpret_cast<GlEntryPoint>(address);
}
