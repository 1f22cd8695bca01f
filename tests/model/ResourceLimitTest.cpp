// Reading and writing under real limits: a child process with a capped
// address space or file size, FIFOs in place of files, and a path swapped
// between a FIFO and a file while it is read. Each case runs in a child of
// its own, so a crash, an uncaught exception or a hang shows as a failure
// here rather than ending the test program. POSIX only.

#include <gtest/gtest.h>

#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <stlmesh/StlModel.h>

#include "AddressSanitizer.h"
#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::StlModel;

namespace {

// Starts a child that must finish within the deadline, its standard output
// taken as its complaint; returns that complaint, or what ended the child.
std::string runChild(const std::function<void()>& child, int deadlineSeconds) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t process = fork();
    if (process == 0) {
        close(channel[0]);
        dup2(channel[1], 1);
        alarm(unsigned(deadlineSeconds));  // also for a program the child starts
        child();
        _exit(127);
    }
    close(channel[1]);
    std::string complaint;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        complaint.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(process, &status, 0);
    if (WIFSIGNALED(status)) return "child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0 && complaint.empty()) return "child failed";
    return complaint;
}

// Runs the check in a child of its own.
std::string inChild(const std::function<std::string()>& check, int deadlineSeconds = 60) {
    return runChild(
        [&] {
            const std::string complaint = check();
            const bool sent =
                write(1, complaint.data(), complaint.size()) == ssize_t(complaint.size());
            _exit(sent ? 0 : 1);
        },
        deadlineSeconds);
}

uint64_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

