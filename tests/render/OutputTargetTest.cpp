// Every program that makes a file treats its target alike, because all go
// through one writer: convert (STL), render and thumbnail (PNG) and the
// picture writer the viewer's screenshots use. Each kind of target is tried
// with each of them, and what is left on disk is checked.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "CubeFixture.h"
#include "InProcessTool.h"
#include "PngFile.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace {

namespace fs = std::filesystem;

RgbaImage tinyPicture() {
    RgbaImage image;
    image.width = image.height = 2;
    image.pixels.assign(16, 200);
    return image;
}

// One program that writes OUT, and the first bytes every file it makes has.
struct Writer {
    const char* name;
    const char* magic;
    std::function<ToolRun(const std::string& in, const std::string& out)> write;
};

// These two strings must stay above kWriters, which keeps pointers into them: variables of one
// file are initialised in the order of their definition, so c_str() would otherwise be called on a
// string not yet built.
const std::string kStlMagic = "written by convert";  // the header --name gives
const std::string kPngMagic = "\x89PNG";

const Writer kWriters[] = {
    {"convert", kStlMagic.c_str(),
     [](const std::string& in, const std::string& out) {
         return runTool({"convert", "--to", "stl", "--binary", "--name", kStlMagic, in, out});
     }},
    {"render", kPngMagic.c_str(),
     [](const std::string& in, const std::string& out) {
         return runTool({"render", in, "-o", out, "--size", "8x8"});
     }},
    {"thumbnail", kPngMagic.c_str(),
     [](const std::string& in, const std::string& out) {
         return runTool({"thumbnail", "-s", "8", in, out});
     }},
    {"picture writer", kPngMagic.c_str(),
     [](const std::string&, const std::string& out) {
         // Shapes the direct call like a tool run, so that the test can treat all four writers
         // alike: 0 and no text on success, 1 and the message on failure.
         std::string error;
         const bool written = writePngFile(out, tinyPicture(), false, ExistingFile::replace, error);
         return ToolRun{written ? 0 : 1, "", written ? "" : error};
     }},
};

// A file that cannot be opened reads as an empty string rather than an error, so a check for
// expected bytes fails on it by itself.
std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file on
// return. An existing file is cut to nothing first, and a link is followed.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists every entry, hidden ones and links included, so comparing the set also shows a temporary
// file that a writer left behind.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool isRoot() {
    return ::geteuid() == 0;
}

// A tmpfs of its own, mounted while the object lives (root only; empty
// path when it cannot be had).
class SmallFileSystem {
public:
    // path is set only once the mount has worked, so it doubles as the flag that tells the
    // destructor whether there is something to unmount.
    explicit SmallFileSystem(const fs::path& where) {
        fs::create_directories(where);
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0) path = where;
    }
    ~SmallFileSystem() {
        if (!path.empty()) ::umount2(path.c_str(), MNT_DETACH);
    }
    fs::path path;
};

// A scratch folder for one case, and what the case left open.
struct Scene {
    fs::path folder;
    std::string target;   // OUT as given to the writer
    int fifoReader = -1;  // the read end of a FIFO, when the case has one
    std::string skipped;  // not empty: the case cannot run here, and why
    // Unmounts when the Scene ends, before the next round clears the folder it is mounted in.
    std::unique_ptr<SmallFileSystem> mounted;
};

// A kind of target: how it is laid out, the exit status every writer gives,
// a text the error must hold, and what must hold afterwards.
struct TargetCase {
    const char* name;
    // Prepares the target in the empty folder and sets target, or sets skipped. An ASSERT inside
    // returns from this function only; the test itself goes on.
    std::function<void(Scene&)> lay;
    int status;
    const char* error;  // "" for no error line
    std::function<void(const Scene&, const std::string& magic)> check;
};

// compare looks at no more than start.size() characters and takes a shorter text as different, so
// an empty file never matches a magic.
bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Reads until the pipe gives end of file or an error. The descriptor is non-blocking, so with a
// writer still connected and no data, read returns -1 and ends the loop as well.
std::string drain(int descriptor) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    return bytes;
}

