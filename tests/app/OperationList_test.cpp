// data/operations.txt is what the game's registry holds: the generators refuse a button binding to
// an operation missing from it, so a stale list would either let a dead binding through or refuse
// a sound one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

TEST(OperationList, TheCommittedListIsWhatTheGameRegisters) {
    const std::string listed = run(std::string("'") + PAWBROOK_EXE + "' --list-operations");
    ASSERT_NE(listed.find("kockaskript.skok\n"), std::string::npos) << listed;
    ASSERT_NE(listed.find("mainmenu."), std::string::npos) << listed;
    std::ifstream in(std::string(PAWBROOK_DATA) + "/operations.txt");
    ASSERT_TRUE(in) << "data/operations.txt is missing";
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(committed.str(), listed) << "write it again: pawbrook --list-operations > data/operations.txt";
}

}  // namespace
