#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FirstUseNumbering.h"

using stlmesh::numberInOrderOfFirstUse;

namespace {

struct Numbered {
    std::vector<uint32_t> corners;
    std::vector<uint32_t> idOfNumber;
};

// The numbering one pass over the corners makes.
Numbered numberedOneByOne(std::vector<uint32_t> corners) {
    Numbered numbered;
    std::vector<uint32_t> numberOfId;
    for (uint32_t& id : corners) {
        if (id >= numberOfId.size()) numberOfId.resize(size_t(id) + 1, UINT32_MAX);
        if (numberOfId[id] == UINT32_MAX) {
            numberOfId[id] = uint32_t(numbered.idOfNumber.size());
            numbered.idOfNumber.push_back(id);
        }
        id = numberOfId[id];
    }
    numbered.corners = std::move(corners);
    return numbered;
}

struct NumberingCase {
    std::string name;
    std::vector<uint32_t> corners;
};

// Large enough for many chunks, so that ids recur across their borders.
constexpr uint32_t kCorners = 1 << 19;

std::vector<NumberingCase> numberingCases() {
    std::mt19937 random(26);
    auto randomIds = [&](uint32_t highest) {
        std::uniform_int_distribution<uint32_t> id(0, highest);
        std::vector<uint32_t> corners(kCorners);
        for (uint32_t& corner : corners) corner = id(random);
        return corners;
    };
    std::vector<uint32_t> inOrder(kCorners), descending(kCorners);
    for (uint32_t c = 0; c < kCorners; ++c) {
        inOrder[c] = c / 6;
        descending[c] = (kCorners - c) / 3;
    }
    // One id past the first chunk is never used: the ids after it move down.
    std::vector<uint32_t> oneIdUnused = inOrder;
    for (uint32_t& id : oneIdUnused) id += id >= 40'000;
    // Mostly in order, with ids met early again far on and a few met late
    // first: what a repair's flips and fills leave.
    std::vector<uint32_t> nearlyInOrder = inOrder;
    for (uint32_t c = 0; c < kCorners; c += 997)
        std::swap(nearlyInOrder[c], nearlyInOrder[kCorners - 1 - c / 3]);
    return {
        {"no corners", {}},
        {"one id throughout", std::vector<uint32_t>(kCorners, 7)},
        {"ids in order of first use", inOrder},
        {"ids in descending order", descending},
        {"in order but one id unused", oneIdUnused},
        {"nearly in order", nearlyInOrder},
        {"few ids, many uses each", randomIds(40)},
        {"sparse ids, most never used", randomIds(4'000'000)},
    };
}

TEST(FirstUseNumbering, NumbersIdsAsOnePassOverTheCornersDoes) {
    for (const NumberingCase& numbering : numberingCases()) {
        const Numbered expected = numberedOneByOne(numbering.corners);
        std::vector<uint32_t> corners = numbering.corners;
        const std::vector<uint32_t> idOfNumber = numberInOrderOfFirstUse(corners);
        EXPECT_EQ(idOfNumber, expected.idOfNumber) << numbering.name;
        EXPECT_EQ(corners, expected.corners) << numbering.name;
    }
}

}  // namespace
