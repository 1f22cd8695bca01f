#pragma once

#include <cstdint>
#include <string>

// Notices that a file changed on disk, so the viewer can show what a slicer
// or a CAD export has just written. Looking is cheap but not free (one stat),
// so it is paced: at most one look per interval.

// What a file looked like at one moment. Any difference counts as a change:
// a file removed, created again, rewritten or only touched.
struct FileStamp {
    bool present = false;       // whether the path could be examined at all
    int64_t modifiedTicks = 0;  // modification time, in the file system clock's units
    uint64_t size = 0;          // bytes; 0 for a directory
};

bool operator==(const FileStamp& a, const FileStamp& b);
bool operator!=(const FileStamp& a, const FileStamp& b);

// The stamp of `path` now; never throws. A path that names nothing, or that
// cannot be examined, is not present.
FileStamp fileStampOf(const std::string& path);

// Paces the looks at one file and tells whether what a look saw differs from
// what was seen before. Times are seconds on any clock that the caller keeps
// reading, such as the animation clock.
class FileWatch {
public:
    // At most two looks a second: a change shows at once to a person, and an
    // idle viewer stats its file twice a second, not once a frame.
    static constexpr double lookIntervalSeconds = 0.5;

    // Takes `stamp` as what the file looks like now, as after reading it.
    void remember(const FileStamp& stamp);

    // Whether a look is due at `nowSeconds`: an interval after the last one
    // that was due (or at once when the clock went backwards). A due look
    // counts as taken.
    bool lookDue(double nowSeconds);

    // Whether `current` differs from the stamp remembered.
    bool changed(const FileStamp& current) const;

private:
    FileStamp seen;
    double lastLookSeconds = 0.0;
};
