#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "AsciiStlParser.h"
#include "CornerWelder.h"
#include "FacetCorners.h"
#include "NumberToken.h"
#include "RecordCorners.h"
#include "StlModel.h"

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kCountBytes = 4;
constexpr size_t kRecordBytes = RecordCorners::kRecordBytes;
// Corner numbers are 32-bit: records beyond this many could not be indexed.
constexpr uint64_t kMostRecords = UINT32_MAX / 3;

// Paths are UTF-8, on Windows too (the programs' manifest makes it the code
// page that fopen uses); std::filesystem must be told, since it would read a
// narrow path there in the C locale and fail on every non-ASCII name. On
// Windows a byte sequence that is not UTF-8 names no file: the empty path.
std::filesystem::path filesystemPath(const std::string& path) {
    try {
        return std::filesystem::u8path(path);
    } catch (const std::exception&) {
        return {};
    }
}

// Opens a file the way the readers do. Only a regular file counts as opening:
// a directory opens on POSIX but holds no bytes, and a device or pipe can
// deliver bytes without end.
bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(filesystemPath(path), error);
}

std::FILE* openForReading(const std::string& path, const char* mode) {
    return isRegularFile(path) ? std::fopen(path.c_str(), mode) : nullptr;
}

// The file's size in bytes, 0 when it cannot be told. Bounds every read and
// allocation by what the file really holds.
uint64_t fileSize(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(filesystemPath(path), error);
    return error ? 0 : uint64_t(size);
}

uint32_t littleEndianUint32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// Skips the header and returns the count, or 0 when it was not read in full
// or has the top bit set (the format's count is signed).
uint64_t readRecordCount(std::FILE* file) {
    unsigned char head[kHeaderBytes + kCountBytes];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return 0;
    const uint32_t count = littleEndianUint32(head + kHeaderBytes);
    return count <= uint32_t(INT32_MAX) ? count : 0;
}

// Reads at most recordCount records as bytes into storage, which is resized
// to hold them. Returns the number of whole records read: none when the
// memory cannot be had.
uint32_t readRecords(std::FILE* file, uint64_t recordCount, std::vector<float>& storage) {
    const size_t byteCount = size_t(recordCount * kRecordBytes);
    try {
        storage.resize((byteCount + sizeof(float) - 1) / sizeof(float));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return uint32_t(std::fread(storage.data(), 1, byteCount, file) / kRecordBytes);
}

// Whole records between the count and the end of the file.
uint64_t recordsPresent(uint64_t size) {
    return size > kHeaderBytes + kCountBytes ? (size - kHeaderBytes - kCountBytes) / kRecordBytes
                                             : 0;
}

}  // namespace

bool StlModel::read(const char* path) {
    if (path == nullptr) {
        errorMessage = "File name is not defined.";
        return false;
    }
    const std::string fullPath(path);
    const size_t separator = fullPath.find_last_of("/\\");
    filePath = separator == std::string::npos ? std::string() : fullPath.substr(0, separator + 1);
    fileName = separator == std::string::npos ? fullPath : fullPath.substr(separator + 1);

    const std::string joinedPath = filePath + fileName;
    std::FILE* probe = openForReading(joinedPath, "r");
    if (probe == nullptr) {
        errorMessage = "Failed to open a STL file to read: " + joinedPath;
        return false;
    }
    char head[5];
    const bool isAscii =
        std::fread(head, 1, sizeof head, probe) == 5 && std::memcmp(head, "solid", 5) == 0;
    std::fclose(probe);
    return isAscii ? readAscii(path) : readBinary(path);
}

// The text is parsed block by block into a compact soup (positions and the
// facet of each corner), which is then welded where it lies. Text mode, as
// the format is text: where the platform turns CR LF into LF, so does this
// reader.
bool StlModel::readAscii(const char* path) {
    std::FILE* file = openForReading(path, "r");
    if (file == nullptr) {
        errorMessage = "Failed to open a STL ASCII file to read.";
        return false;
    }
    releaseMeshArrays();
    {
        std::vector<float> positions;
        std::vector<uint32_t> cornerFacets;
        AsciiStlParser(positions, cornerFacets, faceNormals).parseFile(file, fileSize(path));
        std::fclose(file);
        weldFacetCorners(FacetCorners(positions.data(), cornerFacets.data(), faceNormals.data()),
                         uint32_t(cornerFacets.size()));
    }
    buildInterleavedArray();
    computeBoundingBox();
    return true;
}

// All records are read with one read and welded where they lie, with no soup
// in between. They are read into the interleaved array's memory, which is
// free once they are welded: the array is then built in pages that the read
// has mapped already, rather than in fresh ones.
bool StlModel::readBinary(const char* path) {
    std::FILE* file = openForReading(path, "rb");
    if (file == nullptr) {
        errorMessage = "Failed to open a STL binary file to read.";
        return false;
    }
    releaseMeshArrays();
    // Never trust the count: read and allocate only what the file holds.
    const uint64_t recordCount =
        std::min({readRecordCount(file), recordsPresent(fileSize(path)), kMostRecords});
    const uint32_t recordsRead = readRecords(file, recordCount, interleavedArray);
    std::fclose(file);
    const auto* records = reinterpret_cast<const unsigned char*>(interleavedArray.data());
    faceNormals.resize(recordsRead);
    for (uint32_t k = 0; k < recordsRead; ++k) {
        faceNormals[k] = RecordCorners::float3At(records + size_t(k) * kRecordBytes);
    }
    weldFacetCorners(RecordCorners(records), 3 * recordsRead);
    buildInterleavedArray();
    computeBoundingBox();
    return true;
}

// The weld of a fresh soup, straight from where the reader holds it: the
// result is the one buildIndexedMesh gives on the soup laid out in the
// arrays, without laying it out.
template <class Corners>
void StlModel::weldFacetCorners(const Corners& corners, uint32_t cornerCount) {
    emptyScratch();
    cornerWeldMap.resize(cornerCount);
    for (uint32_t corner = cornerCount - cornerCount % 3; corner < cornerCount; ++corner) {
        cornerWeldMap[corner] = corner;
    }
    CornerWelder<Corners>::findRepresentatives(corners, cornerCount - cornerCount % 3,
                                               cornerWeldMap.data());
    CornerWelder<Corners>::emit(corners, cornerCount, cornerWeldMap.data(), vertices, normals,
                                indices);
    emptyScratch();
}

float StlModel::parseFloat(const std::string& token) {
    return NumberToken::toFloat(token.data(), token.data() + token.size());
}
