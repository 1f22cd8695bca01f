// The writer under attack and interruption: names planted where a
// temporary file used to be made, and signals in the middle of a write.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <stlmesh/AtomicFileWriter.h>

#include "StlFixtures.h"
#include "TemporaryFileRegistry.h"

namespace {

namespace fs = std::filesystem;
namespace temporaryFiles = stlmesh::temporaryFiles;
using stlmesh::AtomicFileWriter;

fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::path(fixtures::writeFile(name, "")).string() + ".d";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    AtomicFileWriter file;
    return file.open(path, AtomicFileWriter::Mode::binary) &&
           file.write(bytes.data(), bytes.size()) && file.commit();
}

// Another user of a shared folder links every name a temporary file of the
// target could have been given by its name and the process id to a file of
// the victim's: the write must leave the victim's file alone.
TEST(AtomicFileWriter, LinksPlantedAtGuessableNamesAreNeverWrittenThrough) {
    const fs::path folder = freshFolder("planted");
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "precious";
    const std::string target = (folder / "out.png").string();
    const std::string process = std::to_string(::getpid());
    for (const std::string& guess :
         {target + ".tmp-" + process, target + ".tmp-" + process + "-0", target + ".tmp"}) {
        fs::create_symlink(victim, guess);
    }
    ASSERT_TRUE(writeWhole(target, "picture"));
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_EQ(readAll(target), "picture");
    EXPECT_EQ(namesIn(folder).size(), 5u);  // victim, the three links, the target
}

// Runs `body` in a child process and returns the signal that ended it, or 0.
int signalThatEnds(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A write cut short by a signal leaves the target as it was and nothing
// beside it, and the process still ends by that signal: for the writer
// itself (an unnamed temporary file where the system has them), and for a
// named temporary file in the list the signal handler clears.
TEST(AtomicFileWriter, ASignalMidWriteLeavesNoTemporaryFile) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        const fs::path folder = freshFolder("signal");
        const std::string target = (folder / "out.stl").string();
        std::ofstream(target) << "before";
        EXPECT_EQ(signalThatEnds([&] {
                      AtomicFileWriter file;
                      const std::string bytes(1 << 20, 'x');
                      if (!file.open(target, AtomicFileWriter::Mode::binary) ||
                          !file.write(bytes.data(), bytes.size())) {
                          _exit(1);
                      }
                      ::raise(signalNumber);
                  }),
                  signalNumber);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.stl"});
        EXPECT_EQ(readAll(target), "before");

        EXPECT_EQ(signalThatEnds([&] {
                      const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
                      std::ofstream(folder / ".tmp-named") << "partial";
                      if (temporaryFiles::hold(descriptor, ".tmp-named") < 0) _exit(1);
                      ::raise(signalNumber);
                  }),
                  signalNumber);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.stl"});
    }
}

// A program that handles a signal itself keeps its handler: the writer only
// takes signals whose action is still the default one.
TEST(AtomicFileWriter, AProgramsOwnSignalHandlingIsKept) {
    const fs::path folder = freshFolder("own_handler");
    EXPECT_EQ(signalThatEnds([&] {
                  ::signal(SIGTERM, SIG_IGN);
                  if (!writeWhole((folder / "out").string(), "bytes")) _exit(1);
                  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
                  temporaryFiles::hold(descriptor, "unused");
                  ::raise(SIGTERM);
              }),
              0);
}

}  // namespace

#endif
