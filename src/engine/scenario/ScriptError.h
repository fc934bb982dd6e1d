#pragma once
// What a scenario line throws when it cannot be parsed or cannot run; the runner turns it into
// one "ERROR FILE:LINE: <why>" line.
#include <stdexcept>
#include <string>

namespace pb::scenario {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& why) : std::runtime_error(why) {}
};

}  // namespace pb::scenario
