/*
 * Runs the built game as a child process through the shell and judges it by its exit code, its
 * standard error and the image files it leaves. Tests that open a window call ensureDisplay()
 * first, since it may set DISPLAY in this process for the child to inherit, and skip when there is
 * none. The last test starts no process and calls parseCommandLine() directly.
 */
#include "TestDisplay.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pb::app;
namespace fs = std::filesystem;

namespace {

// Wraps s in single quotes for the shell. A quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What one run left behind: code stays -1 unless the command ended by exiting, and err is the
// whole of its standard error.
struct Outcome {
    int code = -1;
    std::string err;
};

// A PNG of the whole 1280 x 720 window.
::testing::AssertionResult windowSizedPng(const fs::path& file) {
    int w = 0, h = 0, n = 0;
    // Decoding the file, not just finding it, makes one that is no readable image fail too. The
    // pixels are not looked at, so they are freed before the size is checked.
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!png) return ::testing::AssertionFailure() << "no image at " << file;
    stbi_image_free(png);
    if (w != 1280 || h != 720) return ::testing::AssertionFailure() << "an image of " << w << " x " << h;
    return ::testing::AssertionSuccess();
}

class WindowLaunch : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's files.
    WindowLaunch() : dir(fs::path(::testing::TempDir()) / ("pb_window_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~WindowLaunch() override { fs::remove_all(dir); }

    // env must be a command that accepts NAME=value words after it, since the SDL and XDG settings
    // are appended to it. args goes to the shell as it stands, so callers quote the paths in it.
    // Preferences, config and data all go under dir, and a second run in the same test finds what
    // the first one stored there.
    Outcome run(const std::string& env, const std::string& args) {
        std::string cmd = env + " SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + quote(dir.string()) +
                          " XDG_DATA_HOME=" + quote(dir.string()) + " " + quote(PAWBROOK_EXE) + " --data " +
                          quote(PAWBROOK_DATA) + " --prefs " + quote((dir / "prefs.sqlite").string()) + " --seed 1 " +
                          args + " 2>" + quote((dir / "err").string()) + " >/dev/null";
        int status = std::system(cmd.c_str());
        Outcome r;
        // system() returns a wait status, not an exit code, so it has to be unpacked before it is
        // compared with the kExit values.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir / "err");
        std::stringstream s;
        s << in.rdbuf();
        r.err = s.str();
        return r;
    }

    fs::path dir;
};

TEST_F(WindowLaunch, WithoutADisplayItSaysSoInOneLineAndNamesHeadless) {
    // Both variables are removed for the child only; this process may have them set, by the user
    // or by an earlier ensureDisplay().
    Outcome r = run("env -u DISPLAY -u WAYLAND_DISPLAY", "--frames 1");
    EXPECT_EQ(r.code, kExitBadUsage);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Headless needs none.
    EXPECT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY", "--headless --frames 1").code, kExitOk);
}

// The dynamic loader names every library it maps (LD_DEBUG=files): a headless run maps none of the
// window's, sound's or fetching's; a window run loads the front end's module, and SDL with it.
TEST_F(WindowLaunch, OnlyAWindowRunLoadsTheWindowsLibraries) {
    Outcome headless = run("env LD_DEBUG=files", "--headless --scene menu --frames 2");
    ASSERT_EQ(headless.code, kExitOk) << headless.err;
    // If the loader had reported nothing, the searches below would find no library and pass
    // without proving anything.
    ASSERT_NE(headless.err.find("file=libstdc++"), std::string::npos) << "the loader's report is read";
    for (const char* library : {"file=libSDL2", "file=libepoxy", "file=libimgui", "file=libcurl", "libpawbrook-front"})
        EXPECT_EQ(headless.err.find(library), std::string::npos) << library;

    // The skip comes after the headless half, which is therefore checked on machines without a
    // display as well.
    if (std::string why = pbtest::ensureDisplay(); !why.empty()) GTEST_SKIP() << why;
    Outcome window = run("env LD_DEBUG=files ASAN_OPTIONS=detect_leaks=0", "--scene menu --frames 2");
    ASSERT_EQ(window.code, kExitOk) << window.err;
    EXPECT_NE(window.err.find("window library "), std::string::npos);
    EXPECT_NE(window.err.find("file=libSDL2"), std::string::npos);
}

TEST_F(WindowLaunch, TakesAScreenshotAtTheTimeAskedAndExits) {
    if (std::string why = pbtest::ensureDisplay(); !why.empty()) GTEST_SKIP() << why;
    // The fixture makes only dir, so the run has to create "shots" itself for the image to appear.
    fs::path shot = dir / "shots" / "sandbox.png";
    // Leak-checked in sanitizer builds: the system libraries' own leaks are suppressed, the game's
    // would fail the run.
    Outcome r = run("env ASAN_OPTIONS=detect_leaks=1", "--scene sandbox --screenshot-at 0.5 " + quote(shot.string()));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(windowSizedPng(shot)) << r.err;
    EXPECT_NE(r.err.find("screenshot saved"), std::string::npos) << r.err;
}

// A script played in the window (--window) saves its screenshots; played headless it takes none
// and still passes.
TEST_F(WindowLaunch, AScriptInTheWindowTakesItsScreenshots) {
    fs::path shot = dir / "scripted.png", script = dir / "shot.scn";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before a run reads it.
    std::ofstream(script) << "wait 0.3\nexpect scene == sandbox\nscreenshot \"" << shot.string() << "\"\n";
    // The headless run goes first: after the window's run the file would be there and the check
    // below would mean nothing.
    Outcome headless = run("env", "--headless --scene sandbox --script " + quote(script.string()));
    EXPECT_EQ(headless.code, kExitOk) << headless.err;
    EXPECT_FALSE(fs::exists(shot));

    if (std::string why = pbtest::ensureDisplay(); !why.empty()) GTEST_SKIP() << why;
    Outcome r = run("env ASAN_OPTIONS=detect_leaks=1", "--window --scene sandbox --script " + quote(script.string()));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(windowSizedPng(shot)) << r.err;
}

// SIGTERM ends a window's run in order: exit code 0, the leak check (in sanitizer builds) clean.
TEST_F(WindowLaunch, SigtermEndsTheWindowCleanly) {
    if (std::string why = pbtest::ensureDisplay(); !why.empty()) GTEST_SKIP() << why;
    // Nothing in the arguments ends this run, so timeout sends SIGTERM after 4 seconds, and
    // --preserve-status passes on the game's own exit code instead of timeout's 124. The closing
    // env is needed because timeout would take the first NAME=value word for the command to run.
    Outcome r = run("env ASAN_OPTIONS=detect_leaks=1 timeout --preserve-status -s TERM 4 env", "--scene sandbox");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
}

// An accepted command line gives a result that tests false, a refused one gives the exit code.
TEST(WindowOptions, AreReadFromTheCommandLine) {
    std::ostringstream out, err;
    const char* args[] = {"pawbrook", "--fullscreen", "--screenshot-at", "2.5", "shot.png"};
    LaunchConfig c;
    ASSERT_FALSE(parseCommandLine(5, args, c, out, err)) << err.str();
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.screenshotAt, 2.5);
    EXPECT_EQ(c.screenshotPath, "shot.png");

    // Each row is a refused command line and a piece of text its error must contain. A row needs
    // at least three arguments, because the failure message prints args[2].
    const struct {
        std::vector<const char*> args;
        const char* why;
    } bad[] = {
        {{"pawbrook", "--screenshot-at", "soon", "a.png"}, "--screenshot-at"},
        {{"pawbrook", "--screenshot-at", "-1", "a.png"}, "--screenshot-at"},
        {{"pawbrook", "--screenshot-at", "1"}, "screenshot-at"},
        {{"pawbrook", "--screenshot-at", "1", ""}, "PATH"},
        {{"pawbrook", "--headless", "--screenshot-at", "1", "a.png"}, "--headless"},
    };
    for (const auto& b : bad) {
        std::ostringstream o, e;
        LaunchConfig cfg;
        auto code = parseCommandLine(static_cast<int>(b.args.size()), b.args.data(), cfg, o, e);
        EXPECT_EQ(code, kExitBadUsage) << b.args[2];
        EXPECT_NE(e.str().find(b.why), std::string::npos) << e.str();
    }
}

}  // namespace