void limitAddressSpace(uint64_t headroom) {
    const rlimit limit{rlim_t(addressSpaceInUse() + headroom),
                       rlim_t(addressSpaceInUse() + headroom)};
    setrlimit(RLIMIT_AS, &limit);
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::vector<Facet> kQuad = {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
                                  {{0, 0, 1}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};

#if !STLVIEW_ADDRESS_SANITIZER

// The probe's complaint, or how it ended.
std::string runProbe(std::vector<std::string> arguments) {
    std::string probe = STLVIEW_LIMIT_PROBE;
    std::vector<char*> argv = {&probe[0]};
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return runChild([&] { execv(argv[0], argv.data()); }, 60);
}

TEST(ResourceLimit, AReadThatRunsOutOfMemoryFailsAndKeepsThePreviousMesh) {
    const std::string small = fixtures::writeFile("limit_small.stl", StlEncoder::binary(kQuad));
    const std::string big = fixtures::writeFile(
        "limit_big.stl", StlEncoder::binary(MeshGenerator::torusOfAbout(400000)));
    const std::string bigAscii = fixtures::writeFile(
        "limit_big_ascii.stl", StlEncoder::ascii(MeshGenerator::torusOfAbout(200000), "%e"));
    for (const std::string& bigFile : {big, bigAscii})
        EXPECT_EQ(runProbe({"read", "24", small, bigFile}), "") << bigFile;
}

TEST(ResourceLimit, ABuildThatRunsOutOfMemoryLeavesTheMeshAsItWas) {
    const std::string big = fixtures::writeFile(
        "limit_build.stl", StlEncoder::binary(MeshGenerator::torusOfAbout(300000)));
    EXPECT_EQ(runProbe({"build", "2", big}), "");
}

// Reads in a fresh process, from its main thread and from a thread of its
// own, with the address space capped at twice what the read adds at its
// peak, as batch systems and thumbnailers cap a program's (ulimit -v): the
// heaps the C library makes for the weld's helper threads reserve address
// space of their own, and a read that left its blocks to them failed under
// such a cap from run to run. Several runs each.
// A file read whole, one read in chunks, and an ASCII file welded as it is
// parsed, as a file of more facets than the model holds whole is read. The
// last is read from the main thread only: a caller's thread of its own
// takes its stack and the C library's heap for it (72 MB) from the same
// cap, which the peak of a file of this size cannot cover; the chunked
// file covers such a thread.
TEST(ResourceLimit, AReadSucceedsWithinTwiceItsPeakOfAddressSpace) {
    struct Case {
        std::string path;
        std::vector<const char*> threads;
        std::vector<std::string> weld;  // the probe's last arguments
    };
    const Case cases[] = {
        {fixtures::writeFile("limit_fits_whole.stl",
                             StlEncoder::binary(MeshGenerator::torusOfAbout(400000))),
         {"main", "helper"},
         {}},
        {fixtures::writeFile("limit_fits_chunked.stl",
                             StlEncoder::binary(MeshGenerator::torusOfAbout(1100000))),
         {"main", "helper"},
         {}},
        {fixtures::writeFile("limit_fits_streamed.stl",
                             StlEncoder::ascii(MeshGenerator::torusOfAbout(400000), "%e")),
         {"main"},
         {"streamed"}},
    };
    for (const Case& c : cases) {
        for (const char* thread : c.threads) {
            std::vector<std::string> peak = {"peak", thread, c.path};
            peak.insert(peak.end(), c.weld.begin(), c.weld.end());
            const std::string measured = runProbe(peak);
            ASSERT_EQ(measured.rfind("peak ", 0), 0u) << measured;
            std::vector<std::string> fits = {
                "fits", std::to_string(2 * std::stoull(measured.substr(5))), thread, c.path};
            fits.insert(fits.end(), c.weld.begin(), c.weld.end());
            for (int run = 0; run < 3; ++run) {
                EXPECT_EQ(runProbe(fits), "") << c.path << ", " << thread << " thread, run " << run;
            }
        }
        std::remove(c.path.c_str());
    }
}

// "solid" and a gigabyte of NUL bytes (a sparse file): one line without an
// end, which must be followed in pieces rather than held.
TEST(ResourceLimit, AnEndlessLineIsReadWithinBoundedMemory) {
    const std::string path = fixtures::writeFile("limit_line.stl", "solid");
    std::filesystem::resize_file(path, uint64_t(1) << 30);
    EXPECT_EQ(inChild([&] {
                  StlModel model;
                  limitAddressSpace(160 << 20);
                  if (!model.read(path.c_str())) return "read failed: " + model.getErrorMessage();
                  return model.indexCount() == 0 ? std::string() : std::string("corners read");
              }),
              "");
    std::remove(path.c_str());
}

// Sparse files of 4 GiB: a binary one whose count says it holds them all,
// and an ASCII one with one facet and then NUL bytes. A sample reads a
// bounded part of either, within bounded memory.
TEST(ResourceLimit, ASampleOfAHugeSparseFileStaysWithinBoundedMemory) {
    const uint64_t size = uint64_t(1) << 32;
    const uint32_t records = uint32_t((size - 84) / 50);
    const std::string binary =
        fixtures::writeFile("limit_sparse.stl", StlEncoder::binary({}, records));
    const std::string ascii =
        fixtures::writeFile("limit_sparse_ascii.stl",
                            "solid s\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\n"
                            "vertex 0 1 0\nendfacet\n");
    for (const std::string& path : {binary, ascii}) {
        std::filesystem::resize_file(path, size);
        EXPECT_EQ(inChild([&] {
                      StlModel model;
                      limitAddressSpace(256 << 20);
                      double spread = 0.0;
                      if (!model.readSample(path.c_str(), 100000, spread))
                          return "read failed: " + model.getErrorMessage();
                      const uint32_t expected = path == binary ? 100000 : 1;
                      return model.triangleCount() == expected
                                 ? std::string()
                                 : std::to_string(model.triangleCount()) + " triangles";
                  }),
                  "")
            << path;
        std::remove(path.c_str());
    }
}

#endif

TEST(ResourceLimit, ASaveThatFailsLeavesTheTargetAndNoTemporaryFile) {
    const std::string directory = testing::TempDir() + "limit_save/";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string target = directory + "kept.stl";
    const std::string source = fixtures::writeFile(
        "limit_save_source.stl", StlEncoder::binary(MeshGenerator::torusOfAbout(20000)));
    for (bool binary : {false, true}) {
        StlEncoder::writeFile(target, "the user's data");
        EXPECT_EQ(inChild([&] {
                      StlModel model;
                      if (!model.read(source.c_str())) return std::string("read failed");
                      signal(SIGXFSZ, SIG_IGN);
                      const rlimit limit{64 << 10, 64 << 10};
                      setrlimit(RLIMIT_FSIZE, &limit);
                      if (model.save(target.c_str(), binary, nullptr))
                          return std::string("save succeeded");
                      const std::string expected =
                          std::string(binary ? "Failed to write a binary file to save: "
                                             : "Failed to write a ASCII file to save: ") +
                          target;
                      return model.getErrorMessage() == expected
                                 ? std::string()
                                 : "message: " + model.getErrorMessage();
                  }),
                  "");
        EXPECT_EQ(fileText(target), "the user's data");
        const auto entries = std::distance(std::filesystem::directory_iterator(directory),
                                           std::filesystem::directory_iterator());
        EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    }
    // A successful save replaces the file and keeps its permissions.
    chmod(target.c_str(), 0640);
    StlModel model;
    ASSERT_TRUE(model.read(source.c_str()));
    ASSERT_TRUE(model.save(target.c_str(), true, nullptr));
    const std::string fresh = directory + "fresh.stl";
    ASSERT_TRUE(model.save(fresh.c_str(), true, nullptr));
    EXPECT_TRUE(fileText(target) == fileText(fresh));
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ResourceLimit, AFifoNeitherBlocksAReadNorAWrite) {
    const std::string fifo = testing::TempDir() + "limit.fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(inChild(
                  [&] {
                      StlModel model;
                      if (model.read(fifo.c_str())) return std::string("read succeeded");
                      if (model.getErrorMessage() != "Failed to open a STL file to read: " + fifo)
                          return "read message: " + model.getErrorMessage();
                      double spread = 0.0;
                      if (model.readSample(fifo.c_str(), 10, spread))
                          return std::string("sample succeeded");
                      for (bool binary : {false, true}) {
                          if (model.save(fifo.c_str(), binary, nullptr))
                              return std::string("save succeeded");
                          const std::string expected =
                              std::string(binary ? "Failed to open a binary file to save: "
                                                 : "Failed to open a ASCII file to save: ") +
                              fifo;
                          if (model.getErrorMessage() != expected)
                              return "save message: " + model.getErrorMessage();
                      }
                      return std::string();
                  },
                  10),
              "");
    std::remove(fifo.c_str());
}

