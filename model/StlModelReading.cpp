#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <stlmesh/HugePages.h>
#include <stlmesh/MappedArray.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlEncoding.h>
#include <stlmesh/StlModel.h>

#include "AsciiStlParser.h"
#include "AsciiStlSampler.h"
#include "BinaryStlLayout.h"
#include "CornerWelder.h"
#include "FacetCorners.h"
#include "FacetFan.h"
#include "FacetStreamWelder.h"
#include "InputFile.h"
#include "NumberToken.h"
#include "PositionKeyedCorners.h"
#include "RecordColors.h"
#include "RecordCorners.h"
#include "RecordNormals.h"
#include "RecordSample.h"
#include "RecordStreamWelder.h"
#include "SoupArray.h"

namespace stlmesh {

namespace {

// Corner numbers are 32-bit: records beyond this many could not be indexed.
// A chunk of records is read and welded at once: large enough that the
// threads are worth starting, small beside any mesh worth the name.
constexpr uint64_t kRecordsPerChunk = 1 << 18;
// Records up to this size are read whole: the buffer then stays within the
// window a read may add to the final mesh, and the whole-file weld is faster
// (at 1M triangles by about a quarter, measured with bench/).
constexpr uint64_t kWholeFileRecordBytes = 48 << 20;
// An ASCII text of up to this many facets is welded once it is all parsed,
// which is faster than welding it as it is parsed (at 1M triangles 0.83 of
// the CPU time and 0.82 of the wall time, medians of 11 paired runs), and
// up to here holds no more at its peak (+37 MiB over the final mesh at 1.1M
// triangles either way); past it the soup outgrows the window a read may
// add to the final mesh (+66 MiB at 1.6M, against +45 welded as parsed).
constexpr size_t kHeldAsciiFacets = 1400000;

// Skips the header and returns the usable count, or 0 when it was not read
// in full.
uint64_t readRecordCount(std::FILE* file) {
    unsigned char head[kBinaryRecordsOffset];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return 0;
    return usableRecordCount(littleEndianUint32(head + kBinaryHeaderBytes));
}

Float3 positionAt(const SoupArray<float>& positions, size_t corner) {
    return Float3{positions[3 * corner], positions[3 * corner + 1], positions[3 * corner + 2]};
}

// A facet without direction takes the right-hand-rule normal of its first
// three corners; one with fewer corners keeps what it has. Each facet is
// written only from its own first corner, so ranges of corners can be
// looked at on several threads.
void directFacetNormals(const SoupArray<float>& positions, const SoupArray<uint32_t>& cornerFacets,
                        std::vector<Float3>& normals) {
    constexpr size_t kCornersPerRange = 1 << 16;
    const size_t cornerCount = cornerFacets.size();
    parallelFor((cornerCount + kCornersPerRange - 1) / kCornersPerRange, [&](size_t range) {
        const size_t end = std::min(cornerCount, (range + 1) * kCornersPerRange);
        for (size_t q = range * kCornersPerRange; q < end && q + 2 < cornerCount; ++q) {
            const uint32_t facet = cornerFacets[q];
            const bool firstOfFacet = q == 0 || cornerFacets[q - 1] != facet;
            if (!firstOfFacet || cornerFacets[q + 2] != facet || !lacksDirection(normals[facet]))
                continue;
            normals[facet] =
                StlModel::computeFaceNormal(positionAt(positions, q), positionAt(positions, q + 1),
                                            positionAt(positions, q + 2));
        }
    });
}

// Reads the first recordCount records into records, a run of them per task:
// one thread copying from the page cache took a tenth of a 1M-triangle read
// (6 ms of 62 ms), several threads a third of that. Returns how many records
// were read: all of them, or the whole ones before the first read that came
// short (the file shrank, or an error), as one read of them all would.
uint32_t readRecordsInParallel(const InputFile& file, uint64_t recordCount,
                               unsigned char* records) {
    constexpr uint64_t kRecordsPerTask = 1 << 15;
    std::atomic<uint64_t> whole{recordCount};
    parallelFor(size_t((recordCount + kRecordsPerTask - 1) / kRecordsPerTask), [&](size_t task) {
        const uint64_t first = task * kRecordsPerTask;
        const size_t bytes =
            size_t(std::min(kRecordsPerTask, recordCount - first)) * kBinaryRecordBytes;
        const size_t got = file.readAt(kBinaryRecordsOffset + first * kBinaryRecordBytes,
                                       records + first * kBinaryRecordBytes, bytes);
        if (got == bytes) return;
        const uint64_t read = first + got / kBinaryRecordBytes;
        uint64_t known = whole.load();
        while (read < known && !whole.compare_exchange_weak(known, read)) {
        }
    });
    return uint32_t(whole.load());
}

// Reads of the whole file ask for no more triangles than this.
constexpr uint64_t kWholeFile = UINT64_MAX;

// Where the stream stands, buffered bytes taken into account.
uint64_t streamPosition(std::FILE* file) {
#if defined(_WIN32)
    const int64_t position = _ftelli64(file);
#else
    const int64_t position = ftello(file);
#endif
    return position > 0 ? uint64_t(position) : 0;
}

}  // namespace

bool StlModel::read(const char* path) {
    double spread = 1.0;
    return readFile(path, kWholeFile, 0, spread);
}

bool StlModel::readSample(const char* path, uint32_t maxTriangles, double& spread) {
    return readSample(path, maxTriangles, maxTriangles, spread);
}

bool StlModel::readSample(const char* path, uint32_t maxTriangles, uint32_t sampledTriangles,
                          double& spread) {
    spread = 1.0;
    const uint32_t most = std::max<uint32_t>(maxTriangles, 1);
    return readFile(path, most, std::clamp<uint32_t>(sampledTriangles, 1, most), spread);
}

uint64_t StlModel::sampleWholeTextBytes(uint32_t maxTriangles) {
    return 4096 + uint64_t(maxTriangles) * 512;
}

// The file is opened once: the type check, the encoding test and the reader
// all work on the same open file.
bool StlModel::readFile(const char* path, uint64_t mostTriangles, uint32_t sampledTriangles,
                        double& spread) {
    return loadFrom(path, "a STL file", [&](const InputFile& file, StlModel& loaded, std::string&) {
        unsigned char head[kStlHeadBytes];
        const size_t headBytes = file.readAt(0, head, sizeof head);
        const StlEncoding encoding = detectStlEncoding(file.stream(), file.size());
        loaded.facts =
            stlFileFactsOf(head, headBytes, file.size(), encoding != StlEncoding::binary);
        if (encoding == StlEncoding::binary) {
            spread = loaded.readBinary(file, mostTriangles, sampledTriangles);
        } else {
            spread = loaded.readAscii(file, encoding == StlEncoding::asciiAnyCase, mostTriangles,
                                      sampledTriangles);
        }
        return true;
    });
}

// The new mesh is built in a model of its own and taken over only when
// complete, so a read that fails or runs out of memory leaves the previous
// mesh as it was.
bool StlModel::loadFrom(const char* path, const std::string& fileWords, const Loader& load) {
    if (path == nullptr) {
        errorMessage = "File name is not defined.";
        errorLine = "no file name given";
        return false;
    }
    const std::string fullPath(path);
    const size_t separator = fullPath.find_last_of("/\\");
    filePath = separator == std::string::npos ? std::string() : fullPath.substr(0, separator + 1);
    fileName = separator == std::string::npos ? fullPath : fullPath.substr(separator + 1);

    const std::string joinedPath = filePath + fileName;
    try {
        InputFile file;
        if (!file.open(joinedPath)) {
            errorMessage = "Failed to open " + fileWords + " to read: " + joinedPath;
            errorLine = "cannot open for reading: " + file.errorReason();
            return false;
        }
        StlModel loaded;
        loaded.readsPositionsOnly = readsPositionsOnly;
        std::string problem;
        if (!load(file, loaded, problem)) {
            errorMessage = problem + ": " + joinedPath;
            errorLine = problem;
            return false;
        }
        takeMeshFrom(loaded);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    errorMessage = "Ran out of memory reading " + fileWords + ": " + joinedPath;
    errorLine = "cannot read: out of memory";
    return false;
}

// A text of few facets is parsed into a compact soup, which is then welded
// where it lies (fastest); a longer one is welded as it is parsed from
// there on, so that its soup is never held whole. A text too long for the
// triangles asked gives a soup of facets from all over it instead.
double StlModel::readAscii(const InputFile& file, bool keywordsInAnyCase, uint64_t mostTriangles,
                           uint32_t sampledTriangles) {
    FacetSoup soup;
    double spread = 1.0;
    if (mostTriangles == kWholeFile ||
        file.size() <= sampleWholeTextBytes(uint32_t(mostTriangles))) {
        if (!weldAsciiAsParsed(file, keywordsInAnyCase, soup)) weldAsciiSoup(soup);
    } else {
        spread = sampleAsciiFacets(file, streamPosition(file.stream()), keywordsInAnyCase,
                                   sampledTriangles, soup);
        weldAsciiSoup(soup);
    }
    computeBoundingBox();
    return spread;
}

// As for a binary file read in chunks, the weld's blocks are given back
// before the separate vertex arrays are split from its vertices, and the
// interleaved array is built once the weld is gone. Returns false, leaving
// the whole soup in soup, for a text of no more than kHeldAsciiFacets.
bool StlModel::weldAsciiAsParsed(const InputFile& file, bool keywordsInAnyCase, FacetSoup& soup) {
    std::unique_ptr<FacetStreamWelder> welder;
    AsciiStlParser(soup.positions, soup.cornerFacets, soup.faceNormals, keywordsInAnyCase)
        .parseFile(file.stream(), file.size(), kHeldAsciiFacets,
                   [&](FacetSoup& facets, double share) {
                       if (!welder)
                           welder = std::make_unique<FacetStreamWelder>(faceNormals, indices);
                       welder->weldFacets(facets, share);
                   });
    if (!welder) return false;
    welder->finish();
    facts.malformedFacets = welder->malformedFacets();
    splitInterleavedVertices(welder->interleavedVertices(), welder->vertexCount());
    welder.reset();
    rebuildInterleavedArray();
    return true;
}

void StlModel::weldAsciiSoup(FacetSoup& soup) {
    facts.malformedFacets = fanOutFacets(soup.positions, soup.cornerFacets, soup.faceNormals);
    faceNormals.swap(soup.faceNormals);
    directFacetNormals(soup.positions, soup.cornerFacets, faceNormals);
    weldFacetCorners(
        FacetCorners(soup.positions.data(), soup.cornerFacets.data(), faceNormals.data()),
        uint32_t(soup.cornerFacets.size()));
    // The soup's corners are given back before the interleaved array is made.
    SoupArray<float>().swap(soup.positions);
    SoupArray<uint32_t>().swap(soup.cornerFacets);
    rebuildInterleavedArray();
}

// Files whose records fit in the window are read whole and welded where
// they lie, which is fastest; larger ones are read and welded a chunk at a
// time, so the file is never held whole. Both give the same bits. A file
// with more records than asked gives records spread evenly over it.
double StlModel::readBinary(const InputFile& file, uint64_t mostTriangles,
                            uint32_t sampledTriangles) {
    // Never trust the count: read and allocate only what the file holds.
    const uint64_t recordCount =
        std::min({readRecordCount(file.stream()), binaryRecordsPresent(file.size()),
                  RecordStreamWelder::kMostRecords});
    unsigned char header[kBinaryHeaderBytes] = {};
    file.readAt(0, header, sizeof header);
    const StlColorScheme scheme = colorSchemeOfHeader(header);
    double spread = 1.0;
    if (recordCount > mostTriangles) {
        readBinarySample(file, recordCount, sampledTriangles, scheme);
        spread = double(recordCount) / double(sampledTriangles);
    } else if (recordCount * kBinaryRecordBytes <= kWholeFileRecordBytes) {
        readBinaryWhole(file, recordCount, scheme);
    } else {
        readBinaryInChunks(file.stream(), recordCount, scheme);
    }
    settleColorConvention(scheme);
    computeBoundingBox();
    return spread;
}

// Without "COLOR=" in the header the file has colour only where a record
// said so; the colours then cover every facet read.
void StlModel::settleColorConvention(const StlColorScheme& scheme) {
    facts.colors = scheme;
    if (scheme.convention == StlColorConvention::solidView && facetColorArray.empty())
        facts.colors.convention = StlColorConvention::none;
    if (!facetColorArray.empty()) facetColorArray.resize(faceNormals.size());
}

// All records, welded where they lie, with no soup in between.
void StlModel::readBinaryWhole(const InputFile& file, uint64_t recordCount,
                               const StlColorScheme& scheme) {
    const size_t byteCount = size_t(recordCount * kBinaryRecordBytes);
    resizeOnHugePages(interleavedArray, (byteCount + sizeof(float) - 1) / sizeof(float));
    auto* records = reinterpret_cast<unsigned char*>(interleavedArray.data());
    weldRecordsInInterleavedArray(readRecordsInParallel(file, recordCount, records), scheme);
}

// The picked records, gathered where the whole read puts all of them.
void StlModel::readBinarySample(const InputFile& file, uint64_t recordCount, uint32_t picked,
                                const StlColorScheme& scheme) {
    const size_t byteCount = size_t(picked) * kBinaryRecordBytes;
    resizeOnHugePages(interleavedArray, (byteCount + sizeof(float) - 1) / sizeof(float));
    auto* records = reinterpret_cast<unsigned char*>(interleavedArray.data());
    weldRecordsInInterleavedArray(gatherSampledRecords(file, recordCount, picked, records), scheme);
}

// The records lie in the interleaved array's memory, which is free once they
// are welded: the array is then built in pages that the read has mapped
// already, rather than in fresh ones. The facets' normals and colours are
// taken from the records after the weld, so that they never take memory
// beside the weld's tables, at the read's peak (11 MB of 150 MB at 1M
// triangles).
void StlModel::weldRecordsInInterleavedArray(uint32_t recordCount, const StlColorScheme& scheme) {
    auto* records = reinterpret_cast<unsigned char*>(interleavedArray.data());
    directRecordNormals(records, recordCount, nullptr);
    weldFacetCorners(RecordCorners(records), 3 * recordCount);
    resizeOnHugePages(faceNormals, recordCount);
    directRecordNormals(records, recordCount, faceNormals.data());
    collectRecordColors(records, recordCount, 0, scheme, facetColorArray);
    rebuildInterleavedArray();
}

// Memory is the final mesh, two chunks and the weld's table: the next chunk
// is read while this one is welded. The weld's blocks are given back before
// the arrays that it does not build are made: the separate vertex arrays are
// split from its vertices, and the interleaved array is built from them once
// the weld is gone.
void StlModel::readBinaryInChunks(std::FILE* file, uint64_t recordCount,
                                  const StlColorScheme& scheme) {
    // Every record gives a normal: their pages are mapped in at once, on
    // every core, rather than one by one as the chunks come.
    reserveOnHugePages(faceNormals, size_t(recordCount));
    // Each record gives its three indices too; the vertices, whose count is
    // not known, are mapped as each chunk adds them.
    reserveOnHugePages(indices, size_t(3 * recordCount));
    {
        RecordStreamWelder welder(recordCount, indices, readsPositionsOnly);
        cornersWeldedByPosition = readsPositionsOnly;
        {
            MappedArray<unsigned char> chunk(size_t(kRecordsPerChunk) * kBinaryRecordBytes);
            MappedArray<unsigned char> next(chunk.size());
            // Whole records only: a partial last record is dropped.
            size_t wanted = size_t(std::min(recordCount, kRecordsPerChunk));
            size_t got = std::fread(chunk.data(), kBinaryRecordBytes, wanted, file);
            for (uint64_t done = got; got > 0; done += got) {
                const size_t nextWanted =
                    got < wanted ? 0 : size_t(std::min(recordCount - done, kRecordsPerChunk));
                size_t nextGot = 0;
                runTogether(
                    [&] {
                        nextGot = std::fread(next.data(), kBinaryRecordBytes, nextWanted, file);
                    },
                    [&] {
                        collectRecordColors(chunk.data(), got, done - got, scheme, facetColorArray);
                        faceNormals.resize(faceNormals.size() + got);
                        directRecordNormals(chunk.data(), got, faceNormals.data() + done - got);
                        welder.weldRecords(chunk.data(), uint32_t(got));
                    });
                chunk.swap(next);
                wanted = nextWanted;
                got = nextGot;
            }
        }
        welder.finish();
        splitInterleavedVertices(welder.interleavedVertices(), welder.vertexCount());
    }
    // Reserved for the count the file claims; a read that ended early leaves
    // less.
    indices.shrink_to_fit();
    // Fresh memory here, not the records' as in a whole read: on small pages,
    // faulted one by one, building it took 27 ms of a 1.1M-triangle read on
    // one core against 4 ms in a read whole.
    if (!readsPositionsOnly) reserveOnHugePages(interleavedArray, 2 * vertices.size());
    rebuildInterleavedArray();
}

// The weld of a fresh soup, straight from where the reader holds it: the
// result is the one buildIndexedMesh gives on the soup laid out in the
// arrays, without laying it out.
template <class Corners>
void StlModel::weldFacetCorners(const Corners& corners, uint32_t cornerCount) {
    const uint32_t weldableCount = cornerCount - cornerCount % 3;
    if (readsPositionsOnly) {
        using ByPosition = PositionKeyedCorners<Corners>;
        CornerWelder<ByPosition>::weld(ByPosition(corners), cornerCount, weldableCount, vertices,
                                       normals, indices);
        cornersWeldedByPosition = true;
        return;
    }
    CornerWelder<Corners>::weld(corners, cornerCount, weldableCount, vertices, normals, indices);
}

float StlModel::parseFloat(const std::string& token) {
    return NumberToken::toFloat(token.data(), token.data() + token.size());
}

}  // namespace stlmesh
