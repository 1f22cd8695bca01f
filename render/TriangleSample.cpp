/*
 * Turns an STL file into a bounded set of unwelded triangles with their box. readTriangleSample
 * opens the file and, by its first five bytes, hands it to sampleAscii or sampleBinary; both
 * append through addTriangle, and boxOf runs last over what was gathered. The binary path reads at
 * absolute offsets through a RecordReader, while the text path streams lines from the start. A
 * read that fails midway leaves the triangles gathered so far in the sample, with no box computed.
 */
#include "TriangleSample.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// A binary STL opens with 80 bytes of free text and a 32-bit count, hence 84. A record is twelve
// floats (48 bytes) and two attribute bytes, which addRecord passes over.
const uint64_t headerBytes = 84;
const uint64_t recordBytes = 50;
// Records this close together are read in long runs and picked from memory;
// farther apart, each is read on its own. A positioned read costs about 2 us
// here, the time to copy some 16 KiB from the page cache.
const uint64_t denseGapBytes = 16384;
const size_t runBytes = size_t(1) << 20;

void addTriangle(const float normal[3], const float corners[9], TriangleSample& sample) {
    for (int corner = 0; corner < 3; ++corner) {
        sample.interleaved.insert(sample.interleaved.end(), corners + 3 * corner,
                                  corners + 3 * corner + 3);
        sample.interleaved.insert(sample.interleaved.end(), normal, normal + 3);
        // The size before the push is the new vertex's own number: the first triangle gets 0, 1,
        // 2, the second 3, 4, 5.
        sample.indices.push_back(uint32_t(sample.indices.size()));
    }
}

bool seekTo(std::FILE* file, uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

// Returns 0 on failure as well as for an empty file, and leaves the stream at its end.
uint64_t fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
#if defined(_WIN32)
    const int64_t size = _ftelli64(file);
#else
    const int64_t size = ftello(file);
#endif
    return size > 0 ? uint64_t(size) : 0;
}

