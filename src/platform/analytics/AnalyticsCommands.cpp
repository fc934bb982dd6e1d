// Scenario expression for analytics: `analytics`, the names of the events sent so far, in order
// (an array, so `expect analytics contains NAME` tests for one event).
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "platform/analytics/Analytics.h"

namespace pb::scenario {

namespace {

void addAnalyticsCommands(ScenarioRunner& r) {
    r.addExpression("analytics", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Evaluator {
                                      return [](ScenarioRunner& run) {
                                          ValueArray names;
                                          for (const std::string& n : analyticsEventsSent(run.engine()))
                                              names.push_back(Value(n));
                                          return Value(std::move(names));
                                      };
                                  }});
}

}  // namespace

static const ScenarioExtension analyticsCommands(&addAnalyticsCommands);

}  // namespace pb::scenario
