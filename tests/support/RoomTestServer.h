#pragma once
// The room server the in-process game tests meet on: loopback, a free port, no stats lines and no
// lobby pacing, so that a test's frames see the server's answers at once.
#include "rooms/Server.h"

namespace pbtest {

inline pb::rooms::ServerConfig testServerConfig() {
    pb::rooms::ServerConfig c;
    c.host = "127.0.0.1";
    c.port = 0;
    c.statsInterval = 0;
    c.lobbyInterval = 0;
    return c;
}

}  // namespace pbtest
