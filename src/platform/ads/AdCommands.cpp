// Scenario commands for the ad simulation: what the window's close button and a network's fill
// would do, and what a front end would draw.
//   adfill UNIT true|false|P   the fill of a unit or placement from now on
//   adclose                    closes the full-screen ad showing, as its close button does
//   adshowing (expression)     the unit or placement of the ad on screen, "" when none
//   adbanners (expression)     the visible banners, "UNIT@ANCHOR" each
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdSimulation.h"

namespace pb::scenario {

namespace {

AdSimulation& simulation(ScenarioRunner& r) {
    AdSimulation* sim = adSimulation(r.engine());
    if (!sim) throw ScriptError("the session's ad networks are not the simulation");
    return *sim;
}

Action adfillCommand(const ScenarioRunner&, const Args& a) {
    std::optional<double> fill;
    if (auto b = parseBool(a[1].text)) fill = *b ? 1.0 : 0.0;
    else fill = parseNumber(a[1].text);
    if (!fill || *fill < 0 || *fill > 1)
        throw ScriptError("the fill must be true, false or a probability from 0 to 1, got '" + a[1].text + "'");
    return [unit = a[0].text, p = *fill](ScenarioRunner& r) { simulation(r).setFill(unit, p); };
}

void addAdCommands(ScenarioRunner& r) {
    r.addCommand("adfill", {2, 2, "UNIT true|false|P", adfillCommand});
    r.addCommand("adclose", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Action {
                                 return [](ScenarioRunner& run) { simulation(run).closeShowingAd(); };
                             }});
    r.addExpression("adshowing", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Evaluator {
                                      return [](ScenarioRunner& run) {
                                          auto ad = simulation(run).showingAd();
                                          return Value(ad ? ad->unit : std::string());
                                      };
                                  }});
    r.addExpression("adbanners", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Evaluator {
                                      return [](ScenarioRunner& run) {
                                          ValueArray out;
                                          for (const ScreenBanner& b : simulation(run).visibleBanners())
                                              out.push_back(Value(b.unit + "@" + adPositionName(b.position)));
                                          return Value(std::move(out));
                                      };
                                  }});
}

}  // namespace

static const ScenarioExtension adCommands(&addAdCommands);

}  // namespace pb::scenario
