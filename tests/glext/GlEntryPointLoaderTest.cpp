/*
 * Checks which entry-point variables a GlExtensionRegistry fills while it is constructed, and in
 * what order it looks their names up. Each loader test sets the fake driver's answers first and
 * creates the registry afterwards, because the fetching happens in that constructor. The results
 * are then read from the driver's recorded lookups and from the variables themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryPointVariables.h"
#include "FakeWindowSystemGl.h"
#include "GlEntryPointTable.h"
#include "GlExtensionRegistry.h"

namespace {

using Names = std::vector<std::string>;

// Kept in the table's order, since the tests compare it with the recorded lookups element by
// element.
const Names bufferObjectEntryPoints = {
    "glGenBuffers",    "glBindBuffer",           "glBufferData", "glBufferSubData",
    "glDeleteBuffers", "glGetBufferParameteriv", "glMapBuffer",  "glUnmapBuffer"};

// Each guard with its entry points, read from the loader's own table.
std::map<std::string, Names> groupsByGuard() {
    std::map<std::string, Names> groups;
    std::string guard;
    for (const GlEntryPointRow& row : glEntryPointTable()) {
        // A row with a guard opens a group, and the rows with a null guard after it belong to that
        // group until the next guard.
        if (row.guard != nullptr) {
            guard = row.guard;
            // Indexing alone creates the group, so a guard without entry points would still be
            // counted.
            groups[guard];
        } else {
            groups[guard].push_back(row.name);
        }
    }
    return groups;
}

std::map<std::string, GlEntryPoint> valuesByName() {
    std::map<std::string, GlEntryPoint> values;
    for (const EntryPointValue& entry : allEntryPointValues()) values[entry.name] = entry.address;
    return values;
}

// Goes through every group variable, not just the expected ones, so a group fetched by mistake
// fails the test too. A name in unresolved must be null even when it is also in filled.
void expectOnlyFilled(const Names& filled, const std::set<std::string>& unresolved = {}) {
    for (const auto& [name, address] : valuesByName()) {
        const bool expectFilled =
            std::count(filled.begin(), filled.end(), name) != 0 && unresolved.count(name) == 0;
        EXPECT_EQ(address, expectFilled ? FakeWindowSystemGl::addressFor(name) : nullptr) << name;
    }
}

TEST(GlEntryPointTable, HoldsSixteenGroupsOf243EntryPointsWithDistinctNames) {
    const std::map<std::string, Names> groups = groupsByGuard();
    EXPECT_EQ(groups.size(), 16u);
    EXPECT_EQ(groups.at("GL_ARB_vertex_buffer_object"), bufferObjectEntryPoints);
    EXPECT_EQ(groups.at(swapControlExtensionName).size(), 2u);
    EXPECT_EQ(valuesByName().size(), 243u);  // a map: duplicate names would collapse
    EXPECT_EQ(allEntryPointValues().size(), 243u);
}

TEST(GlEntryPointLoader, BufferObjectGuardAloneFetchesItsEightEntryPointsInOrder) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "GL_EXT_unknown GL_ARB_vertex_buffer_object";
    GlExtensionRegistry registry;

    EXPECT_EQ(driver.groupLookups(), bufferObjectEntryPoints);
    expectOnlyFilled(bufferObjectEntryPoints);
}

// The registry's query ignores case, but the fetch compares a listed name with its guard exactly,
// so one spelling can be reported as present and still fetch nothing.
TEST(GlEntryPointLoader, GuardInAnotherCaseIsNotFetched) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "gl_arb_vertex_buffer_object";
    GlExtensionRegistry registry;

    EXPECT_TRUE(registry.hasExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_TRUE(driver.groupLookups().empty());
    expectOnlyFilled({});
}

// The list keeps duplicates and each occurrence triggers its group: 16 lookups for 8 names, the
// second round storing the same addresses again.
TEST(GlEntryPointLoader, GuardInBothStringsIsFetchedTwiceAlike) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "GL_ARB_vertex_buffer_object";
    driver.windowSystemExtensions = "GL_ARB_vertex_buffer_object";
    GlExtensionRegistry registry;

    Names twice = bufferObjectEntryPoints;
    twice.insert(twice.end(), bufferObjectEntryPoints.begin(), bufferObjectEntryPoints.end());
    EXPECT_EQ(driver.groupLookups(), twice);
    expectOnlyFilled(bufferObjectEntryPoints);
}

// A null answer does not stop the group: all 8 names are looked up and 6 variables end up filled.
TEST(GlEntryPointLoader, NullLookupLeavesTheRestOfItsGroupFilled) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "GL_ARB_vertex_buffer_object";
    driver.unresolvedNames = {"glGenBuffers", "glBufferData"};
    GlExtensionRegistry registry;

    EXPECT_EQ(driver.groupLookups(), bufferObjectEntryPoints);
    expectOnlyFilled(bufferObjectEntryPoints, driver.unresolvedNames);
}

TEST(GlEntryPointLoader, NoListedGuardFetchesNothing) {
    FakeWindowSystemGl driver;
    // One name is a prefix of a real guard and another extends it, so a match on part of a name
    // would show up here.
    driver.glExtensions = "GL_EXT_a GL_ARB_vertex_buffer GL_ARB_vertex_buffer_object_x";
    driver.windowSystemExtensions = "WGL_EXT_b";
    GlExtensionRegistry registry;

    EXPECT_TRUE(driver.groupLookups().empty());
    expectOnlyFilled({});
}

// With every guard listed, scrambled over both strings, the groups are
// fetched in the byte order of their guards and every variable is filled.
TEST(GlEntryPointLoader, AllGuardsFetchEveryGroupInByteOrder) {
    const std::map<std::string, Names> groups = groupsByGuard();  // sorted by guard
    std::string glString;
    std::string windowSystemString;
    // Walks the sorted groups backwards, so the driver's strings are not already in the expected
    // order.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        std::string& target =
            group->first.compare(0, 3, "GL_") == 0 ? glString : windowSystemString;
        target += group->first + "  ";
    }
    FakeWindowSystemGl driver;
    // The driver keeps bare pointers, so both strings must be complete before this and must
    // outlive the registry's construction.
    driver.glExtensions = glString.c_str();
    driver.windowSystemExtensions = windowSystemString.c_str();
    GlExtensionRegistry registry;

    Names expected;
    for (const auto& group : groups) {
        expected.insert(expected.end(), group.second.begin(), group.second.end());
    }
    EXPECT_EQ(driver.groupLookups(), expected);
    expectOnlyFilled(expected);
}

}  // namespace
