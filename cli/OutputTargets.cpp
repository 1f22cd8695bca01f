#include "OutputTargets.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include <stlmesh/ShownName.h>

#include "Utf8Path.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using stlmesh::shownName;

namespace {

// The inputs by device and inode, so each output is looked up once however
// many files there are. Windows has no such numbers at hand: there an output
// is compared with its own input.
class InputIdentities {
public:
    explicit InputIdentities(const std::vector<std::string>& inputs) : paths(inputs) {
#ifndef _WIN32
        for (size_t i = 0; i < inputs.size(); ++i) {
            struct stat status;
            if (::stat(inputs[i].c_str(), &status) == 0)
                identities.emplace(std::make_pair(status.st_dev, status.st_ino), i);
        }
#endif
    }

    // The input that `output` is, or -1.
    long inputThatIs(const std::string& output, size_t index) const {
#ifndef _WIN32
        (void)index;
        struct stat status;
        if (::stat(output.c_str(), &status) != 0) return -1;
        const auto found = identities.find(std::make_pair(status.st_dev, status.st_ino));
        return found == identities.end() ? -1 : long(found->second);
#else
        std::error_code error;
        const bool same =
            index < paths.size() &&
            std::filesystem::equivalent(utf8Path(paths[index]), utf8Path(output), error) && !error;
        return same ? long(index) : -1;
#endif
    }

private:
    const std::vector<std::string>& paths;
#ifndef _WIN32
    std::map<std::pair<dev_t, ino_t>, size_t> identities;
#endif
};

// The spelling of a path that two names of one new file share. POSIX paths
// are bytes, whatever their encoding.
std::string spellingOf(const std::string& path) {
#ifdef _WIN32
    return utf8Path(path).lexically_normal().u8string();
#else
    return std::filesystem::path(path).lexically_normal().string();
#endif
}

}  // namespace

std::string outputTargetProblem(const std::vector<std::string>& inputs,
                                const std::vector<std::string>& outputs) {
    const InputIdentities identities(inputs);
    std::map<std::string, size_t> writtenFor;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const long input = identities.inputThatIs(outputs[i], i);
        if (input >= 0) {
            return shownName(outputs[i]) + ": is the input file " +
                   shownName(inputs[size_t(input)]);
        }
        const auto [earlier, isNew] = writtenFor.emplace(spellingOf(outputs[i]), i);
        if (!isNew && i < inputs.size()) {
            return shownName(outputs[i]) + ": would be written for two inputs, " +
                   shownName(inputs[earlier->second]) + " and " + shownName(inputs[i]);
        }
    }
    return "";
}
