/*
 * Takes stamps of a path and compares them with a remembered one at a limited pace. changed() does
 * not store the stamp it is given, so the same difference is reported until remember() is called.
 */
#include "FileWatch.h"

#include <filesystem>
#include <system_error>

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.present == b.present && a.modifiedTicks == b.modifiedTicks && a.size == b.size;
}

bool operator!=(const FileStamp& a, const FileStamp& b) {
    return !(a == b);
}

FileStamp fileStampOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return {};
    FileStamp stamp;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) return {};
    stamp.present = true;
    stamp.modifiedTicks = int64_t(modified.time_since_epoch().count());
    if (fs::is_regular_file(status)) {
        const uintmax_t size = fs::file_size(path, error);
        // An unreadable size becomes 0, while an unreadable time above makes the whole file count
        // as not present.
        stamp.size = error ? 0 : uint64_t(size);
    }
    return stamp;
}

void FileWatch::remember(const FileStamp& stamp) {
    seen = stamp;
}

bool FileWatch::lookDue(double nowSeconds) {
    const double sinceLast = nowSeconds - lastLookSeconds;
    // After a look at 10.0, a call at 10.3 is refused and one at 10.5 is due. A call at 2.0 gives
    // -8 and is due too, rather than waiting for the clock to catch up.
    if (sinceLast >= 0.0 && sinceLast < lookIntervalSeconds) return false;
    lastLookSeconds = nowSeconds;
    return true;
}

bool FileWatch::changed(const FileStamp& current) const {
    return current != seen;
}
