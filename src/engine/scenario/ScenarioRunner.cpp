/*
 * Turns a script into prepared actions and plays them in line order. Loading lexes the text, finds
 * each line's command in a table, checks its argument count and lets the command build an action;
 * errors are gathered so that one load reports them together, and a single bad line discards the
 * whole script. Running calls the actions in turn while current_ points at the line being played,
 * which is how fail knows what to report. Actions come back into the runner to advance frames and
 * to count passes and failures. The commands must be in the tables before a script is loaded,
 * because lookup happens then and not during the run.
 */
#include "engine/scenario/ScenarioRunner.h"

#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scenario/BuiltinCommands.h"
#include "engine/scenario/BuiltinExpressions.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScriptError.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace pb::scenario {

namespace {

// Long actual values (the whole log, say) are cut so that a failure stays readable.
constexpr size_t kGotLimit = 300;

// Words the accepted range for a message: 1 and kAnyCount give "at least 1", 2 and 2 give "2", 1
// and 3 give "1 to 3".
std::string countText(int minArgs, int maxArgs) {
    if (maxArgs == kAnyCount) return "at least " + std::to_string(minArgs);
    if (minArgs == maxArgs) return std::to_string(minArgs);
    return std::to_string(minArgs) + " to " + std::to_string(maxArgs);
}

// A template because commands and expressions have separate info types that share minArgs, maxArgs
// and usage.
template <typename Info>
void checkCount(const char* what, const std::string& name, const Info& info, size_t given) {
    int n = static_cast<int>(given);
    if (n >= info.minArgs && (info.maxArgs == kAnyCount || n <= info.maxArgs)) return;
    throw ScriptError(std::string(what) + " '" + name + "' takes " + countText(info.minArgs, info.maxArgs) +
                      " argument(s): " + name + (info.usage.empty() ? "" : " ") + info.usage + " (got " +
                      std::to_string(n) + ")");
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, double dt, std::ostream& out, std::ostream& err)
    : engine_(engine), dt_(dt), out_(out), err_(err) {
    // Extensions go last, so one that reuses a built-in name replaces the built-in entry.
    addBuiltinCommands(*this);
    addBuiltinExpressions(*this);
    applyScenarioExtensions(*this);
}

void ScenarioRunner::addCommand(std::string name, CommandInfo info) { commands_[std::move(name)] = std::move(info); }

void ScenarioRunner::addExpression(std::string name, ExpressionInfo info) {
    expressions_[std::move(name)] = std::move(info);
}

Evaluator ScenarioRunner::parseExpression(const Args& tokens) const {
    if (tokens.empty()) throw ScriptError("missing expression");
    const Token& head = tokens.front();
    // A quoted head is never looked up, so a string that happens to spell an expression's name is
    // not taken for one.
    auto it = head.quoted ? expressions_.end() : expressions_.find(head.text);
    if (it == expressions_.end()) throw ScriptError("unknown expression '" + head.text + "'");
    Args args(tokens.begin() + 1, tokens.end());
    checkCount("expression", it->first, it->second, args.size());
    // The parser receives the runner, so an expression may prepare others nested in its own
    // arguments through this same method.
    return it->second.parse(*this, args);
}

bool ScenarioRunner::load(std::string_view source, std::string fileName) {
    file_ = std::move(fileName);
    steps_.clear();
    std::vector<LexError> lexErrors;
    auto lines = lexScript(source, lexErrors);
    std::vector<std::pair<int, std::string>> errors;
    for (auto& e : lexErrors) errors.emplace_back(e.line, e.why);
    for (auto& line : lines) {
        // lexScript leaves out lines without tokens, so there is a first token to read here.
        const Token& head = line.tokens.front();
        try {
            // A command of two words ("rooms join") goes before one of the first word alone.
            size_t words = 1;
            auto it = head.quoted ? commands_.end() : commands_.find(head.text);
            // Quoting either word rules out the two-word form. With both "rooms" and "rooms join"
            // in the table, `rooms join 3` picks the second and passes only `3` as an argument.
            if (!head.quoted && line.tokens.size() > 1 && !line.tokens[1].quoted)
                if (auto two = commands_.find(head.text + ' ' + line.tokens[1].text); two != commands_.end()) {
                    it = two;
                    words = 2;
                }
            if (it == commands_.end()) {
                const std::string prefix = head.text + ' ';
                // The map is sorted, so if some command starts with "rooms " the first key not
                // below that prefix is one of them. The message can then name both words, as the
                // first alone is a known group.
                const auto first = commands_.lower_bound(prefix);
                const bool group = !head.quoted && first != commands_.end() && first->first.starts_with(prefix);
                if (group && line.tokens.size() > 1)
                    throw ScriptError("unknown command '" + head.text + ' ' + line.tokens[1].text + "'");
                throw ScriptError("unknown command '" + head.text + "'");
            }
            Args args(line.tokens.begin() + static_cast<std::ptrdiff_t>(words), line.tokens.end());
            checkCount("command", it->first, it->second, args.size());
            Action action = it->second.parse(*this, args);
            // The line is moved only after the parser has succeeded, because head and the argument
            // copies are taken from its tokens.
            steps_.push_back({std::move(line), std::move(action)});
        } catch (const ScriptError& e) {
            errors.emplace_back(line.number, e.what());
        }
    }
    if (errors.empty()) return true;
    // Lexer errors were collected ahead of command errors, so sorting by line puts the two sets
    // back into script order.
    std::stable_sort(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [number, why] : errors) report("ERROR", number, why, err_);
    // Drops the good lines too, so a later run cannot play half a script.
    steps_.clear();
    return false;
}

bool ScenarioRunner::loadFile(const std::string& path) {
    file_ = path;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined falls through to the
    // read below, which reports it.
    if (std::filesystem::is_directory(path, ec)) {
        err_ << "ERROR " << path << ": is a folder, not a script" << std::endl;
        return false;
    }
    // Read as data files are, within their size limit.
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        // The reader's reason may open with this same text; it is cut off so that the path does
        // not appear twice in one line.
        const std::string prefix = "cannot read " + path + ": ";
        err_ << "ERROR " << path << ": cannot read the script"
             << (why.starts_with(prefix) ? ": " + why.substr(prefix.size()) : "") << std::endl;
        return false;
    }
    return load(text, path);
}

