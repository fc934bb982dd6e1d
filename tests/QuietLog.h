#pragma once
// Keeps the log off standard error for as long as it lives, then puts the echo back as it was.
// Lines still reach the log's history, so tests can check what was logged. A fixture holds one as
// a member; a test that needs no fixture holds one as a local.
#include "engine/core/Log.h"

namespace pbtest {

class QuietLog {
public:
    QuietLog() : echo_(pb::Log::instance().echo()) { pb::Log::instance().setEcho(false); }
    ~QuietLog() { pb::Log::instance().setEcho(echo_); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    bool echo_;
};

}  // namespace pbtest
