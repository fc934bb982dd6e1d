#pragma once
// Plays a scenario script against a running engine: one command per line, checked as a whole
// before anything runs. Commands and expressions live in tables that other modules extend with
// addCommand / addExpression; the built-in entries are added the same way.
#include "engine/core/Value.h"
#include "engine/scenario/ScriptLexer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {
class Engine;
}

namespace pb::scenario {

class ScenarioRunner;
using Args = std::vector<Token>;
// One prepared line. Throws ScriptError when it cannot run; the runner reports it and goes on.
using Action = std::function<void(ScenarioRunner&)>;
// A prepared expression. Throws ScriptError when it cannot be evaluated.
using Evaluator = std::function<Value(ScenarioRunner&)>;

inline constexpr int kAnyCount = -1;

struct CommandInfo {
    int minArgs = 0;
    int maxArgs = 0;    // kAnyCount: no limit
    std::string usage;  // the arguments, for messages: "OBJECT COMPONENT.OPERATION [VALUE]"
    // Checks the arguments and prepares the line; throws ScriptError to reject the script.
    std::function<Action(const ScenarioRunner&, const Args&)> parse;
};

struct ExpressionInfo {
    int minArgs = 0;
    int maxArgs = 0;
    std::string usage;
    std::function<Evaluator(const ScenarioRunner&, const Args&)> parse;
};

class ScenarioRunner {
public:
    // Frames advance by `dt` seconds. Checks, prints and the summary go to `out`; a script that
    // does not parse is reported on `err`.
    ScenarioRunner(Engine& engine, double dt, std::ostream& out, std::ostream& err);

    // Adds or replaces an entry. A name of two words ("rooms join") is a command of its own,
    // found before a command named by the first word alone.
    void addCommand(std::string name, CommandInfo info);
    void addExpression(std::string name, ExpressionInfo info);

    // Parses a whole script. On failure reports every bad line as "ERROR FILE:LINE: why" and
    // returns false; nothing of it will run.
    bool load(std::string_view source, std::string fileName);
    bool loadFile(const std::string& path);
    // Runs the loaded script, then prints "N passed, N failed". 0 when nothing failed, else 1.
    int run();
    // A flag set from outside (a signal handler) to end the run: no frame runs once it is set,
    // the line running is reported as stopped and counts as failed, and the summary follows.
    void setStopFlag(const std::atomic<bool>* flag) { stopFlag_ = flag; }
    // Called before every frame the script runs (a window takes its pending events there).
    void setBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }
    // Runs before `load` loads its scene, with the scene as the script gave it.
    void setBeforeLoad(std::function<void(const std::string&)> hook) { beforeLoad_ = std::move(hook); }
    void beforeLoad(const std::string& scene) const {
        if (beforeLoad_) beforeLoad_(scene);
    }
    bool stopped() const { return stopped_; }

    // ---- for commands and expressions ----
    Engine& engine() const { return engine_; }
    double dt() const { return dt_; }
    // Advances the game; a quit request is logged once and otherwise ignored. Returns early,
    // without stepping, once the stop flag is set.
    void runFrames(int64_t count);
    std::ostream& out() { return out_; }
    // Prepares an expression from its tokens (name first); throws ScriptError.
    Evaluator parseExpression(const Args& tokens) const;
    void pass() { ++passed_; }
    // Reports the running line as failed: "FAIL FILE:LINE: <line> (got <actual>)".
    void fail(std::string_view got);
    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    struct Step {
        ScriptLine line;
        Action action;
    };

    void report(const char* what, int line, std::string_view text, std::ostream& to);

    Engine& engine_;
    double dt_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, CommandInfo, std::less<>> commands_;
    std::map<std::string, ExpressionInfo, std::less<>> expressions_;
    std::string file_;
    std::vector<Step> steps_;
    const Step* current_ = nullptr;
    int passed_ = 0;
    int failed_ = 0;
    bool quitNoted_ = false;
    const std::atomic<bool>* stopFlag_ = nullptr;
    std::function<void()> beforeFrame_;
    std::function<void(const std::string&)> beforeLoad_;
    bool stopped_ = false;
};

}  // namespace pb::scenario
