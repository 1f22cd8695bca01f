// What the viewer makes of the driver's answers, against a fake driver.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "BufferObjects.h"
#include "FakeWindowSystemGl.h"
#include "GlExtensionRegistry.h"
#include "VsyncControl.h"
#include "WindowSystemGl.h"

namespace {

// Six rows each leave one needed entry point unresolved, so dropping any one of them from the
// check fails a row that names it. The glMapBuffer row guards the other side: a function the
// viewer doesn't call must not cost it the buffer path.
TEST(BufferObjectsUsable, NeedsTheExtensionAndEverySixEntryPointsTheViewerCalls) {
    const struct {
        const char* what;
        const char* glExtensions;
        const char* unresolved;
        bool expected;
    } cases[] = {
        {"listed and resolved", "GL_ARB_vertex_buffer_object", "", true},
        {"not listed", "GL_ARB_multitexture", "", false},
        {"listed in lower case, so nothing fetched", "gl_arb_vertex_buffer_object", "", false},
        {"glGenBuffers unresolved", "GL_ARB_vertex_buffer_object", "glGenBuffers", false},
        {"glBindBuffer unresolved", "GL_ARB_vertex_buffer_object", "glBindBuffer", false},
        {"glBufferData unresolved", "GL_ARB_vertex_buffer_object", "glBufferData", false},
        {"glBufferSubData unresolved", "GL_ARB_vertex_buffer_object", "glBufferSubData", false},
        {"glGetBufferParameteriv unresolved", "GL_ARB_vertex_buffer_object",
         "glGetBufferParameteriv", false},
        {"glDeleteBuffers unresolved", "GL_ARB_vertex_buffer_object", "glDeleteBuffers", false},
        {"an entry point the viewer never calls", "GL_ARB_vertex_buffer_object", "glMapBuffer",
         true},
    };
    for (const auto& c : cases) {
        // Driver and registry are new for each row, and the driver's answers are filled in before
        // the registry is built, so nothing carries over from the row before.
        FakeWindowSystemGl driver;
        driver.glExtensions = c.glExtensions;
        driver.unresolvedNames = {c.unresolved};
        GlExtensionRegistry registry;
        EXPECT_EQ(bufferObjectsUsable(registry), c.expected) << c.what;
    }
}

// The third row separates trying from succeeding: the interval call is made but fails, so
// disableVsync must return false and print nothing.
TEST(DisableVsync, SetsIntervalZeroAndSaysSoOnlyWhenSwapControlIsListedAndSet) {
    // The name stands second in the list, so it has to be found behind another extension.
    const std::string listed = std::string("GLX_ARB_create_context ") + swapControlExtensionName;
    const struct {
        const char* what;
        const char* windowSystemExtensions;
        bool intervalSet;
        bool expectCall;
        std::string expectedOutput;
    } cases[] = {
        {"listed", listed.c_str(), true, true,
         std::string("Video card supports ") + swapControlExtensionName + ".\nDisable V-Sync.\n"},
        {"not listed", "GLX_ARB_create_context", true, false, ""},
        {"listed, entry point missing", listed.c_str(), false, true, ""},
    };
    for (const auto& c : cases) {
        FakeWindowSystemGl driver;
        driver.glExtensions = "GL_ARB_vertex_buffer_object";
        driver.windowSystemExtensions = c.windowSystemExtensions;
        driver.swapIntervalSet = c.intervalSet;
        GlExtensionRegistry registry;
        // Forgets whatever was recorded while the registry was built, leaving only the calls
        // disableVsync makes.
        driver.calls.clear();
        std::ostringstream out;

        // The return value and the message must agree: true exactly when something is expected in
        // the output.
        EXPECT_EQ(disableVsync(registry, out), !c.expectedOutput.empty()) << c.what;
        EXPECT_EQ(out.str(), c.expectedOutput) << c.what;
        // The empty test must come first, since back() on an empty container is undefined. Only
        // the last call counts, so the interval must be the final thing set.
        const bool called = !driver.calls.empty() && driver.calls.back() == "setSwapInterval 0";
        EXPECT_EQ(called, c.expectCall) << c.what;
    }
}

}  // namespace
