// Child process of the kill test: writes saved state frame after frame until it is killed.
//   pb_prefs_writer PATH
// Continues from the frame stored in PATH. After each committed frame it prints the frame number
// and a newline, so the parent knows what must have survived. The test includes this file with
// PB_PREFS_WRITER_NO_MAIN defined and uses writeFrame() to know what a whole frame looks like.
#include "engine/prefs/PrefStore.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace pb::prefs_writer {

// The state after frame n depends on n alone: every key is rewritten (or deleted) each frame.
inline void writeFrame(PrefStore& store, int32_t n) {
    store.setInt("frame", n);
    const uint32_t u = static_cast<uint32_t>(n);
    for (uint32_t k = 0; k < 20; ++k) {
        store.setInt(fmt::format("int/{:02}", k), static_cast<int32_t>(u * 2654435761u + k));
    }
    for (int k = 0; k < 15; ++k) {
        store.setFloat(fmt::format("float/{:02}", k), static_cast<float>(n) / static_cast<float>(k + 1));
    }
    for (int k = 0; k < 14; ++k) {
        store.setString(fmt::format("text/{:02}", k),
                        fmt::format("frame {} key {} {}", n, k, std::string(u % 97, 'x')));
    }
    if (n % 2 == 0) {
        store.setString("toggle", fmt::format("made in frame {}", n));
        store.setInt("shape", n);
    } else {
        store.deleteKey("toggle");
        store.setString("shape", fmt::format("{}", n));
    }
}

}  // namespace pb::prefs_writer

#ifndef PB_PREFS_WRITER_NO_MAIN
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    pb::PrefStore store;
    if (!store.open(argv[1])) return 1;
    for (int32_t n = store.getInt("frame") + 1;; ++n) {
        pb::prefs_writer::writeFrame(store, n);
        if (!store.commit()) return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
#endif
