#include "app/CommandLine.h"
#include "app/Launcher.h"

#include <iostream>

#ifndef PAWBROOK_SOURCE_DATA
#define PAWBROOK_SOURCE_DATA ""
#endif

int main(int argc, char** argv) {
    pb::app::LaunchConfig config;
    if (auto code = pb::app::parseCommandLine(argc, argv, config, std::cout, std::cerr)) return *code;
    if (config.dataDir.empty())
        config.dataDir = pb::app::findDataDir(pb::app::executableDir(argv[0]), PAWBROOK_SOURCE_DATA);
    return pb::app::runGame(config, std::cout, std::cerr);
}