// The path turns into a FIFO and back into a file while it is read: no read
// may wait on the FIFO.
TEST(ResourceLimit, APathSwappedForAFifoNeverHangsARead) {
    const std::string path = testing::TempDir() + "limit_race.stl";
    const std::string file = fixtures::writeFile("limit_race_file.stl", StlEncoder::binary(kQuad));
    EXPECT_EQ(inChild(
                  [&] {
                      // The path is the file before the swapper starts and after
                      // each of its rounds, so that a thread started late on a
                      // loaded machine still leaves reads that find the file.
                      std::remove(path.c_str());
                      link(file.c_str(), path.c_str());
                      std::atomic<bool> stop{false};
                      std::thread swapper([&] {
                          const std::string fifo = path + ".fifo", regular = path + ".file";
                          while (!stop) {
                              mkfifo(fifo.c_str(), 0600);
                              rename(fifo.c_str(), path.c_str());
                              link(file.c_str(), regular.c_str());
                              rename(regular.c_str(), path.c_str());
                          }
                      });
                      int read = 0;
                      for (int attempt = 0; attempt < 3000; ++attempt) {
                          StlModel model;
                          read += model.read(path.c_str());
                      }
                      stop = true;
                      swapper.join();
                      return read > 0 ? std::string() : std::string("never read the file");
                  },
                  20),
              "");
}

}  // namespace

#endif
