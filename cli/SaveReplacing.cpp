#include "SaveReplacing.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "StlModel.h"
#include "Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// ".NAME.XXXXXXXX.tmp" beside the target: hidden, and on the same file
// system, so the rename is atomic. The clock and a counter make it unlikely
// to exist; an existing one is passed over, never overwritten.
std::string temporaryPathBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const fs::path targetPath = utf8Path(target);
    const std::string folder =
        targetPath.has_parent_path() ? targetPath.parent_path().u8string() + "/" : "";
    const std::string name = targetPath.filename().u8string();
    std::error_code error;
    for (;;) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::string candidate = folder + "." + name + "." +
                                      std::to_string((unsigned(ticks) ^ counter++) & 0xFFFFFFFu) +
                                      ".tmp";
        if (!fs::exists(utf8Path(candidate), error)) return candidate;
    }
}

// The writer's message names the path it wrote; the user asked for target.
std::string namingTarget(const std::string& message, const std::string& written,
                         const std::string& target) {
    if (message.size() >= written.size() &&
        message.compare(message.size() - written.size(), written.size(), written) == 0) {
        return message.substr(0, message.size() - written.size()) + target;
    }
    return message;
}

}  // namespace

bool saveReplacing(StlModel& model, const std::string& outPath, bool binary,
                   const Matrix4* transform, std::string& errorMessage) {
    std::error_code error;
    const fs::path target = utf8Path(outPath);
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (model.save(outPath.c_str(), binary, transform)) return true;
        errorMessage = model.getErrorMessage();
        return false;
    }
    const std::string temporary = temporaryPathBeside(outPath);
    if (!model.save(temporary.c_str(), binary, transform)) {
        errorMessage = namingTarget(model.getErrorMessage(), temporary, outPath);
        fs::remove(utf8Path(temporary), error);
        return false;
    }
    // The new file takes the permissions of the one it replaces.
    if (fs::exists(status)) fs::permissions(utf8Path(temporary), status.permissions(), error);
    fs::rename(utf8Path(temporary), target, error);
    if (error) {
        errorMessage = "Failed to replace the file: " + outPath;
        fs::remove(utf8Path(temporary), error);
        return false;
    }
    return true;
}