int ScenarioRunner::run() {
    for (const Step& step : steps_) {
        current_ = &step;
        // Tested before each line, so a flag raised between two lines ends the run at the line
        // about to start, and that line is the one reported.
        if (stopped_ || (stopFlag_ && *stopFlag_)) {
            stopped_ = true;
            break;
        }
        // A line that throws counts as one failure and the script goes on with the next line.
        try {
            step.action(*this);
        } catch (const ScriptError& e) {
            report("ERROR", step.line.number, e.what(), out_);
            ++failed_;
        } catch (const std::exception& e) {
            report("ERROR", step.line.number, std::string("unexpected failure: ") + e.what(), out_);
            ++failed_;
        }
        // runFrames may have seen the flag inside the action; leaving here keeps current_ on the
        // interrupted line for the report below.
        if (stopped_) break;
    }
    if (stopped_) {
        ++failed_;
        int number = current_ ? current_->line.number : 0;
        report("ERROR", number, "stopped by a signal; the rest of the script did not run", out_);
    }
    // The pointer refers into steps_, which the next load clears, so it must not outlive the run.
    current_ = nullptr;
    out_ << passed_ << " passed, " << failed_ << " failed" << std::endl;
    return failed_ == 0 ? 0 : 1;
}

void ScenarioRunner::runFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        // Checked before each frame, so a long wait ends within one frame of the flag being set.
        // stopped_ keeps the result for run.
        if (stopped_ || (stopFlag_ && *stopFlag_)) {
            stopped_ = true;
            return;
        }
        if (beforeFrame_) beforeFrame_();
        engine_.frame(dt_);
        if (engine_.quitRequested() && !quitNoted_) {
            quitNoted_ = true;
            logLine("quit requested; ignored while the scenario runs");
        }
    }
}

// Counts and prints without throwing, so the calling action continues after it. A value of 5000
// characters shows its first 300, then "... (5000 characters)".
void ScenarioRunner::fail(std::string_view got) {
    ++failed_;
    std::string shown(got.substr(0, kGotLimit));
    if (got.size() > kGotLimit) shown += "... (" + std::to_string(got.size()) + " characters)";
    int number = current_ ? current_->line.number : 0;
    std::string text = current_ ? current_->line.text : std::string();
    report("FAIL", number, text + " (got " + shown + ")", out_);
}

void ScenarioRunner::report(const char* what, int line, std::string_view text, std::ostream& to) {
    // std::endl flushes, so lines already reported survive if the process dies later in the
    // script.
    to << what << ' ' << file_ << ':' << line << ": " << text << std::endl;
}

}  // namespace pb::scenario
