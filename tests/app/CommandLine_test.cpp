/*
 * Checks the program's command line from inside and from outside. The first tests call the parser
 * and the data folder search directly and look at the exit code, the config and the messages; the
 * later ones start the built program and judge it by its exit code, its output and the files it
 * leaves. Those runs share one temporary folder for scripts, logs, settings and saved state,
 * removed after each test. Within a test, runs use the same prefs file unless they name another,
 * which is how saved state is seen to last.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace pb::app;
namespace fs = std::filesystem;

namespace {

struct Parsed {
    // Empty when the launch should go ahead; otherwise the code to end with, which is also set for
    // a successful --help.
    std::optional<int> exit;
    LaunchConfig config;
    std::string out, err;
};

// Takes the list by value because it puts the program's name in front, where argv[0] belongs.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "pawbrook");
    // Holds pointers into the strings of args, so args must not change once this is filled. No
    // null pointer closes the array; the count alone bounds it.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.exit = parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.config, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, ReadsTheBotsOptions) {
    Parsed p = parse({"--headless", "--autoplay", "--scene", "dum1", "--autoplay-svg", "dum1.svg"});
    ASSERT_FALSE(p.exit) << p.err;
    EXPECT_TRUE(p.config.autoplay);
    EXPECT_EQ(p.config.autoplayPicture, "dum1.svg");
    // Naming a scene does not start the bot by itself.
    EXPECT_FALSE(parse({"--headless", "--scene", "dum1"}).config.autoplay);
}

TEST(CommandLine, ReadsOptionsIntoTheConfig) {
    Parsed p = parse({"--headless",
                      "--scene",
                      "hall",
                      "--frames",
                      "10",
                      "--seconds",
                      "2.5",
                      "--dt",
                      "0.02",
                      "--seed",
                      "18446744073709551615",
                      "--prefs",
                      "p.sqlite",
                      "--log",
                      "run.log",
                      "--data",
                      "d",
                      "--set",
                      "a=1",
                      "--set",
                      "b.c=x=y"});
    ASSERT_FALSE(p.exit) << p.err;
    const LaunchConfig& c = p.config;
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.scene, "hall");
    EXPECT_EQ(c.frames, 10);
    // Exact comparisons are meant: the parser has to give the same double as the literal in the
    // code.
    EXPECT_EQ(c.seconds, 2.5);
    EXPECT_EQ(c.dt, 0.02);
    // The largest unsigned 64-bit number, 2^64 - 1. Reading it through a signed type or a double
    // would lose it.
    EXPECT_EQ(c.seed, 18446744073709551615ull);
    EXPECT_EQ(c.prefsPath, "p.sqlite");
    EXPECT_EQ(c.logPath, "run.log");
    EXPECT_EQ(c.dataDir, "d");
    // Repeated --set options add up in the order given, and a value may itself contain an equals
    // sign.
    EXPECT_EQ(c.settings, (std::vector<std::string>{"a=1", "b.c=x=y"}));
    EXPECT_TRUE(c.script.empty());

    // With no arguments the limits and the seed stay empty rather than zero, so "not given" can be
    // told from --frames 0.
    Parsed d = parse({});
    ASSERT_FALSE(d.exit);
    EXPECT_FALSE(d.config.headless);
    EXPECT_FALSE(d.config.frames);
    EXPECT_FALSE(d.config.seconds);
    EXPECT_FALSE(d.config.seed);
    EXPECT_DOUBLE_EQ(d.config.dt, 1.0 / 60.0);
    EXPECT_TRUE(d.config.dataDir.empty());
}

// Pairs bad arguments with text the error message must contain. The numbers cover wrong signs,
// fractions, infinities, NaN and a frame count of twenty digits, too large for 64 bits, which must
// be refused rather than wrapped round.
TEST(CommandLine, RejectsBadArguments) {
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--frames", "abc"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--seconds", "soon"}, "--seconds"},
        {{"--seconds", "-2"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "-0.5"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--dt", "fast"}, "--dt"},
        {{"--seed", "x"}, "--seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--set", "novalue"}, "novalue"},
        {{"--set", "=v"}, "=v"},
        {{"--script", "s.scn", "--frames", "3"}, "--script"},
        {{"--dt", "1e300"}, "--dt must be a number of seconds above 0 and at most 1, got '1e300'"},
        {{"--dt", "1.5"}, "--dt"},
        {{"--frames", "-1"}, "--frames must be a whole number from 0, got '-1'"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--seconds", "-1"}, "--seconds must be a finite number from 0, got '-1'"},
        // An empty value must not quietly mean the default (the user's own saved state, say).
        {{"--prefs", ""}, "--prefs needs a value"},
        {{"--script", ""}, "--script needs a value"},
        {{"--log", ""}, "--log needs a value"},
        {{"--data", ""}, "--data needs a value"},
        {{"--scene", ""}, "--scene needs a value"},
        // The bot plays one named level, alone: a script or no level is a mistake.
        {{"--autoplay"}, "--autoplay needs the level to play"},
        {{"--autoplay", "--scene", "dum1", "--script", "s.scn"}, "--autoplay and --script"},
        {{"--autoplay-svg", "p.svg", "--scene", "dum1"}, "--autoplay-svg needs --autoplay"},
        {{"--autoplay", "--scene", "dum1", "--autoplay-svg", ""}, "--autoplay-svg needs a value"},
        {{"--window"}, "--window plays a --script"},
        {{"--window", "--headless", "--script", "s.scn"}, "--window and --headless"},
        {{"--script", "s.scn", "--screenshot-at", "1", "a.png"}, "screenshot command"},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.args);
        // An empty optional never equals a number, so an argument that was wrongly accepted fails
        // here as well.
        EXPECT_EQ(p.exit, kExitBadUsage) << c.args[0];
        EXPECT_NE(p.err.find(c.why), std::string::npos) << c.args[0] << ": " << p.err;
        // Keeps the error to a short message; printing the whole help text would go over the
        // limit.
        EXPECT_LT(p.err.size(), 200u) << c.args[0] << ": " << p.err;
    }
    // The accepted counterpart of the --window cases above: with a script and without --headless
    // it is valid.
    Parsed windowed = parse({"--script", "s.scn", "--window"});
    EXPECT_FALSE(windowed.exit) << windowed.err;
    EXPECT_TRUE(windowed.config.scriptInWindow);
    // The limits themselves are allowed: a step of exactly 1 passes where 1.5 is refused, and zero
    // frames or seconds is a valid request.
    Parsed edge = parse({"--dt", "1", "--frames", "0", "--seconds", "0"});
    EXPECT_FALSE(edge.exit) << edge.err;
    EXPECT_EQ(edge.config.dt, 1.0);
}

// Help that was asked for is a success and goes to the normal output, not to the error stream.
TEST(CommandLine, PrintsHelp) {
    Parsed p = parse({"--help"});
    EXPECT_EQ(p.exit, kExitOk);
    for (const char* option : {"--headless", "--scene", "--frames", "--seconds", "--dt", "--seed", "--prefs", "--log",
                               "--data", "--set", "--script"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, FindsTheDataFolder) {
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path root = fs::path(::testing::TempDir()) / ("rn_datadir_" + std::to_string(::getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/pawbrook/data");
    fs::create_directories(root / "src/data");
    const std::string bin = (root / "bin").string(), src = (root / "src/data").string();

    ::unsetenv("PAWBROOK_DATA");
    // The installed layout wins: from bin the search goes to share/pawbrook/data beside it,
    // although the source folder exists too.
    EXPECT_EQ(findDataDir(bin, src), (root / "share/pawbrook/data").string());
    EXPECT_EQ(findDataDir(src, src), src);  // no share/ beside it
    // With neither place available the answer is the relative path "data", which is not checked
    // here.
    EXPECT_EQ(findDataDir("", (root / "missing").string()), "data");
    ::setenv("PAWBROOK_DATA", "/somewhere/else", 1);
    // The environment variable beats both folders and is returned as it stands, even though
    // nothing exists at that path.
    EXPECT_EQ(findDataDir(bin, src), "/somewhere/else");
    ::unsetenv("PAWBROOK_DATA");
    fs::remove_all(root);
}

// ---- the executable ---------------------------------------------------------------------------

struct Outcome {
    // Stays -1 unless the command ended by a normal exit, so it cannot be mistaken for a real exit
    // code.
    int code = -1;
    std::string out, err;
};

// Makes one shell word of any text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. An empty string becomes '', which lets an
// empty argument reach the program.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that does not exist reads as an empty string, so a log can be polled before the program
// has created it.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the built program in a folder of its own. GoogleTest makes a new fixture for each test, so
// each one starts with no prefs, settings or logs from the test before.
class Executable : public ::testing::Test {
protected:
    Executable() : dir(fs::path(::testing::TempDir()) / ("rn_exe_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~Executable() override { fs::remove_all(dir); }

    // Runs pawbrook with a private prefs file and settings folder. `env` goes before it.
    Outcome run(const std::vector<std::string>& args, const std::string& env = "env -u PAWBROOK_DATA") {
        // The command starts with the env tool, which by default removes PAWBROOK_DATA, so a value
        // set on the developer's machine cannot change a result. The settings folder is redirected
        // for the same reason.
        std::string cmd = env + " XDG_CONFIG_HOME=" + quote(dir.string()) + " " + quote(PAWBROOK_EXE);
        bool hasPrefs = false;
        for (auto& a : args) {
            cmd += " " + quote(a);
            hasPrefs = hasPrefs || a == "--prefs";
        }
        // Added unless the test names a prefs file, so that no run falls back to the user's own
        // saved state. An empty --prefs counts as named, which leaves that error case intact.
        if (!hasPrefs) cmd += " --prefs " + quote((dir / "prefs.sqlite").string());
        // The same two files are overwritten by each run, so they are read back before run()
        // returns.
        cmd += " >" + quote((dir / "out").string()) + " 2>" + quote((dir / "err").string());
        int status = std::system(cmd.c_str());
        Outcome r;
        // std::system returns a wait status, not the exit code, which has to be unpacked first.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(dir / "out");
        r.err = slurp(dir / "err");
        return r;
    }

    std::string script(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a run opens the script.
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir;
    // The data folder set by the build as a macro; the environment variable of the same name is
    // separate, and run() removes it by default.
    const std::string data = PAWBROOK_DATA;
};

TEST_F(Executable, ExitsWithTwoOnBadArgumentsOrData) {
    // A folder that exists but holds nothing, to tell a missing data folder from an unusable one.
    fs::create_directories(dir / "empty");
    // The unknown command stands on the second line, so the expected message with ":2:" also
    // checks the line count.
    const std::string badScript = script("bad.scn", "frames 1\nfly away\n");
    const std::string endless = script("endless.scn", "timescale 1e300\nframes 1\n");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--headless", "--bogus"}, "--bogus"},
        {{"--headless", "--frames", "many", "--data", data}, "--frames"},
        {{"--headless", "--dt", "0", "--data", data}, "--dt"},
        {{"--headless", "--frames", "1", "--data", (dir / "nowhere").string()}, "data folder not found"},
        {{"--headless", "--frames", "1", "--data", (dir / "empty").string()}, "catalogue"},
        {{"--headless", "--frames", "1", "--data", data, "--scene", "attic"}, "unknown scene 'attic'"},
        {{"--headless", "--frames", "1", "--data", data, "--scene", "99"}, "unknown scene '99'"},
        {{"--headless", "--data", data, "--script", (dir / "none.scn").string()}, "cannot read the script"},
        {{"--headless", "--data", data, "--script", badScript}, badScript + ":2: unknown command 'fly'"},
        {{"--headless", "--data", data, "--script", dir.string()}, dir.string() + ": is a folder, not a script"},
        {{"--headless", "--data", data, "--prefs", "", "--frames", "1"}, "--prefs needs a value"},
        {{"--headless", "--frames", "2", "--dt", "1e300", "--data", data}, "--dt"},
        {{"--headless", "--data", data, "--script", endless}, endless + ":1: the time scale must be from 0 to 100"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.back() << ": " << r.err;
    }
    // Covers all the cases above: arguments, data and script have to be checked before the prefs
    // file is created.
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite")) << "a run that could not start wrote saved state";
}

TEST_F(Executable, RunsHeadlessForAFrameCountOrGameTime) {
    // The start scene's loader switches to the hall in its fourth frame.
    const struct {
        // The time limits are chosen as whole frames: 0.15 / 0.05 = 3 stops just before the
        // switch, while 0.2 / 0.05 = 4 and 2 / 0.5 = 4 reach it.
        std::vector<std::string> limit;
        bool switched;
    } cases[] = {
        {{"--frames", "3"}, false},
        {{"--frames", "4"}, true},
        {{"--seconds", "0.15", "--dt", "0.05"}, false},
        {{"--seconds", "0.2", "--dt", "0.05"}, true},
        {{"--seconds", "2", "--dt", "0.5"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless", "--data", data, "--scene", "start", "--seed", "9"};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        Outcome r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // Without --log the log goes to the error stream, so the scene change is looked for there.
        EXPECT_EQ(r.err.find("scene loaded hall") != std::string::npos, c.switched) << c.limit[1] << ": " << r.err;
    }

    Outcome r = run({"--headless", "--frames", "1", "--data", data, "--scene", "start", "--seed", "9", "--log",
                     (dir / "run.log").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string log = slurp(dir / "run.log");
    // A seed given by the user is logged as the first line too, just like a drawn one.
    EXPECT_TRUE(log.starts_with("seed 9\n")) << log;
    EXPECT_NE(log.find("loading hall"), std::string::npos) << log;

    r = run({"--headless", "--frames", "1", "--data", data});
    // The first line names the clock-drawn seed, so that the run can be repeated.
    ASSERT_TRUE(r.err.starts_with("seed ")) << "no seed logged: " << r.err;
    // Skips the five characters of "seed " and takes the rest of the first line.
    std::string digits = r.err.substr(5, r.err.find('\n') - 5);
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
}

TEST_F(Executable, ExitsWithOneWhenACheckFails) {
    Outcome r = run({"--headless", "--data", data, "--script", script("fail.scn", "expect scene == yard\n")});
    // 1 means the script ran and a check failed; 2 is kept for runs that could not start.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0 passed, 1 failed\n"), std::string::npos) << r.out;

    r = run(
        {"--headless", "--data", data, "--scene", "start", "--script", script("pass.scn", "expect scene == start\n")});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The output is compared whole: a passing check prints nothing of its own, only the summary
    // counts it.
    EXPECT_EQ(r.out, "1 passed, 0 failed\n");
}

TEST_F(Executable, CommitsSavedStateOnExit) {
    const std::string prefs = (dir / "kept.sqlite").string();
    Outcome first =
        run({"--headless", "--data", data, "--prefs", prefs, "--script",
             script("write.scn", "prefs reset\npref set int coins 12\npref set string pet \"Mr Whiskers\"\n")});
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    // A separate process reads the values back, so they can only have come from the file. The
    // pet's name has a space in it to test quoting on both sides.
    Outcome second =
        run({"--headless", "--data", data, "--prefs", prefs, "--script",
             script("read.scn", "expect pref int coins == 12\nexpect pref string pet == \"Mr Whiskers\"\n")});
    EXPECT_EQ(second.code, 0) << second.out << second.err;
    EXPECT_EQ(second.out, "2 passed, 0 failed\n");
}

// Polls until `done` holds; false after a minute, so that a run that never ends fails the test
// instead of hanging it.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, in case the condition came true during it.
    return done();
}

// Ctrl-C and SIGTERM end a script between two frames: the line running is reported, then the
// summary, the run fails, and saved state is committed.
TEST_F(Executable, AStopSignalEndsAScript) {
    // The second line is long enough never to finish by itself. The check on the third must not
    // run, so it may not show up in the totals.
    const std::string endless = script("endless.scn", "pref set int coins 3\nframes 100000000\nexpect scene == hall\n");
    const std::string check = script("check.scn", "expect pref int coins == 3\n");
    for (int sig : {SIGINT, SIGTERM}) {
        // One prefs file for each signal; otherwise the coins saved in the first round would
        // satisfy the second.
        const std::string prefs = (dir / ("stopped" + std::to_string(sig) + ".sqlite")).string();
        const fs::path log = dir / "stopped.log", out = dir / "stopped.out";
        // The last round's log already contains the line waited for below, and would let the
        // signal go out before the new run is ready.
        fs::remove(log);
        // Forks directly instead of using run(), which blocks until the program ends and never
        // learns its process id.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
            // The redirected streams survive the exec. Failures in the child leave through _exit,
            // so it never returns into the test framework or removes the parent's folder.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen((dir / "stopped.err").c_str(), "w", stderr))
                ::_exit(126);
            ::execl(PAWBROOK_EXE, "pawbrook", "--headless", "--data", data.c_str(), "--scene", "start", "--prefs",
                    prefs.c_str(), "--log", log.c_str(), "--script", endless.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The start scene hands over to the hall in its fourth frame, well inside the long line.
        bool running = eventually([&] { return slurp(log).find("scene loaded hall") != std::string::npos; });
        ::kill(pid, sig);
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child runs and its id once it has ended.
        // Polling stops at that first success, so the child is not waited for twice.
        bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        // Comes before the assertions, which may leave the test: a child still running is killed
        // and collected first.
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(running) << slurp(log);
        ASSERT_TRUE(ended) << "the script ran on after signal " << sig;
        // False if the signal's default action ended the process, which would mean the program
        // never handled it.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(slurp(out), "ERROR " + endless +
                                  ":2: stopped by a signal; the rest of the script did not run\n"
                                  "0 passed, 1 failed\n");
        Outcome r = run({"--headless", "--data", data, "--prefs", prefs, "--script", check});
        EXPECT_EQ(r.out, "1 passed, 0 failed\n") << "saved state was not committed: " << r.err;
    }
}

TEST_F(Executable, LayersSettingsFromDataThenUserThenCommandLine) {
    const std::string check = script("settings.scn", "print setting rooms.server\nprint setting rooms.port\n");
    Outcome r = run({"--headless", "--data", data, "--script", check});
    // The starting point from the data folder alone: the server has a value there, and the port
    // prints as empty.
    EXPECT_EQ(r.out, "setting rooms.server = \"embedded\"\nsetting rooms.port = \"\"\n0 passed, 0 failed\n") << r.err;

    fs::create_directories(dir / "pawbrook");
    // Lies under the folder that run() passes as XDG_CONFIG_HOME, so the program takes it for the
    // user's own settings.
    std::ofstream(dir / "pawbrook/settings.toml") << "[rooms]\nserver = \"user\"\nport = 7000\n";
    r = run({"--headless", "--data", data, "--script", check});
    EXPECT_EQ(r.out, "setting rooms.server = \"user\"\nsetting rooms.port = \"7000\"\n0 passed, 0 failed\n") << r.err;

    // The last --set for a key wins, and only the first equals sign separates: rooms.port=2=3
    // gives the value 2=3. The server, not named here, keeps the user's value.
    r = run({"--headless", "--data", data, "--set", "rooms.port=1", "--set", "rooms.port=2=3", "--script", check});
    EXPECT_EQ(r.out, "setting rooms.server = \"user\"\nsetting rooms.port = \"2=3\"\n0 passed, 0 failed\n") << r.err;
}

// The user's settings file is read at every start: one that cannot be used is reported and skipped.
TEST_F(Executable, SkipsAUserSettingsFileThatCannotBeUsed) {
    const fs::path user = dir / "pawbrook/settings.toml";
    std::string deep = "rooms.port = 1\nk";
    for (int i = 1; i < 50000; ++i) deep += ".k";
    deep += " = 1\n";
    const struct {
        std::string text;  // empty: a folder where the file goes
        std::string why;
    } cases[] = {
        {deep, "a key nested more than 64 levels deep (line 2)"},
        {"", "is a folder, not a settings file"},
    };
    const std::string check = script("port.scn", "expect setting rooms.port == \"\"\n");
    for (const auto& c : cases) {
        // The path can hold a file or a folder, depending on the case before, so it is removed
        // whatever it is.
        fs::remove_all(user);
        fs::create_directories(user.parent_path());
        if (c.text.empty()) fs::create_directories(user);
        else std::ofstream(user) << c.text;
        Outcome r = run({"--headless", "--data", data, "--script", check});
        // A settings file that cannot be used must not stop the program: the run succeeds and the
        // reason goes to the error stream.
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "1 passed, 0 failed\n");
        EXPECT_NE(r.err.find("settings: " + user.string() + ": " + c.why), std::string::npos) << r.err;
    }
    fs::remove_all(user);
}

TEST_F(Executable, TakesTheDataFolderFromTheEnvironment) {
    // Replaces the default prefix that removes the variable, and passes no --data, so the
    // environment is what chooses the folder.
    Outcome r = run({"--headless", "--frames", "1"}, "env PAWBROOK_DATA=" + quote((dir / "nowhere").string()));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find((dir / "nowhere").string()), std::string::npos) << r.err;
    r = run({"--headless", "--frames", "1"}, "env PAWBROOK_DATA=" + quote(data));
    EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
