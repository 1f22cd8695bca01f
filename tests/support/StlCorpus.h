#pragma once

// The files the readers are tested on: generated meshes in every encoding,
// hand-made fixtures of odd and broken files, and one file for each of the
// reader's mends. The bytes are made here, so every test that reads them
// (against the reference, the sample against the whole read) sees the same.

#include <cstdint>
#include <string>
#include <vector>

struct CorpusFile {
    std::string name;
    std::string bytes;
};

// Random meshes with many shared positions, normals that differ only in the
// sign of a zero, NaNs and infinities, in every encoding the readers meet.
std::vector<CorpusFile> generatedCorpus();

// Empty, short, truncated and lying binary files, small ASCII ones with
// surplus corners and signed zeros.
std::vector<CorpusFile> fixtureCorpus();

// Solid-header binary, byte-order mark, upper case, tabs, CR and CR LF, zero
// and non-finite normals, several solids in one file, a truncated text, a
// last line without its end.
std::vector<CorpusFile> mendedCorpus();

// Keyword lines in random order, so that facets open and close anywhere.
std::string stateChurnAscii(uint64_t seed, size_t lineCount);
