#include "TestDisplay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace pbtest {

namespace {

// Mesa unloads its driver when the window's display closes, after which the leak checker can no
// longer tell whose allocation it was; kept loaded, the suppression above recognises it.
void keepSoftwareDriverLoaded() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (::dlopen(path, RTLD_LAZY | RTLD_NODELETE)) return;
}

pid_t g_xvfb = -1;

void stopXvfb() {
    if (g_xvfb <= 0) return;
    ::kill(g_xvfb, SIGTERM);
    ::waitpid(g_xvfb, nullptr, 0);
    g_xvfb = -1;
}

std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path p = std::filesystem::path(dir) / "Xvfb";
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

std::string startXvfb() {
    std::string xvfb = findXvfb();
    if (xvfb.empty()) return "no DISPLAY and no Xvfb (install xvfb: scripts/bootstrap)";
    int fds[2];
    if (::pipe(fds) != 0) return "cannot make a pipe for Xvfb";
    pid_t pid = ::fork();
    if (pid < 0) return "cannot start Xvfb";
    if (pid == 0) {
        ::close(fds[0]);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        std::string fd = std::to_string(fds[1]);
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return "Xvfb did not start";
    }
    g_xvfb = pid;
    std::atexit(stopXvfb);
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return {};
}

}  // namespace

std::string ensureDisplay() {
    static const std::string why = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // ctest runs many window tests at once, each drawing in software: a thread per core each
        // would crowd out the display servers they wait on.
        ::setenv("LP_NUM_THREADS", "2", 0);
        keepSoftwareDriverLoaded();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* v = std::getenv(name); v && *v) return std::string();
        return startXvfb();
    }();
    return why;
}

}  // namespace pbtest
