#pragma once
// Progress of work that finishes over several frames, such as an asynchronous scene load.
#include <memory>
#include <string>

namespace pb {

struct AsyncOperation {
    float progress = 0;   // 0..1, updated once per frame
    bool isDone = false;  // also set when the work failed, so that nothing waits forever
    bool failed = false;
    std::string error;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace pb
