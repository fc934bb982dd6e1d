// The scenario command that lets the playtest bot play the loaded level:
//   autoplay SECONDS   plays until the level ends (passes) or SECONDS of game time pass, or the
//                      bot has nothing left to try (fails, with the reason); prints the report line.
#include "engine/core/Engine.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scene/SceneManager.h"
#include "playtest/PlaytestBot.h"
#include "playtest/PlaytestReport.h"

#include <ostream>

namespace pb::scenario {

namespace {

Action autoplayCommand(const ScenarioRunner&, const Args& a) {
    auto seconds = a[0].quoted ? std::nullopt : parseNumber(a[0].text);
    if (!seconds || *seconds <= 0) throw ScriptError("autoplay takes game seconds above 0, got '" + a[0].text + "'");
    return [limit = *seconds](ScenarioRunner& r) {
        playtest::PlaytestBot bot(r.engine());
        playtest::autoplay(r.engine(), bot, r.dt(), limit, [&r] {
            r.runFrames(1);
            return !r.stopped();
        });
        const playtest::BotStats& s = bot.stats();
        r.out() << playtest::reportLine(r.engine().scenes().activeScene().name, s) << "\n";
        if (s.ended) r.pass();
        else r.fail(s.reason);
    };
}

void addPlaytestCommands(ScenarioRunner& r) { r.addCommand("autoplay", {1, 1, "SECONDS", autoplayCommand}); }

const ScenarioExtension playtestCommands(&addPlaytestCommands);

}  // namespace

}  // namespace pb::scenario
