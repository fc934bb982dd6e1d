// The room protocol's decoder on arbitrary bytes, with the server's limits and with the wider
// ones a client uses. A refusal must say why; a message that decodes must encode to bytes that
// decode to the same message again.
#include "rooms/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(const uint8_t* data, size_t size, const pb::rooms::Limits& limits) {
    pb::rooms::Message m;
    std::string error;
    if (!pb::rooms::decode(data, size, limits, m, error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    const pb::rooms::Bytes once = pb::rooms::encode(m);
    pb::rooms::Message again;
    if (!pb::rooms::decode(once, pb::rooms::Limits::fromServer(), again, error)) __builtin_trap();
    if (pb::rooms::encode(again) != once) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(data, size, pb::rooms::Limits{});
    check(data, size, pb::rooms::Limits::fromServer());
    return 0;
}
