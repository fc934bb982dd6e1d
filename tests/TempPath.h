#pragma once
// A path in the temporary folder that no other test process uses: ctest runs tests in parallel,
// and other checkouts may run theirs at the same time.
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

namespace pbtest {

inline std::string uniqueTempPath(const std::string& stem, const std::string& extension) {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + extension))
        .string();
}

}  // namespace pbtest
