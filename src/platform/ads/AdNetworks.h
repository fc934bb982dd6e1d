#pragma once
// The session's two ad networks. Game code reaches them through primaryAdNetwork(engine) and
// secondaryAdNetwork(engine): on first use the desktop simulation is made from the file named by
// the setting `ads.simulation` (a relative path is looked for from the working folder, then in
// the data folder). A file that cannot be used is reported in one log line, and the simulation
// then fails every load, as with no network. Tests install a pair of their own first.
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"

#include <memory>

namespace pb {

class AdSimulation;
class Engine;

PrimaryAdNetwork& primaryAdNetwork(Engine& engine);
SecondaryAdNetwork& secondaryAdNetwork(Engine& engine);
void installAdNetworks(Engine& engine, std::shared_ptr<PrimaryAdNetwork> primary,
                       std::shared_ptr<SecondaryAdNetwork> secondary);
// The running simulation, for a front end to draw; null when the session uses other networks.
AdSimulation* adSimulation(Engine& engine);

}  // namespace pb