const TargetCase kTargets[] = {
    {"a new file", [](Scene& s) { s.target = (s.folder / "new").string(); }, 0, "",
     [](const Scene& s, const std::string& magic) {
         EXPECT_TRUE(startsWith(readAll(s.target), magic));
         EXPECT_EQ(namesIn(s.folder), std::set<std::string>{"new"});
     }},
    {"a regular file of mode 0640 (and another owner, for root)",
     [](Scene& s) {
         s.target = (s.folder / "old").string();
         // Creating the file leaves its mode to the umask, so chmod sets it exactly. Only root may
         // give a file away, so the change of owner is tried and checked for root alone.
         writeAll(s.target, "before");
         ::chmod(s.target.c_str(), 0640);
         if (isRoot()) {
             ASSERT_EQ(::chown(s.target.c_str(), 4321, 4322), 0);
         }
     },
     0, "",
     [](const Scene& s, const std::string& magic) {
         // lstat does not follow links, so a target turned into a link would fail the check for a
         // regular file. 07777 keeps the permission bits and drops the file type.
         struct stat status;
         ASSERT_EQ(::lstat(s.target.c_str(), &status), 0);
         EXPECT_TRUE(S_ISREG(status.st_mode));
         EXPECT_EQ(status.st_mode & 07777, 0640u);
         if (isRoot()) {
             EXPECT_EQ(status.st_uid, 4321u);
             EXPECT_EQ(status.st_gid, 4322u);
         }
         EXPECT_TRUE(startsWith(readAll(s.target), magic));
         EXPECT_EQ(namesIn(s.folder), std::set<std::string>{"old"});
     }},
    {"a symbolic link to a file",
     [](Scene& s) {
         writeAll(s.folder / "real", "before");
         fs::create_symlink("real", s.folder / "link");
         s.target = (s.folder / "link").string();
     },
     0, "",
     [](const Scene& s, const std::string& magic) {
         EXPECT_TRUE(fs::is_symlink(s.folder / "link"));
         EXPECT_TRUE(startsWith(readAll(s.folder / "real"), magic));
         EXPECT_EQ(namesIn(s.folder), (std::set<std::string>{"link", "real"}));
     }},
    {"a dangling symbolic link",
     [](Scene& s) {
         // Nothing called made exists yet. Writing through the link has to create it and leave the
         // link a link.
         fs::create_symlink("made", s.folder / "link");
         s.target = (s.folder / "link").string();
     },
     0, "",
     [](const Scene& s, const std::string& magic) {
         EXPECT_TRUE(fs::is_symlink(s.folder / "link"));
         EXPECT_TRUE(startsWith(readAll(s.folder / "made"), magic));
         EXPECT_EQ(namesIn(s.folder), (std::set<std::string>{"link", "made"}));
     }},
    // The reader is open before the write and read after it: every file
    // here fits in the pipe's buffer, so nothing waits on anything.
    {"a FIFO that a process reads",
     [](Scene& s) {
         s.target = (s.folder / "fifo").string();
         ASSERT_EQ(::mkfifo(s.target.c_str(), 0600), 0);
         // O_NONBLOCK lets the open return at once; without it, opening a FIFO for reading waits
         // until a writer comes, and the writer only runs after this.
         s.fifoReader = ::open(s.target.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(s.fifoReader, 0);
     },
     0, "",
     [](const Scene& s, const std::string& magic) {
         EXPECT_TRUE(fs::is_fifo(s.target));
         EXPECT_TRUE(startsWith(drain(s.fifoReader), magic));
         EXPECT_EQ(namesIn(s.folder), std::set<std::string>{"fifo"});
     }},
    {"a FIFO that no process reads",
     [](Scene& s) {
         s.target = (s.folder / "fifo").string();
         // No read end is opened. A plain open for writing would wait for a reader for ever; the
         // expected text is that of ENXIO, which a non-blocking open gives instead.
         ASSERT_EQ(::mkfifo(s.target.c_str(), 0600), 0);
     },
     1, "cannot open for writing: No such device or address",
     [](const Scene& s, const std::string&) {
         EXPECT_TRUE(fs::is_fifo(s.target));
         EXPECT_EQ(namesIn(s.folder), std::set<std::string>{"fifo"});
     }},
    {"a character device that is always full",
     [](Scene& s) {
         s.target = (s.folder / "full").string();
         // On Linux device 1, 7 is the one behind /dev/full: it opens normally and fails each
         // write with ENOSPC. So the error expected is one of writing, not of opening.
         if (::mknod(s.target.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
             s.skipped = "no device can be made here (root only)";
     },
     1, "cannot write: No space left on device",
     [](const Scene& s, const std::string&) {
         EXPECT_TRUE(fs::is_character_file(s.target));
         EXPECT_EQ(namesIn(s.folder), std::set<std::string>{"full"});
     }},
    {"a folder the process may not write",
     [](Scene& s) {
         // Mode 0500 allows listing but no new entries, and root would pass it by. The check below
         // gives write access back, and so does the test when the case is skipped.
         if (isRoot()) s.skipped = "permissions do not bind root";
         ::chmod(s.folder.c_str(), 0500);
         s.target = (s.folder / "new").string();
     },
     1, "cannot open for writing: Permission denied",
     [](const Scene& s, const std::string&) {
         ::chmod(s.folder.c_str(), 0700);
         EXPECT_TRUE(namesIn(s.folder).empty());
     }},
    {"a full file system",
     [](Scene& s) {
         s.mounted = std::make_unique<SmallFileSystem>(s.folder / "small");
         if (s.mounted->path.empty()) {
             s.skipped = "no file system can be mounted here";
             return;
         }
         s.target = (s.mounted->path / "old").string();
         // The old file goes in first, while there is room. The filler then tries 64 blocks of 4
         // KiB, 256 KiB in all, on 64 KiB, and flushing each block makes the failure show at once
         // and end the loop.
         writeAll(s.target, "before");
         std::ofstream filler(s.mounted->path / "filler", std::ios::binary);
         const std::string block(4096, 'x');
         for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
     },
     1, "No space left on device",
     [](const Scene& s, const std::string&) {
         if (s.mounted->path.empty()) return;
         // The old content must survive a failed write, so a writer may not empty the target
         // before the new bytes are stored; no partial file may stay either.
         EXPECT_EQ(readAll(s.target), "before");
         EXPECT_EQ(namesIn(s.mounted->path), (std::set<std::string>{"filler", "old"}));
     }},
    {"a name of 250 bytes",
     [](Scene& s) { s.target = (s.folder / std::string(250, 'n')).string(); }, 0, "",
     [](const Scene& s, const std::string& magic) {
         // Linux file systems commonly allow 255 bytes in a name, so 250 leaves only 5 for a
         // temporary name made by adding to it.
         EXPECT_TRUE(startsWith(readAll(s.target), magic));
         EXPECT_EQ(namesIn(s.folder).size(), 1u);
     }},
};

TEST(OutputTarget, EveryWriterTreatsEachKindOfTargetAlike) {
    const std::string cube =
        fixtures::writeFile("target_cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const fs::path root = fs::path(fixtures::writeFile("targets", "")).string() + ".d";
    for (const TargetCase& target : kTargets) {
        for (const Writer& writer : kWriters) {
            SCOPED_TRACE(std::string(writer.name) + " to " + target.name);
            Scene scene;
            scene.folder = root / "scene";
            // A run cut short can leave the folder read-only, and then its entries could not be
            // removed.
            if (fs::exists(scene.folder)) ::chmod(scene.folder.c_str(), 0700);
            fs::remove_all(scene.folder);
            fs::create_directories(scene.folder);
            target.lay(scene);
            if (!scene.skipped.empty()) {
                std::cout << "skipped " << target.name << ": " << scene.skipped << "\n";
                if (scene.fifoReader >= 0) ::close(scene.fifoReader);
                ::chmod(scene.folder.c_str(), 0700);
                break;
            }
            const ToolRun outcome = writer.write(cube, scene.target);
            EXPECT_EQ(outcome.status, target.status);
            if (*target.error == '\0') {
                EXPECT_EQ(outcome.err, "");
            } else {
                EXPECT_NE(outcome.err.find(target.error), std::string::npos) << outcome.err;
            }
            target.check(scene, writer.magic);
            if (scene.fifoReader >= 0) ::close(scene.fifoReader);
        }
    }
}

// The viewer's screenshots never replace anything: a taken name, whatever it
// is, is refused as it stands, and a link is not followed.
TEST(OutputTarget, KeepingWriterNeverTouchesATakenName) {
    const fs::path folder = fs::path(fixtures::writeFile("kept", "")).string() + ".d";
    struct KeptCase {
        const char* name;
        std::function<void(const fs::path&)> lay;
    };
    const KeptCase cases[] = {
        {"a regular file", [](const fs::path& out) { writeAll(out, "mine"); }},
        {"a link to a file",
         [](const fs::path& out) {
             writeAll(out.parent_path() / "real", "mine");
             fs::create_symlink("real", out);
         }},
        {"a dangling link", [](const fs::path& out) { fs::create_symlink("real", out); }},
        {"a FIFO", [](const fs::path& out) { ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0); }},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path out = folder / "shot.png";
        c.lay(out);
        // Taken before the attempt, so equality afterwards shows that nothing was added, a
        // temporary file or the missing file behind the dangling link included.
        const std::set<std::string> before = namesIn(folder);
        std::string error;
        EXPECT_FALSE(writePngFile(out.string(), tinyPicture(), false, ExistingFile::keep, error));
        EXPECT_EQ(error, "cannot create: File exists");
        EXPECT_EQ(namesIn(folder), before);
        if (fs::exists(folder / "real")) {
            EXPECT_EQ(readAll(folder / "real"), "mine");
        }
        // symlink_status looks at the entry itself. Reading is for regular files only: on the FIFO
        // it would wait for a writer that never comes.
        if (fs::is_regular_file(fs::symlink_status(out))) {
            EXPECT_EQ(readAll(out), "mine");
        }
    }
    // The counterpart: with the name free the same call must succeed, or a writer that refuses
    // everything would pass.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string error;
    EXPECT_TRUE(writePngFile((folder / "shot.png").string(), tinyPicture(), false,
                             ExistingFile::keep, error))
        << error;
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"shot.png"});
}

// A picture is never written over its own model, by any name, and two models
// never share one picture; both are usage errors found before anything is
// read or written.
TEST(OutputTarget, APictureOverAnInputOrAnotherPictureIsAUsageError) {
    const fs::path folder = fs::path(fixtures::writeFile("collide", "")).string() + ".d";
    fs::remove_all(folder);
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    fs::create_directories(folder / "pictures");
    const std::string model = StlEncoder::binary(fixtures::cubeFacets(1.0f));
    const std::string part = (folder / "part.stl").string();
    writeAll(part, model);
    // A link with a picture's name that leads to the model: comparing path texts would not find
    // the clash.
    fs::create_symlink("part.stl", folder / "alias.png");
    // Both are named x.stl, so with --outdir both pictures would be called x.png.
    writeAll(folder / "a" / "x.stl", model);
    writeAll(folder / "b" / "x.stl", model);
    const std::string alias = (folder / "alias.png").string();
    const std::string pictures = (folder / "pictures").string();
    struct CollisionCase {
        std::vector<std::string> arguments;
        std::string error;
    };
    const CollisionCase cases[] = {
        {{"thumbnail", part, part}, part + ": is the input file " + part},
        {{"render", part, "-o", part}, part + ": is the input file " + part},
        {{"render", part, "-o", alias}, alias + ": is the input file " + part},
        {{"render", (folder / "a" / "x.stl").string(), (folder / "b" / "x.stl").string(),
          "--outdir", pictures},
         (fs::path(pictures) / "x.png").string() + ": would be written for two inputs, " +
             (folder / "a" / "x.stl").string() + " and " + (folder / "b" / "x.stl").string()},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const ToolRun outcome = runTool(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "stltool: " + c.error + "\n");
        EXPECT_EQ(readAll(part), model);
        EXPECT_TRUE(fs::is_empty(pictures));
    }
}

}  // namespace

#endif
