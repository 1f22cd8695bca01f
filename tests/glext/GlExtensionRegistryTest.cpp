/*
 * Checks how a GlExtensionRegistry collects extension names from the driver and answers queries
 * about them. Construction collects at once, so a test sets up the fake driver before it creates
 * the registry. A non-empty list is then kept, while an empty one is collected again by
 * listExtensions. The recorded calls show what the driver was asked and in which order, and the
 * entry-point variables show what was fetched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryPointVariables.h"
#include "FakeWindowSystemGl.h"
#include "GlEntryPointTable.h"
#include "GlExtensionRegistry.h"

namespace {

using Names = std::vector<std::string>;

// One driver answer and the list it must give; a null string stands for a driver that returns
// null. Byte order puts "GLX_C" before "GL_A", because 'X' (0x58) is less than '_' (0x5F).
struct CollectCase {
    const char* what;
    const char* glExtensions;
    const char* windowSystemExtensions;
    Names expected;
};

// The names as the driver wrote them, split on spaces only, sorted in byte
// order with duplicates kept.
const CollectCase collectCases[] = {
    {"last name without a trailing space", "GL_B GL_A", nullptr, {"GL_A", "GL_B"}},
    {"leading, trailing and repeated spaces", "  GL_B   GL_A ", nullptr, {"GL_A", "GL_B"}},
    {"only spaces", "   ", nullptr, {}},
    {"empty string", "", "", {}},
    {"tab and line break belong to the name",
     "GL_A\tGL_B\nGL_C GL_D\t",
     nullptr,
     {"GL_A\tGL_B\nGL_C", "GL_D\t"}},
    {"window-system names follow", "GL_A", "WGL_B  GLX_C", {"GLX_C", "GL_A", "WGL_B"}},
    {"a name in both strings stands twice, side by side",
     "GL_Z GL_ARB_vertex_buffer_object",
     "WGL_EXT_swap_control GL_ARB_vertex_buffer_object",
     {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_buffer_object", "GL_Z",
      "WGL_EXT_swap_control"}},
    {"byte order of field names",
     "GL_ARB_vertex_shader GL_ARB_multitexture GL_ARB_vertex_program GL_ARB_multisample",
     "WGL_EXT_swap_control GLX_EXT_swap_control",
     {"GLX_EXT_swap_control", "GL_ARB_multisample", "GL_ARB_multitexture", "GL_ARB_vertex_program",
      "GL_ARB_vertex_shader", "WGL_EXT_swap_control"}},
    {"digits, upper case, underscore, lower case, then high bytes",
     "GL_b GL_\xC3\xA9 GL__ GL_B GL_1 GL_",
     nullptr,
     {"GL_", "GL_1", "GL_B", "GL__", "GL_b", "GL_\xC3\xA9"}},
};

TEST(GlExtensionRegistryCollect, ListsNamesSplitOnSpacesInByteOrder) {
    for (const CollectCase& c : collectCases) {
        // A new driver for each case clears the entry-point variables and the recorded calls, so
        // no case sees what the one before it left.
        FakeWindowSystemGl driver;
        driver.glExtensions = c.glExtensions;
        driver.windowSystemExtensions = c.windowSystemExtensions;
        GlExtensionRegistry registry;
        EXPECT_EQ(registry.listExtensions(), c.expected) << c.what;
    }
}

// The device is asked for and the query looked up in every case; only the final extensionString
// call depends on having both. Without either one the GL names are still listed.
TEST(GlExtensionRegistryCollect, AsksWindowSystemOnlyWithDeviceAndEntryPoint) {
    const std::string lookUpQuery = std::string("lookUp ") + extensionsStringEntryPoint().name;
    struct Case {
        const char* what;
        bool deviceCurrent;
        bool queryResolved;
        Names expectedCalls;
    };
    const Case cases[] = {
        {"both present",
         true,
         true,
         {"glGetString", "currentDevice", lookUpQuery, "extensionString"}},
        {"no current device", false, true, {"glGetString", "currentDevice", lookUpQuery}},
        {"query not resolved", true, false, {"glGetString", "currentDevice", lookUpQuery}},
    };
    for (const Case& c : cases) {
        FakeWindowSystemGl driver;
        driver.glExtensions = "GL_B GL_A";
        driver.windowSystemExtensions = "WGL_C";
        driver.deviceCurrent = c.deviceCurrent;
        // The lookup itself is still recorded; only its answer becomes null.
        if (!c.queryResolved) driver.unresolvedNames.insert(extensionsStringEntryPoint().name);
        GlExtensionRegistry registry;

        EXPECT_EQ(driver.calls, c.expectedCalls) << c.what;
        const Names expected = c.deviceCurrent && c.queryResolved ? Names{"GL_A", "GL_B", "WGL_C"}
                                                                  : Names{"GL_A", "GL_B"};
        EXPECT_EQ(registry.listExtensions(), expected) << c.what;
        // Depends on the lookup alone: with no device current the variable is filled all the same,
        // though the query is not called.
        const GlEntryPoint expectedQuery =
            c.queryResolved ? FakeWindowSystemGl::addressFor(extensionsStringEntryPoint().name)
                            : nullptr;
        EXPECT_EQ(extensionsStringEntryPointValue(), expectedQuery) << c.what;
    }
}

// A null GL string ends the collection at once. The window system's string is filled with real
// names here to show that it is not consulted, and that no group is fetched on its account.
TEST(GlExtensionRegistryCollect, NullGlStringListsNothingAndAsksNothingMore) {
    FakeWindowSystemGl driver;
    driver.windowSystemExtensions = "WGL_EXT_swap_control GL_ARB_vertex_buffer_object";
    GlExtensionRegistry registry;

    // Compared before the queries below, so it covers the constructor's calls alone.
    EXPECT_EQ(driver.calls, Names{"glGetString"});
    EXPECT_FALSE(registry.hasExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_FALSE(registry.hasExtension("WGL_EXT_swap_control"));
    EXPECT_EQ(extensionsStringEntryPointValue(), nullptr);
    for (const EntryPointValue& entry : allEntryPointValues()) {
        EXPECT_EQ(entry.address, nullptr) << entry.name;
    }
}

// Case is folded but nothing is trimmed: a query with a leading or trailing space is a different
// name and does not match, nor does a prefix or a longer name.
TEST(GlExtensionRegistryHasExtension, MatchesWholeNameIgnoringCase) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "GL_EXT_other GL_ARB_vertex_buffer_object";
    GlExtensionRegistry registry;
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"GL_ARB_vertex_buffer_object", true},
        {"gl_arb_vertex_buffer_object", true},
        {"GL_ARB_VERTEX_BUFFER_OBJECT", true},
        {"GL_EXT_OTHER", true},
        {"GL_ARB_vertex_buffer", false},
        {"GL_ARB_vertex_buffer_object ", false},
        {" GL_ARB_vertex_buffer_object", false},
        {"GL_ARB_vertex_buffer_objects", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(registry.hasExtension(c.name), c.expected) << c.name;
}

TEST(GlExtensionRegistryHasExtension, EmptyListAnswersFalse) {
    FakeWindowSystemGl driver;
    // A single space holds no name, so the list stays empty although the GL string is not null.
    // The empty query must not match either.
    driver.glExtensions = " ";
    GlExtensionRegistry registry;
    EXPECT_FALSE(registry.hasExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_FALSE(registry.hasExtension(""));
}

// Digits, underscores, the tab and the byte C9 must come back unchanged. C9 is an upper-case
// letter in Latin-1, so a conversion that followed such a locale could alter it.
TEST(GlExtensionRegistryLowercase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(GlExtensionRegistry::lowercaseCopy("GL_ARB_Sync_09\xC9\t"), "gl_arb_sync_09\xC9\t");
    EXPECT_EQ(GlExtensionRegistry::lowercaseCopy(""), "");
}

TEST(GlExtensionRegistryListExtensions, NonEmptyListIsReturnedWithoutAskingTheDriver) {
    FakeWindowSystemGl driver;
    driver.glExtensions = "GL_B GL_A";
    GlExtensionRegistry registry;
    // Drops the calls made by the constructor, so any call recorded from here on comes from
    // listExtensions. The changed GL string would also show up as "GL_C" if the list were
    // collected anew.
    driver.calls.clear();
    driver.glExtensions = "GL_C";

    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(registry.listExtensions(), (Names{"GL_A", "GL_B"}));
    EXPECT_TRUE(driver.calls.empty());
}

// A registry created before a context exists starts out empty, and the first listExtensions call
// after the driver has answers fills it. Entry points are not fetched on this late path, so their
// variables stay null although the guards are now listed.
TEST(GlExtensionRegistryListExtensions, EmptyListIsCollectedLateWithoutFetchingEntryPoints) {
    FakeWindowSystemGl driver;
    GlExtensionRegistry registry;  // no context current yet
    driver.glExtensions = "GL_ARB_vertex_buffer_object GL_ARB_multitexture";
    driver.windowSystemExtensions = "WGL_EXT_swap_control";

    EXPECT_EQ(
        registry.listExtensions(),
        (Names{"GL_ARB_multitexture", "GL_ARB_vertex_buffer_object", "WGL_EXT_swap_control"}));
    // Has to come after listExtensions, which has filled the list that this query searches.
    EXPECT_TRUE(registry.hasExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_TRUE(driver.groupLookups().empty());
}

}  // namespace