// One positioned read, straight from the file: no stream buffer in between,
// so a far record costs one small read, not a buffer's worth.
size_t readAt(std::FILE* file, uint64_t offset, unsigned char* bytes, size_t count) {
#if defined(_WIN32)
    if (!seekTo(file, offset)) return 0;
    return std::fread(bytes, 1, count, file);
#else
    size_t done = 0;
    while (done < count) {
        // pread leaves the stream position alone and may deliver less than asked, so the loop goes
        // on until 0 (end of file) or an error; the caller sees either as a short count.
        const ssize_t got = pread(fileno(file), bytes + done, count - done, off_t(offset + done));
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
#endif
}

uint32_t readLittleEndian32(const unsigned char* bytes) {
    // Each byte is widened before its shift, so a high top byte cannot reach the sign bit of an
    // int. Bytes 10 27 00 00 (hex) give 10000.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// STL floats are little-endian IEEE singles, as on every platform we build.
void addRecord(const unsigned char* record, TriangleSample& sample) {
    float values[12];
    // Copied rather than cast, because a record may start at an address not aligned for floats.
    // The normal comes first, then the nine corner coordinates.
    std::memcpy(values, record, sizeof values);
    addTriangle(values, values + 3, sample);
}

// Reads records by index through a window of the file that slides forward.
class RecordReader {
public:
    RecordReader(std::FILE* source, uint64_t records, bool dense)
        : file(source), end(headerBytes + records * recordBytes), window(dense ? runBytes : 50) {}

    // The pointer is good only until the next call, which may refill the window. `index` must be
    // below the record count, or `end - offset` wraps around.
    const unsigned char* record(uint64_t index) {
        const uint64_t offset = headerBytes + index * recordBytes;
        // With nothing filled yet the first call reads. A record cut by the window's end starts
        // the next window: a full 1 MiB run holds records 0 to 20970 whole, and record 20971 is
        // read afresh.
        if (offset < start || offset + recordBytes > start + filled) {
            start = offset;
            const size_t wanted = size_t(std::min<uint64_t>(window.size(), end - offset));
            filled = readAt(file, offset, window.data(), wanted);
            // A short read is accepted as long as the requested record itself is whole.
            if (filled < recordBytes) return nullptr;
        }
        return &window[size_t(offset - start)];
    }

private:
    std::FILE* file;
    uint64_t end;
    std::vector<unsigned char> window;
    uint64_t start = 0;
    size_t filled = 0;
};

bool sampleBinary(std::FILE* file, uint64_t size, uint32_t maxTriangles, TriangleSample& sample) {
    unsigned char count[4] = {};
    // A file too short for the header counts as an empty sample, not an error; failing to read the
    // count is an error.
    if (size < headerBytes || readAt(file, 80, count, 4) != 4) return size < headerBytes;
    // The claimed count is capped by the whole records that fit: 184 bytes hold (184 - 84) / 50 =
    // 2, even if the header says 1000.
    const uint64_t records =
        std::min<uint64_t>(readLittleEndian32(count), (size - headerBytes) / recordBytes);
    const uint64_t picked = std::min<uint64_t>(records, maxTriangles);
    sample.complete = picked == records;
    sample.spread = picked == 0 ? 1.0 : double(records) / double(picked);
    if (picked == 0) return true;
    // The average gap in whole records decides: 327 records apart is 16350 bytes and reads in
    // runs, 328 is 16400 and reads singly.
    const bool dense = records / picked * recordBytes <= denseGapBytes;
    RecordReader reader(file, records, dense);
    sample.interleaved.reserve(size_t(picked) * 18);
    sample.indices.reserve(size_t(picked) * 3);
    for (uint64_t i = 0; i < picked; ++i) {
        // Multiplying before dividing keeps the spread even: 4 picks of 10 records are 0, 2, 5, 7.
        // Both factors are below 2^32, so the 64-bit product cannot overflow, and the indexes rise
        // strictly because picked <= records.
        const unsigned char* record = reader.record(i * records / picked);
        if (record == nullptr) return false;
        addRecord(record, sample);
    }
    return true;
}

// The numbers after the keyword of a line such as "vertex 1 2 3"; false when
// fewer than three convert.
bool readThreeNumbers(const char* text, float values[3]) {
    char* end = nullptr;
    for (int i = 0; i < 3; ++i) {
        values[i] = std::strtof(text, &end);
        // strtof leaves `end` at `text` when nothing converts. Values converted before that have
        // already been overwritten.
        if (end == text) return false;
        text = end;
    }
    return true;
}

const char* afterWord(const char* line, const char* word) {
    while (*line == ' ' || *line == '\t') ++line;
    const size_t length = std::strlen(word);
    return std::strncmp(line, word, length) == 0 ? line + length : nullptr;
}

// Facets as the text gives them: "facet normal x y z", three "vertex x y z"
// lines, "endfacet". A facet with other than three corners is dropped.
void sampleAscii(std::FILE* file, uint32_t maxTriangles, TriangleSample& sample) {
    const uint64_t limit = asciiPrefixBytes(maxTriangles);
    char line[512];
    uint64_t consumed = 0;
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float corners[9];
    int cornerCount = 0;
    uint32_t facets = 0;
    sample.complete = false;
    // The limit is checked between lines, so the last line may run past it. Stopping at either cap
    // leaves `complete` false.
    while (facets < maxTriangles && consumed < limit) {
        // A null means end of text or a read error; the caller tells them apart with ferror.
        if (std::fgets(line, sizeof line, file) == nullptr) {
            sample.complete = true;
            break;
        }
        consumed += std::strlen(line);
        if (const char* rest = afterWord(line, "facet normal")) {
            // A failed parse may have changed part of the normal, so all of it goes back to +Z.
            if (!readThreeNumbers(rest, normal)) normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
            cornerCount = 0;
        } else if (const char* corner = afterWord(line, "vertex")) {
            // The bound keeps writes inside the nine floats. A line that does not parse leaves the
            // count alone, and the next vertex takes its slot.
            if (cornerCount < 3 && readThreeNumbers(corner, corners + 3 * cornerCount))
                ++cornerCount;
        } else if (afterWord(line, "endfacet") != nullptr) {
            if (cornerCount == 3) addTriangle(normal, corners, sample), ++facets;
            cornerCount = 0;
        }
    }
}

bool startsWithSolid(std::FILE* file) {
    // A file under five bytes is not text by this test and goes to the binary path, which finds it
    // empty.
    char head[5] = {};
    return readAt(file, 0, reinterpret_cast<unsigned char*>(head), 5) == 5 &&
           std::memcmp(head, "solid", 5) == 0;
}

// The box of the finite coordinates, as the model computes its own.
BoundingBox boxOf(const std::vector<float>& interleaved) {
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (size_t vertex = 0; vertex < interleaved.size(); vertex += 6) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = interleaved[vertex + size_t(axis)];
            // NaN fails both comparisons and so never enters the box.
            if (value < low[axis]) low[axis] = value;
            if (value > high[axis]) high[axis] = value;
        }
    }
    BoundingBox box;
    // Returns before the inverted start values could be copied into the box.
    if (interleaved.empty()) return box;
    box.minX = low[0], box.minY = low[1], box.minZ = low[2];
    box.maxX = high[0], box.maxY = high[1], box.maxZ = high[2];
    return box;
}

}  // namespace

uint64_t asciiPrefixBytes(uint32_t maxTriangles) {
    return 4096 + uint64_t(maxTriangles) * 512;
}

MeshSource TriangleSample::source() const {
    const float* vertex = interleaved.data();
    return {0, 0, vertex, vertex + 3, 6 * sizeof(float), indices.data(), GLsizei(indices.size())};
}

bool readTriangleSample(const std::string& path, uint32_t maxTriangles, TriangleSample& sample,
                        std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // errno is read at once, before another library call can change it.
        error = std::strerror(errno);
        return false;
    }
    sample = TriangleSample();
    bool read = true;
    if (startsWithSolid(file)) {
        // On Windows the look at the head moved the stream; the text must be read from its first
        // line.
        seekTo(file, 0);
        sampleAscii(file, maxTriangles, sample);
        read = !std::ferror(file);
    } else {
        read = sampleBinary(file, fileSize(file), maxTriangles, sample);
    }
    std::fclose(file);
    if (!read) {
        error = "read error";
        return false;
    }
    sample.box = boxOf(sample.interleaved);
    return true;
}
