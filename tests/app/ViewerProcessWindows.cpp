// The freeglut header brings in windows.h and the WGL declarations.
#include <GL/freeglut.h>
#include <GL/wglext.h>
#include <gtest/gtest.h>

#include <regex>

#include "ViewerProcess.h"
#include "WindowsCommandLine.h"

const char* const viewerLineEnd = "\r\n";
const bool displayCanBeWithheld = false;

struct ViewerSession::Process {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
};

namespace {

// Bounds for the window to appear after the report and for the viewer to
// end once its output has ended or it was asked to quit.
constexpr DWORD windowWaitMillis = 30000;
constexpr DWORD pollMillis = 20;
constexpr double exitWaitSeconds = 30.0;

// Every viewer started here belongs to this job, which ends them when the
// test process ends: a failed test never leaves one running.
HANDLE viewerJob() {
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return created;
    }();
    return job;
}

// A pipe whose write end the viewer inherits; returns the read end, or null.
HANDLE makeOutputPipe(HANDLE& writeEnd) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return nullptr;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    return readEnd;
}

void closeHandle(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

// Starts the viewer with its standard output and error on pipes.
bool startViewer(const std::string& workDir, const std::string& title,
                 const std::vector<std::string>& args, HANDLE& process, HANDLE& output,
                 HANDLE& errors) {
    HANDLE outputWriteEnd = nullptr;
    HANDLE errorWriteEnd = nullptr;
    output = makeOutputPipe(outputWriteEnd);
    errors = makeOutputPipe(errorWriteEnd);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputWriteEnd;
    startup.hStdError = errorWriteEnd;
    char program[MAX_PATH];
    GetFullPathNameA(STLVIEW_PATH, MAX_PATH, program, nullptr);
    std::string line = windowsCommandLine(title, args);
    PROCESS_INFORMATION info{};
    const bool started = output != nullptr && errors != nullptr &&
                         CreateProcessA(program, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, workDir.c_str(), &startup, &info) != 0;
    closeHandle(outputWriteEnd);
    closeHandle(errorWriteEnd);
    if (!started) {
        closeHandle(output);
        closeHandle(errors);
        return false;
    }
    AssignProcessToJobObject(viewerJob(), info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process = info.hProcess;
    return true;
}

// Appends what the pipe holds without waiting for more; closes it at its
// end. Returns whether anything was read.
bool readAvailable(HANDLE& pipe, std::string& text) {
    if (pipe == nullptr) return false;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        closeHandle(pipe);
        return false;
    }
    if (available == 0) return false;
    std::string buffer(available, '\0');
    DWORD n = 0;
    if (!ReadFile(pipe, &buffer[0], available, &n, nullptr) || n == 0) {
        closeHandle(pipe);
        return false;
    }
    text.append(buffer, 0, n);
    return true;
}

HWND findVisibleWindow(const std::string& title) {
    for (DWORD waited = 0; waited < windowWaitMillis; waited += pollMillis) {
        const HWND window = FindWindowA(nullptr, title.c_str());
        if (window != nullptr && IsWindowVisible(window)) return window;
        Sleep(pollMillis);
    }
    return nullptr;
}

// freeglut asks Windows for the screen's device context by the name
// "DISPLAY", which Wine does not know, and says so in two lines on every
// start. They are the toolkit's, not the viewer's, and say nothing about the
// run, so they are taken out of what the viewer printed.
void eraseToolkitScreenWarning(std::string& errors) {
    static const std::regex warning(
        "freeglut \\([^)\r\n]*\\): fgPlatformInitialize: CreateDC failed, Screen size info may "
        "be incorrect\r\nThis is quite likely caused by a bad '-display' parameter\r\n");
    errors = std::regex_replace(errors, warning, "");
}

WORD virtualKeyOf(char key) {
    return key == 27 ? WORD(VK_ESCAPE) : WORD(LOBYTE(VkKeyScanA(key)));
}

// Brings the window to the front, then types the key through the system's
// input queue, as a keyboard does.
bool typeIntoWindow(const std::string& title, char key) {
    const HWND window = findVisibleWindow(title);
    if (window == nullptr) return false;
    SetForegroundWindow(window);
    INPUT keys[2]{};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = virtualKeyOf(key);
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof(INPUT)) == 2;
}

// The request the system makes when the user clicks the close button.
bool closeWindow(const std::string& title) {
    const HWND window = findVisibleWindow(title);
    return window != nullptr && PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

}  // namespace

ViewerSession::ViewerSession(const std::string& workDir, const std::vector<std::string>& args,
                             ViewerDisplay /*display*/)
    : process(new Process) {
    static int runNumber = 0;
    title =
        "stlview-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runNumber);
    startViewer(workDir, title, args, process->process, process->output, process->errors);
}

ViewerSession::~ViewerSession() {
    if (process->process != nullptr) {
        TerminateProcess(process->process, 1);
        WaitForSingleObject(process->process, INFINITE);
    }
    closeHandle(process->process);
    closeHandle(process->output);
    closeHandle(process->errors);
}

bool ViewerSession::waitFor(const std::function<bool(const ViewerRun&)>& done,
                            double timeoutSeconds) {
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutSeconds * 1000.0);
    while (!done(current)) {
        if (GetTickCount64() >= deadline) return false;
        if (process->output == nullptr && process->errors == nullptr) return false;
        const bool readOutput = readAvailable(process->output, current.output);
        const bool readErrors = readAvailable(process->errors, current.errors);
        if (readErrors) eraseToolkitScreenWarning(current.errors);
        if (!readOutput && !readErrors) Sleep(pollMillis);
    }
    return true;
}

bool ViewerSession::typeKey(char key) {
    return typeIntoWindow(title, key);
}

bool ViewerSession::quit(ViewerQuit how) {
    current.quitSent = how == ViewerQuit::escapeKey ? typeKey(27) : closeWindow(title);
    return current.quitSent;
}

ViewerRun ViewerSession::finish() {
    waitFor([](const ViewerRun&) { return false; }, exitWaitSeconds);
    if (process->process == nullptr) return current;
    // Streams still open after the bound: the viewer hangs.
    const bool ended =
        process->output == nullptr && process->errors == nullptr &&
        WaitForSingleObject(process->process, DWORD(exitWaitSeconds * 1000.0)) == WAIT_OBJECT_0;
    if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(process->process, &code);
        current.exitStatus = int(code);
    } else {
        TerminateProcess(process->process, 1);
        WaitForSingleObject(process->process, INFINITE);
    }
    closeHandle(process->process);
    return current;
}

// Asked of the driver in a window of the test's own, closed again at once.
std::string offeredSwapControlExtension() {
    static const std::string offered = [] {
        int argc = 1;
        char name[] = "viewer_end_to_end_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        const int window = glutCreateWindow(name);
        const auto query = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetExtensionsStringARB")));
        const char* listed = query != nullptr ? query(wglGetCurrentDC()) : nullptr;
        const std::string names = " " + std::string(listed != nullptr ? listed : "") + " ";
        glutDestroyWindow(window);
        glutMainLoopEvent();  // the toolkit destroys windows in its event loop
        const std::string extension = "WGL_EXT_swap_control";
        return names.find(" " + extension + " ") != std::string::npos ? extension : "";
    }();
    return offered;
}

std::string makeWorkDirectory(const std::string& stem) {
    const std::string path =
        testing::TempDir() + stem + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}
