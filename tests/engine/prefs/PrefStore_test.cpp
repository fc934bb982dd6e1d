/*
 * Tests a store of int, float and string preferences that lives in memory and reaches an SQLite
 * file on commit, on close or on destruction. A test usually writes through one store, then reads
 * the file through a second one or a plain SQLite connection and compares the whole contents as
 * sorted text. Tests get a temporary directory of their own, and the log history is cleared first
 * because some of them count its lines. Damaged files must be moved aside for a fresh store, and
 * the last test kills a separate writer process again and again to show that only whole frames are
 * ever found.
 */
#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"

#define PB_PREFS_WRITER_NO_MAIN
#include "QuietLog.h"
#include "prefs_writer.cpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <variant>

// Handed to the spawned writer, so that it runs with this process's environment.
extern char** environ;

namespace pb {
namespace {

namespace fs = std::filesystem;
using Type = PrefStore::Type;

// A store's contents as (key, "type value") pairs in key order. Floats are shown by their bits so
// that -0 and 0 differ; every NaN shows as "nan" because only NaN-ness has to survive.
using Contents = std::vector<std::pair<std::string, std::string>>;

// 2.5 shows as "float 40200000", and -0 as "float 80000000" against "float 00000000" for 0, which
// a decimal or an == comparison could blur.
std::string describeFloat(float f) {
    return std::isnan(f) ? "float nan" : fmt::format("float {:08x}", std::bit_cast<uint32_t>(f));
}

// Dereferences the optional reads unchecked, so the matching try call must hold a value whenever
// typeOf names its type.
Contents contentsOf(const PrefStore& s) {
    Contents out;
    for (const std::string& key : s.keys()) {
        switch (s.typeOf(key)) {
            case Type::Int: out.emplace_back(key, fmt::format("int {}", *s.tryInt(key))); break;
            case Type::Float: out.emplace_back(key, describeFloat(*s.tryFloat(key))); break;
            case Type::String: out.emplace_back(key, "string " + *s.tryString(key)); break;
            // Never equal to an expected value, so a key that is listed without having a type
            // makes the comparison fail.
            case Type::None: out.emplace_back(key, "listed but absent"); break;
        }
    }
    return out;
}

// What a second, independent store finds in the file right now.
Contents onDisk(const fs::path& p) {
    // Works while the store under test still has the file open, and then sees just what was
    // committed. It has no writes of its own, so closing it on return changes no values.
    PrefStore other;
    EXPECT_TRUE(other.open(p.string()));
    return contentsOf(other);
}

// A file that cannot be opened reads as an empty string. The damage test uses this for stores that
// have no -wal file.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain connection, to arrange files and to get in the store's way.
class Sqlite {
public:
    explicit Sqlite(const fs::path& p) {
        // EXPECT and not ASSERT, because gtest's fatal checks return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(sqlite3_open_v2(p.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    // Closing ends any transaction still open. The last connection to close also folds the
    // write-ahead log into the main file, unless keepLogOnClose() was called.
    ~Sqlite() { sqlite3_close(db_); }
    // A copy would close the same handle a second time.
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    // Leaves the write-ahead log as it is on close instead of folding it into the main file.
    void keepLogOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
    // Runs all the statements in the string. A failure leaves only this function; the calling test
    // goes on, marked as failed.
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
    }
    // Gives the first column of the first row, or an empty string when there is no row. Meant for
    // queries whose first column is not NULL.
    std::string text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// An empty needle is found in every line, so it counts them all. A newline at the end starts no
// further line: "a\nb\n" counts as 2.
int countLinesWith(std::string_view text, std::string_view needle) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (text.substr(start, end - start).find(needle) != std::string_view::npos) ++n;
        start = end + 1;
    }
    return n;
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        // mkdtemp replaces the X's in place, so this string turns into the path of the new
        // directory.
        std::string pattern = (fs::temp_directory_path() / "pb_prefs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot disturb the
        // test's result.
        fs::remove_all(dir_, ec);
    }

    // Files beside `p` that it was moved aside to: NAME.corrupt-YYYYMMDD-HHMMSS[-N], without the
    // -wal/-shm companions.
    static std::vector<fs::path> movedAside(const fs::path& p) {
        const std::string prefix = p.filename().string() + ".corrupt-";
        auto digits = [](std::string_view s) {
            // Empty input is refused, so a name that ends in a bare dash does not count as
            // numbered.
            return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(p.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix)) continue;
            const std::string_view rest = std::string_view(name).substr(prefix.size());
            // 8 digits, a dash and 6 digits make 15 characters; the length is tested first so that
            // the indexing after it stays in range. A companion such as "...-wal" drops out below
            // because "wal" is not a number.
            const bool stamped =
                rest.size() >= 15 && digits(rest.substr(0, 8)) && rest[8] == '-' && digits(rest.substr(9, 6));
            if (stamped && (rest.size() == 15 || (rest[15] == '-' && digits(rest.substr(16)))))
                out.push_back(entry.path());
        }
        // Directory entries come in no particular order.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    fs::path file_;
    pbtest::QuietLog quiet_;
};

// ---- Semantics -------------------------------------------------------------------------------

struct Write {
    const char* name;
    Type type;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*apply)(PrefStore&, std::string_view key);
};
constexpr int32_t kIntValue = -7;
constexpr float kFloatValue = 2.5f;
constexpr const char* kStringValue = "seven";
// The int entry has to stay first: the reopen test uses kWrites[0] to turn strings into ints.
const Write kWrites[] = {
    {"int", Type::Int, [](PrefStore& s, std::string_view k) { s.setInt(k, kIntValue); }},
    {"float", Type::Float, [](PrefStore& s, std::string_view k) { s.setFloat(k, kFloatValue); }},
    {"string", Type::String, [](PrefStore& s, std::string_view k) { s.setString(k, kStringValue); }},
};

// Every read of `key` answers as a key last written by `w`.
void expectHolds(const PrefStore& s, std::string_view key, const Write& w) {
    SCOPED_TRACE(fmt::format("key '{}' written as {}", key, w.name));
    EXPECT_TRUE(s.hasKey(key));
    EXPECT_EQ(s.typeOf(key), w.type);
    // There is no conversion between types. A key holding the int -7 gives 0 as a float and an
    // empty string as text, just as an absent key would; only the try reads and typeOf tell them
    // apart.
    EXPECT_EQ(s.getInt(key), w.type == Type::Int ? kIntValue : 0);
    EXPECT_EQ(s.getFloat(key), w.type == Type::Float ? kFloatValue : 0.0f);
    EXPECT_EQ(s.getString(key), w.type == Type::String ? kStringValue : "");
    EXPECT_EQ(s.tryInt(key), w.type == Type::Int ? std::optional(kIntValue) : std::nullopt);
    EXPECT_EQ(s.tryFloat(key), w.type == Type::Float ? std::optional(kFloatValue) : std::nullopt);
    EXPECT_EQ(s.tryString(key), w.type == Type::String ? std::optional<std::string>(kStringValue) : std::nullopt);
}

TEST_F(PrefStoreTest, AbsentKeysReadAsDefaults) {
    PrefStore s;
    s.setInt("present", 1);
    s.setInt("deleted", 1);
    s.deleteKey("deleted");
    // The last key differs from an existing one in case alone, so lookups must be case-sensitive.
    for (std::string_view key : {"never", "", "deleted", "PRESENT"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(s.hasKey(key));
        EXPECT_EQ(s.typeOf(key), Type::None);
        EXPECT_EQ(s.getInt(key), 0);
        EXPECT_EQ(s.getFloat(key), 0.0f);
        EXPECT_EQ(s.getString(key), "");
        EXPECT_EQ(s.tryInt(key), std::nullopt);
        EXPECT_EQ(s.tryFloat(key), std::nullopt);
        EXPECT_EQ(s.tryString(key), std::nullopt);
    }
}

TEST_F(PrefStoreTest, LastWriteDecidesTheTypeBeforeAndAfterReopen) {
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    for (const Write& first : kWrites) {
        for (const Write& second : kWrites) {
            // One key for each ordered pair of types, nine in all, including a type written over
            // itself.
            const std::string key = fmt::format("{} then {}", first.name, second.name);
            first.apply(s, key);
            second.apply(s, key);
            expectHolds(s, key, second);
        }
    }
    ASSERT_TRUE(s.commit());
    // The keys last written as strings become ints in a later commit, so stored rows change type.
    for (const Write& first : kWrites) {
        // The second half of the name is fixed, so this rewrites three of the nine keys: those
        // whose last write was a string.
        kWrites[0].apply(s, fmt::format("{} then {}", first.name, "string"));
    }
    ASSERT_TRUE(s.commit());
    s.close();

    PrefStore reopened;
    ASSERT_TRUE(reopened.open(file_.string()));
    EXPECT_EQ(reopened.keys().size(), std::size(kWrites) * std::size(kWrites));
    for (const Write& first : kWrites) {
        for (const Write& second : kWrites) {
            // Repeats the rewrite above in the expectation: keys ending in "string" now hold the
            // int.
            const Write& last = std::string_view(second.name) == "string" ? kWrites[0] : second;
            expectHolds(reopened, fmt::format("{} then {}", first.name, second.name), last);
        }
    }
}

TEST_F(PrefStoreTest, KeysAreListedInByteOrder) {
    PrefStore s;
    for (const char* key : {"zeta", "é", "Alpha", "", "beta", "9", "10", "beta "}) s.setInt(key, 1);
    // Byte order puts "10" before "9", capitals before small letters, "beta" before "beta " and
    // the non-ASCII key last.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"", "10", "9", "Alpha", "beta", "beta ", "zeta", "é"}));
}

TEST_F(PrefStoreTest, DeletesAndDeleteAllPersist) {
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    s.setInt("b", 1);
    s.setFloat("a", 1.5f);
    s.setString("c", "x");
    s.setInt("", 3);
    ASSERT_TRUE(s.commit());

    s.deleteKey("b");
    // Deleting a key that was never there is allowed and leaves the others alone.
    s.deleteKey("never there");
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"", "a", "c"}));
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(onDisk(file_), (Contents{{"", "int 3"}, {"a", describeFloat(1.5f)}, {"c", "string x"}}));

    // Writes after deleteAll in the same frame survive it.
    s.deleteAll();
    EXPECT_TRUE(s.keys().empty());
    s.setInt("after", 1);
    // Written, deleted and written again within one commit: only the final write may reach the
    // file.
    s.deleteKey("after");
    s.setInt("after", 2);
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(onDisk(file_), (Contents{{"after", "int 2"}}));

    s.deleteAll();
    ASSERT_TRUE(s.commit());
    EXPECT_TRUE(onDisk(file_).empty());
}

using Value = std::variant<int32_t, float, std::string>;

std::string describe(const Value& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return fmt::format("int {}", *i);
    if (const float* f = std::get_if<float>(&v)) return describeFloat(*f);
    return "string " + std::get<std::string>(v);
}

// Picks the setter by the alternative the variant holds, so an int 1 and a float 1 end up as
// different types in the store.
void writeValue(PrefStore& s, std::string_view key, const Value& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return s.setInt(key, *i);
    if (const float* f = std::get_if<float>(&v)) return s.setFloat(key, *f);
    s.setString(key, std::get<std::string>(v));
}

TEST_F(PrefStoreTest, AwkwardKeysAndValuesSurviveReopen) {
    using namespace std::string_literals;
    // Texts with a nul inside carry the s suffix, which keeps their full length; a plain literal
    // would end at the nul. The quotes and SQL fragments would break a statement that was pasted
    // together from text.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"", 1},
        {" leading and trailing spaces ", INT32_MIN},
        {"quote ' and \" both", INT32_MAX},
        {"'); DROP TABLE prefs; --", 0},
        {"line\nbreak\ttab", -1},
        {"ключ 🐾 キー", -0.0f},
        {"nul\0inside"s, 0.0f},
        {"\xff\xfe not utf-8", std::numeric_limits<float>::denorm_min()},
        {std::string(3000, 'k'), FLT_MIN},
        {"float max", FLT_MAX},
        {"float lowest", -FLT_MAX},
        {"float inf", std::numeric_limits<float>::infinity()},
        {"float -inf", -std::numeric_limits<float>::infinity()},
        {"float tenth", 0.1f},
        {"float epsilon", FLT_EPSILON},
        {"float quiet nan", std::numeric_limits<float>::quiet_NaN()},
        {"float nan with payload", std::bit_cast<float>(0xffa00001u)},
        {"string empty", ""s},
        {"string quotes", "it's \"quoted\""s},
        {"string newlines", "one\ntwo\r\nthree\n"s},
        {"string utf-8", "naïve café 🐾"s},
        {"string nul", "a\0b\0"s},
        {"string not utf-8", "\xff\xfe\x80"s},
        {"string sql", "x'); DELETE FROM prefs; --"s},
        {"string long", std::string(100000, 'z')},
    };
    Contents expected;
    for (const auto& [key, value] : cases) expected.emplace_back(key, describe(value));
    // keys() lists in byte order and std::string compares bytes as unsigned, so sorting gives the
    // same order.
    std::sort(expected.begin(), expected.end());

    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    for (const auto& [key, value] : cases) writeValue(s, key, value);
    // Checked in memory before closing, so a mismatch found later must come from the trip through
    // the file.
    EXPECT_EQ(contentsOf(s), expected);
    s.close();
    EXPECT_EQ(onDisk(file_), expected);
}

TEST_F(PrefStoreTest, EveryFloatBitPatternSurvivesReopen) {
    std::vector<uint32_t> patterns = {0x00000000, 0x80000000, 0x00000001, 0x807fffff, 0x00800000, 0x7f7fffff,
                                      0xff7fffff, 0x7f800000, 0xff800000, 0x3f800000, 0x7fc00000, 0x7f800001};
    std::mt19937 rng(17);
    // The fixed seed repeats the same patterns in every run. A pattern drawn twice does no harm,
    // since its key is made from its bits and so gets the same value again.
    for (int i = 0; i < 5000; ++i) patterns.push_back(static_cast<uint32_t>(rng()));

    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    for (uint32_t bits : patterns) s.setFloat(fmt::format("{:08x}", bits), std::bit_cast<float>(bits));
    s.close();
    PrefStore reopened;
    ASSERT_TRUE(reopened.open(file_.string()));
    for (uint32_t bits : patterns) {
        const float sent = std::bit_cast<float>(bits);
        const std::optional<float> back = reopened.tryFloat(fmt::format("{:08x}", bits));
        ASSERT_TRUE(back.has_value()) << fmt::format("{:08x}", bits);
        // A NaN only has to come back as some NaN. Everything else is compared bit by bit, because
        // == would accept 0 for -0.
        if (std::isnan(sent)) {
            EXPECT_TRUE(std::isnan(*back)) << fmt::format("{:08x}", bits);
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(*back), bits) << fmt::format("{:08x}", bits);
        }
    }
}

TEST_F(PrefStoreTest, WritesThatChangeNothingLeaveNothingToCommit) {
    using Step = std::function<void(PrefStore&)>;
    auto setInt = [](int32_t v) { return Step([v](PrefStore& s) { s.setInt("k", v); }); };
    auto setFloat = [](float v) { return Step([v](PrefStore& s) { s.setFloat("k", v); }); };
    auto setString = [](std::string v) { return Step([v](PrefStore& s) { s.setString("k", v); }); };
    const Step nothing = [](PrefStore&) {};
    const Step deleteKey = [](PrefStore& s) { s.deleteKey("k"); };
    const Step deleteAll = [](PrefStore& s) { s.deleteAll(); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Plain == cannot decide what counts as a change. An int 1 and a float 1 are equal but differ
    // in type, 0 and -0 are equal but differ in bits, and a NaN is unequal to itself although
    // writing it again changes nothing.
    const struct {
        const char* name;
        Step before, write;
        bool dirty;
    } cases[] = {
        {"same int", setInt(5), setInt(5), false},
        {"other int", setInt(5), setInt(6), true},
        {"same string", setString("a"), setString("a"), false},
        {"other string", setString("a"), setString("a "), true},
        {"int to an equal float", setInt(1), setFloat(1.0f), true},
        {"zero to negative zero", setFloat(0.0f), setFloat(-0.0f), true},
        {"same nan", setFloat(nan), setFloat(nan), false},
        {"delete an absent key", nothing, deleteKey, false},
        {"delete a present key", setInt(1), deleteKey, true},
        {"delete all of nothing", nothing, deleteAll, false},
        {"delete all", setInt(1), deleteAll, true},
    };
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.deleteAll();
        c.before(s);
        // Commits the starting state, so that anything dirty afterwards comes from the one write
        // under test.
        ASSERT_TRUE(s.commit());
        ASSERT_FALSE(s.dirty());
        c.write(s);
        EXPECT_EQ(s.dirty(), c.dirty);
        // Leaves nothing pending for the next case, which uses the same store.
        ASSERT_TRUE(s.commit());
    }
}

TEST_F(PrefStoreTest, WritesMadeInMemoryOnlyLandOnTheFirstOpen) {
    {
        PrefStore seed;
        ASSERT_TRUE(seed.open(file_.string()));
        // Committed by the destructor at the end of this block.
        for (const char* key : {"kept", "replaced", "deleted"}) seed.setInt(key, 1);
    }
    PrefStore s;
    EXPECT_EQ(s.path(), "");
    s.setInt("replaced", 2);
    // This store has never seen the key, yet the delete has to be remembered and applied to the
    // row that open() finds.
    s.deleteKey("deleted");
    s.setString("new", "n");
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(s.commit()) << "nothing can be committed without a file";
    // A commit that could not happen must not drop the pending changes.
    EXPECT_TRUE(s.dirty());

    ASSERT_TRUE(s.open(file_.string()));
    const Contents merged = {{"kept", "int 1"}, {"new", "string n"}, {"replaced", "int 2"}};
    EXPECT_EQ(contentsOf(s), merged);
    // Opening merges in memory only: the pending writes win over the file, but they reach it with
    // the commit.
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(onDisk(file_), merged);
}

TEST_F(PrefStoreTest, ClosingCommitsAndKeepsTheValuesInMemory) {
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    s.setInt("a", 1);
    s.close();
    EXPECT_EQ(s.path(), "");
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.getInt("a"), 1);
    // The store is memory only after close(), so this write works but stays out of the file read
    // below.
    s.setInt("b", 2);
    EXPECT_EQ(s.getInt("b"), 2);
    EXPECT_EQ(onDisk(file_), (Contents{{"a", "int 1"}}));
}

TEST_F(PrefStoreTest, DestructorCommitsPendingWrites) {
    {
        PrefStore s;
        ASSERT_TRUE(s.open(file_.string()));
        s.setInt("a", 1);
        ASSERT_TRUE(s.commit());
        s.setString("b", "pending");
        // Pending work includes deletes: "a" is already in the file and has to vanish from it.
        s.deleteKey("a");
    }
    EXPECT_EQ(onDisk(file_), (Contents{{"b", "string pending"}}));
}

TEST_F(PrefStoreTest, OpeningAnotherPathCommitsToTheOldOneFirst) {
    const fs::path other = dir_ / "other.sqlite";
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    s.setInt("x", 1);
    ASSERT_TRUE(s.open(other.string()));
    EXPECT_EQ(s.path(), other.string());
    // Switching from one file to another replaces the values in memory. Writes made before the
    // very first open are treated differently: those are merged into the file.
    EXPECT_FALSE(s.hasKey("x"));
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(onDisk(file_), (Contents{{"x", "int 1"}}));

    // The same path again: pending writes are committed, then read back.
    s.setInt("y", 2);
    ASSERT_TRUE(s.open(other.string()));
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(contentsOf(s), (Contents{{"y", "int 2"}}));
    EXPECT_EQ(onDisk(other), (Contents{{"y", "int 2"}}));
}

TEST_F(PrefStoreTest, FreshStoreIsCreatedWithItsDirectoriesAndSchema) {
    // Two missing levels, one with a space in its name; open() has to create both.
    const fs::path deep = dir_ / "a" / "b c" / "prefs.sqlite";
    {
        PrefStore s;
        ASSERT_TRUE(s.open(deep.string()));
        EXPECT_EQ(s.path(), deep.string());
        EXPECT_TRUE(s.keys().empty());
        s.setString("k", "v");
    }
    // Later versions migrate from what this one writes, so its on-disk shape is a contract.
    Sqlite raw(deep);
    EXPECT_EQ(raw.text("PRAGMA user_version"), "1");
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    // Joins the type tag, SQLite's own storage class and the value, so a change in any of the
    // three shows up.
    EXPECT_EQ(raw.text("SELECT type || ':' || typeof(value) || ':' || value FROM prefs WHERE key = 'k'"),
              "string:text:v");
}

TEST_F(PrefStoreTest, OpenFailsOnlyWhenNoStoreCanBeHad) {
    writeBytes(dir_ / "plain file", "not a directory");
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"empty path", ""},
        {"parent is a file", dir_ / "plain file" / "prefs.sqlite"},
        {"path is a directory", dir_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::instance().clearHistory();
        PrefStore s;
        // Written before the open that fails, to show that the failure does not cost the values
        // already in memory.
        s.setInt("before", 1);
        EXPECT_FALSE(s.open(c.path.string()));
        EXPECT_EQ(s.path(), "");
        EXPECT_TRUE(Log::instance().contains("memory only")) << Log::instance().history();
        // Still a working store, in memory.
        EXPECT_EQ(s.getInt("before"), 1);
        s.setInt("after", 2);
        EXPECT_EQ(s.getInt("after"), 2);
    }
    // A file standing where a directory is needed must be neither replaced nor moved aside.
    EXPECT_EQ(readBytes(dir_ / "plain file"), "not a directory");
}

TEST_F(PrefStoreTest, StoreFromANewerSchemaIsLeftUntouched) {
    {
        PrefStore seed;
        ASSERT_TRUE(seed.open(file_.string()));
        seed.setInt("a", 1);
    }
    // The temporary connection closes at the end of this statement and folds its log into the main
    // file, so the bytes read next include the new version number.
    Sqlite(file_).exec("PRAGMA user_version = 2");
    const std::string before = readBytes(file_);

    PrefStore s;
    EXPECT_FALSE(s.open(file_.string()));
    EXPECT_EQ(s.path(), "");
    // Nothing is loaded from such a file, so the store starts out empty and in memory.
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_TRUE(Log::instance().contains("newer")) << Log::instance().history();
    // Closing normally commits. Here there is no file attached, so the bytes must still be the
    // same afterwards.
    s.close();
    EXPECT_EQ(readBytes(file_), before);
    // A newer schema is not damage: the file keeps its name and place.
    EXPECT_TRUE(movedAside(file_).empty());
}

TEST_F(PrefStoreTest, DefaultPathFollowsXdgDataHomeThenHome) {
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/pawbrook/prefs.sqlite"},
        {nullptr, "/home/u", "/home/u/.local/share/pawbrook/prefs.sqlite"},
        {"", "/home/u", "/home/u/.local/share/pawbrook/prefs.sqlite"},
        {"relative/data", "/home/u", "/home/u/.local/share/pawbrook/prefs.sqlite"},
    };
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // Copied into a string, because the pointer from getenv may not survive the setenv calls
        // below.
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdgBefore = saved("XDG_DATA_HOME");
    const auto homeBefore = saved("HOME");
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        // A variable that was unset before is removed again rather than left empty, as later tests
        // share this environment.
        v ? setenv(name, v->c_str(), 1) : unsetenv(name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(PrefStore::defaultPath(), c.expected);
    }
    restore("XDG_DATA_HOME", xdgBefore);
    restore("HOME", homeBefore);
}

// ---- Committing ------------------------------------------------------------------------------

TEST_F(PrefStoreTest, NothingReachesTheFileBeforeCommit) {
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    EXPECT_TRUE(s.commit()) << "a clean store commits trivially";
    s.setInt("a", 1);
    s.setFloat("b", 0.5f);
    s.setString("c", "three");
    EXPECT_TRUE(onDisk(file_).empty());
    ASSERT_TRUE(s.commit());
    EXPECT_FALSE(s.dirty());
    const Contents first = contentsOf(s);
    EXPECT_EQ(onDisk(file_), first);

    s.deleteKey("a");
    s.setInt("b", 9);
    // The pending delete and the change of type from float to int must be just as invisible as new
    // keys are.
    EXPECT_EQ(onDisk(file_), first);
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(onDisk(file_), (Contents{{"b", "int 9"}, {"c", "string three"}}));
}

TEST_F(PrefStoreTest, CommitWritesOnlyTheKeysThatChanged) {
    PrefStore s;
    ASSERT_TRUE(s.open(file_.string()));
    s.setInt("mine", 1);
    s.setInt("untouched", 1);
    ASSERT_TRUE(s.commit());
    // Edited behind the store's back: a commit that rewrote every key would undo this.
    Sqlite(file_).exec("UPDATE prefs SET value = 42 WHERE key = 'untouched'");
    s.setInt("mine", 2);
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(onDisk(file_), (Contents{{"mine", "int 2"}, {"untouched", "int 42"}}));
}

// A commit is one transaction: all of it lands or none. The two cases stop it at different points,
// one by a lock that keeps it from writing, the other by refusing a row after others have gone in.
TEST_F(PrefStoreTest, FailedCommitRollsBackAndKeepsTheChangesForTheNextOne) {
    const struct {
        const char* name;
        const char* block;
        const char* unblock;
        const char* message;
    } cases[] = {
        {"another connection holds the write lock", "BEGIN IMMEDIATE", "ROLLBACK", "database is locked"},
        // Fails on the last row, after earlier rows of the transaction were written.
        {"a trigger refuses the last row",
         "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'z last' "
         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
         "DROP TRIGGER refuse", "refused by the test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / fmt::format("{}.sqlite", c.name);
        PrefStore s;
        ASSERT_TRUE(s.open(path.string()));
        s.setInt("a first", 1);
        s.setInt("gone", 1);
        ASSERT_TRUE(s.commit());
        // What the file must still hold after the failure.
        const Contents committed = onDisk(path);

        // An update, a delete and two inserts, so that the rollback has each kind of change to
        // undo.
        s.setInt("a first", 2);
        s.deleteKey("gone");
        s.setString("m middle", "m");
        s.setFloat("z last", 3.0f);
        const Contents wanted = contentsOf(s);
        {
            Sqlite blocker(path);
            blocker.exec(c.block);
            Log::instance().clearHistory();
            EXPECT_FALSE(s.commit());
            EXPECT_TRUE(s.dirty());
            const std::string log = Log::instance().history();
            // One line in total, and the two checks after this need one match each, so the cause
            // and the path must stand in that same line.
            EXPECT_EQ(countLinesWith(log, ""), 1) << log;
            EXPECT_EQ(countLinesWith(log, c.message), 1) << log;
            EXPECT_EQ(countLinesWith(log, path.string()), 1) << log;
            EXPECT_EQ(contentsOf(s), wanted) << "memory keeps the writes";
            blocker.exec(c.unblock);
        }
        EXPECT_EQ(onDisk(path), committed) << "the failed transaction left nothing behind";
        // Succeeds with no further write: the changes kept in memory are enough for the retry.
        EXPECT_TRUE(s.commit());
        EXPECT_FALSE(s.dirty());
        EXPECT_EQ(onDisk(path), wanted);
    }
}

TEST_F(PrefStoreTest, ARepeatedCommitFailureIsLoggedOnceAndAgainOnlyWhenItChanges) {
    const fs::path path = dir_ / "repeated.sqlite";
    PrefStore s;
    ASSERT_TRUE(s.open(path.string()));
    s.setInt("a", 1);
    ASSERT_TRUE(s.commit());
    Log::instance().clearHistory();
    {
        Sqlite blocker(path);
        blocker.exec("BEGIN IMMEDIATE");
        // Like a game that commits in each frame: five failures with the same cause may give one
        // line, not five.
        for (int frame = 0; frame < 5; ++frame) {
            s.setInt("a", 2 + frame);
            EXPECT_FALSE(s.commit());
        }
        blocker.exec("ROLLBACK");
        blocker.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        // Nothing new is written here, as the changes from the failed commits are still pending.
        // The cause is now the trigger and no longer the lock, so it is reported once more.
        for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(s.commit());
        blocker.exec("DROP TRIGGER refuse");
    }
    EXPECT_TRUE(s.commit());
    s.setInt("a", 10);
    // A second commit that works is silent; only the first one after a failure is reported.
    EXPECT_TRUE(s.commit());
    const std::string log = Log::instance().history();
    EXPECT_EQ(countLinesWith(log, "database is locked"), 1) << log;
    EXPECT_EQ(countLinesWith(log, "refused by the test"), 1) << log;
    EXPECT_EQ(countLinesWith(log, "works again"), 1) << log;
    // Three lines in all: the lock, the refusal and the recovery.
    EXPECT_EQ(countLinesWith(log, ""), 3) << log;
    EXPECT_EQ(s.getInt("a"), 10);
}

// Upserts travel in multi-row statements; every row of every batch size, and the rows left over,
// must land with its own key, type and value, and a key deleted in the frame must not.
TEST_F(PrefStoreTest, CommitsOfManyRowsLandWhole) {
    // One row alone, counts just below, at and just above 64, and 200, which is 3 * 64 + 8.
    for (int rows : {1, 63, 64, 65, 200}) {
        SCOPED_TRACE(fmt::format("{} rows", rows));
        const fs::path path = dir_ / fmt::format("rows{}.sqlite", rows);
        Contents wanted;
        {
            PrefStore s;
            ASSERT_TRUE(s.open(path.string()));
            s.setInt("old", 1);
            ASSERT_TRUE(s.commit());
            for (int i = 0; i < rows; ++i) {
                // Padded to three digits, so that byte order is also number order.
                const std::string key = fmt::format("k{:03}", i);
                switch (i % 4) {
                    case 0: s.setInt(key, -i); break;
                    case 1: s.setFloat(key, static_cast<float>(i) + 0.5f); break;
                    // The explicit length of 2 keeps the nul, so the text goes on behind it.
                    case 2: s.setString(key, std::string("v\0", 2) + std::to_string(i)); break;
                    default: s.setFloat(key, std::numeric_limits<float>::quiet_NaN()); break;
                }
            }
            // Deleted after being written, and some written again, all in the same frame.
            for (int i = 0; i < rows; i += 5) s.deleteKey(fmt::format("k{:03}", i));
            // Every tenth key is also a fifth one, so it has just been deleted and now comes back
            // as an int. With 65 rows 13 keys are deleted, 7 return and 6 stay gone.
            for (int i = 0; i < rows; i += 10) s.setInt(fmt::format("k{:03}", i), 7);
            s.deleteKey("old");
            // Taken from memory before the commit, so the file is measured against what the store
            // itself answered.
            wanted = contentsOf(s);
            ASSERT_TRUE(s.commit());
        }
        PrefStore again;
        ASSERT_TRUE(again.open(path.string()));
        EXPECT_EQ(contentsOf(again), wanted);
    }
}

// ---- Damaged files ---------------------------------------------------------------------------

void makeStore(const fs::path& p, int keys, size_t valueSize) {
    PrefStore s;
    ASSERT_TRUE(s.open(p.string()));
    // No commit is needed: the store commits when it goes out of scope on return.
    for (int i = 0; i < keys; ++i) s.setString(fmt::format("key {}", i), std::string(valueSize, 'v'));
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndAFreshStoreBegins) {
    // Each case leaves a file at the given path that cannot be used as a store, from plain garbage
    // to a sound database with a single bad row. Fixed seeds keep the random ones the same in
    // every run.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"random bytes",
         [](const fs::path& p) {
             std::mt19937 rng(5);
             std::string bytes(8192, '\0');
             for (char& b : bytes) b = static_cast<char>(rng());
             writeBytes(p, bytes);
         }},
        {"a database header over random bytes",
         [](const fs::path& p) {
             std::mt19937 rng(6);
             std::string bytes(8192, '\0');
             for (char& b : bytes) b = static_cast<char>(rng());
             // These 16 bytes open a genuine SQLite file, so this one passes for a database until
             // more than its signature is read.
             bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
             writeBytes(p, bytes);
         }},
        {"a text file", [](const fs::path& p) { writeBytes(p, "volume=7\nname=Biscuit\n"); }},
        {"a blank text file", [](const fs::path& p) { writeBytes(p, "\n"); }},
        {"a truncated store",
         [](const fs::path& p) {
             makeStore(p, 400, 200);
             // 4096 bytes is SQLite's default page size. Cutting on a page boundary leaves whole
             // pages, with later ones missing.
             const auto pages = fs::file_size(p) / 4096;
             ASSERT_GE(pages, 8u);
             fs::resize_file(p, pages / 2 * 4096);
         }},
        {"a wrong free-page count, which only a check of the whole file notices",
         [](const fs::path& p) {
             {
                 PrefStore s;
                 ASSERT_TRUE(s.open(p.string()));
                 for (int i = 0; i < 100; ++i) s.setString(fmt::format("key {}", i), std::string(500, 'v'));
                 ASSERT_TRUE(s.commit());
                 // Deleting 100 long values after they were committed frees their pages, so the
                 // file has free pages to miscount.
                 s.deleteAll();
                 s.setInt("left", 1);
             }
             std::string bytes = readBytes(p);
             ASSERT_GE(bytes.size(), 100u);
             bytes[39] = static_cast<char>(bytes[39] + 3);  // low byte of the big-endian count at 36
             writeBytes(p, bytes);
         }},
        {"another program's prefs table",
         [](const fs::path& p) {
             Sqlite raw(p);
             // The table has the expected name but other columns, so finding a table called prefs
             // is not enough.
             raw.exec("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('volume', x'07')");
         }},
        {"a database without a prefs table",
         [](const fs::path& p) { Sqlite(p).exec("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        {"a row with an unknown type tag",
         [](const fs::path& p) {
             makeStore(p, 3, 4);
             // The row fits the table, and only its type tag is unknown. One such row condemns the
             // whole file, the three good keys with it.
             Sqlite(p).exec("INSERT INTO prefs VALUES('colour', 'rgb', '#fff')");
         }},
        {"a value that does not fit its tag",
         [](const fs::path& p) {
             makeStore(p, 3, 4);
             // 4294967296 is 2 to the 32nd, beyond the range of a 32-bit int, though SQLite stores
             // it without complaint.
             Sqlite(p).exec("INSERT INTO prefs VALUES('volume', 'int', 4294967296)");
         }},
        // Moving it aside must not first fold the log into the main file.
        {"a bad row still in the write-ahead log",
         [](const fs::path& p) {
             makeStore(p, 3, 4);
             {
                 Sqlite raw(p);
                 // Without this, closing the connection would move the bad row into the main file
                 // and empty the log.
                 raw.keepLogOnClose();
                 raw.exec("INSERT INTO prefs VALUES('colour', 'rgb', '#fff')");
             }
             // Makes sure that the log really holds something, or the case would not test what it
             // is for.
             ASSERT_GT(fs::file_size(p.string() + "-wal"), 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / fmt::format("{}.sqlite", c.name);
        c.make(path);
        // A fatal check inside a case's lambda returns from the lambda only, so the test has to
        // look for it here.
        ASSERT_FALSE(HasFatalFailure());
        const std::string original = readBytes(path);
        // Empty for cases without a log; the comparison below then expects the moved copy to have
        // none either.
        const std::string originalLog = readBytes(path.string() + "-wal");
        Log::instance().clearHistory();

        PrefStore s;
        // Opening succeeds in spite of the damage: a fresh store takes the old path.
        ASSERT_TRUE(s.open(path.string()));
        EXPECT_EQ(s.path(), path.string());
        EXPECT_TRUE(s.keys().empty());
        const std::vector<fs::path> moved = movedAside(path);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(readBytes(moved[0]), original);
        // The log must move along under the matching new name, or the moved copy would lose the
        // rows that are still in it.
        EXPECT_EQ(readBytes(moved[0].string() + "-wal"), originalLog);
        const std::string log = Log::instance().history();
        EXPECT_EQ(countLinesWith(log, moved[0].string()), 1) << log;
        // The new name begins with the old path, so the space after it makes sure that the old
        // path is matched in its own right.
        EXPECT_EQ(countLinesWith(log, path.string() + " "), 1) << log;

        // The fresh store is a sound one: it keeps what is written and is not moved aside again.
        s.setInt("after", 1);
        ASSERT_TRUE(s.commit());
        s.close();
        EXPECT_EQ(onDisk(path), (Contents{{"after", "int 1"}}));
        EXPECT_EQ(movedAside(path).size(), 1u);
    }
}

// SQLite's own convention, and what a kill during the very first open leaves behind.
TEST_F(PrefStoreTest, EmptyFileIsAStoreStillToBeWritten) {
    writeBytes(file_, "");
    {
        PrefStore s;
        ASSERT_TRUE(s.open(file_.string()));
        EXPECT_TRUE(s.keys().empty());
        s.setInt("a", 1);
    }
    // An empty file is a normal start: it is neither reported nor moved aside.
    EXPECT_EQ(Log::instance().history(), "");
    EXPECT_TRUE(movedAside(file_).empty());
    EXPECT_EQ(onDisk(file_), (Contents{{"a", "int 1"}}));
}

TEST_F(PrefStoreTest, DamagedAgainKeepsBothCopies) {
    const std::string copies[] = {"first damaged copy", "second damaged copy"};
    for (const std::string& bytes : copies) {
        // On the second round this overwrites the fresh store that the first round left at the
        // path.
        writeBytes(file_, bytes);
        PrefStore s;
        ASSERT_TRUE(s.open(file_.string()));
    }
    std::vector<std::string> found;
    for (const fs::path& p : movedAside(file_)) found.push_back(readBytes(p));
    // Both moves may fall within one second, in which case a number tells the names apart. The
    // contents are sorted so that their order does not matter.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{copies[0], copies[1]}));
}

// ---- Killed mid-write ------------------------------------------------------------------------

struct KilledRun {
    // As waitpid reports it, to be read with the W macros.
    int status = 0;
    int32_t lastReported = 0;  // 0: no frame reported
    bool reportedAny = false;
};

// Reads what is available from fd into out until `until` returns true or the deadline passes.
void readUntil(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
               const std::function<bool()>& until) {
    char buf[4096];
    // The condition is looked at between reads, so out may hold more than was waited for.
    while (!until()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd pfd{fd, POLLIN, 0};
        // Both a timeout and an interrupted wait come back here; going round again checks the
        // deadline and decides.
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        // 0 means that the last write end of the pipe is closed, so nothing more can come.
        if (n <= 0) return;
        out.append(buf, static_cast<size_t>(n));
    }
}

// Starts the writer on `path`, kills it `delay` after it starts (or after its first frame when
// `afterFirstFrame`), and reports what it said it had committed.
KilledRun runAndKill(const fs::path& path, std::chrono::milliseconds delay, bool afterFirstFrame) {
    KilledRun run;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that dup2 puts on its standard
    // output does not inherit the flag, so that one stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string exe = PAWBROOK_PREFS_WRITER;
    std::string arg = path.string();
    char* argv[] = {exe.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // This process must drop its own write end, or reading would not see the end of the pipe once
    // the writer is dead.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(rc);
        return run;
    }

    std::string out;
    auto start = std::chrono::steady_clock::now();
    if (afterFirstFrame) {
        // A generous guard so a broken writer fails the test instead of hanging it.
        readUntil(fds[0], out, start + std::chrono::seconds(20), [&] { return out.find('\n') != std::string::npos; });
        // The delay counts from the first frame and not from the start of the process.
        start = std::chrono::steady_clock::now();
    }
    // The condition is never true, so this reads until the delay is over and keeps the pipe from
    // filling up meanwhile.
    readUntil(fds[0], out, start + delay, [] { return false; });
    kill(pid, SIGKILL);
    // Waits until the process is really gone, so the file is not opened while the writer may still
    // be touching it.
    waitpid(pid, &run.status, 0);
    // Collects lines that were printed before the kill but not yet read. It ends at the end of the
    // pipe, well before the 5 s.
    readUntil(fds[0], out, std::chrono::steady_clock::now() + std::chrono::seconds(5), [] { return false; });
    close(fds[0]);

    // Only whole lines count: each was printed after its frame's commit returned.
    const size_t end = out.rfind('\n');
    if (end != std::string::npos) {
        // Takes the last whole line: in "1\n2\n3" the last newline is at 3 and the one before it
        // at 1, so "2" is read and the unfinished "3" is dropped.
        const size_t begin = out.rfind('\n', end - 1);
        const size_t from = begin == std::string::npos ? 0 : begin + 1;
        run.lastReported = std::stoi(out.substr(from, end - from));
        run.reportedAny = true;
    }
    return run;
}

// The same file goes through all the runs, so each writer starts on what a killed one left behind.
// After each kill the store must open without a word in the log and hold exactly one whole frame.
TEST_F(PrefStoreTest, KilledWriterLeavesWholeFrames) {
    const fs::path path = dir_ / "killed.sqlite";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMs(0, 40);
    // The frame found after the run before; later runs may not fall behind it.
    int32_t stored = 0;
    constexpr int kRuns = 48;
    for (int i = 0; i < kRuns; ++i) {
        // Odd runs wait for a first frame, so the file surely grows; even runs may also hit startup.
        const bool afterFirstFrame = i % 2 == 1;
        const auto delay = std::chrono::milliseconds(delayMs(rng));
        SCOPED_TRACE(fmt::format("run {}, killed {} ms after {}", i, delay.count(),
                                 afterFirstFrame ? "its first frame" : "start"));
        const KilledRun run = runAndKill(path, delay, afterFirstFrame);
        // A writer that ended by itself, on an error for instance, would make the run prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "writer ended on its own, status " << run.status;
        if (afterFirstFrame) {
            ASSERT_TRUE(run.reportedAny);
        }

        Log::instance().clearHistory();
        PrefStore s;
        ASSERT_TRUE(s.open(path.string()));
        EXPECT_EQ(Log::instance().history(), "");
        const int32_t frame = s.getInt("frame");
        // May be higher than reported: a kill can fall between the commit and the printing of its
        // line. It may not be lower, since a reported frame was committed.
        EXPECT_GE(frame, run.lastReported);
        EXPECT_GE(frame, stored);
        PrefStore whole;
        // Rebuilds the frame with the writer's own function in a store without a file. Frame 0
        // means that nothing was committed yet, so the store is expected to be empty.
        if (frame > 0) prefs_writer::writeFrame(whole, frame);
        // Compares every key, so a mix of two frames would show even though the frame number
        // itself looks right.
        ASSERT_EQ(contentsOf(s), contentsOf(whole)) << "frame " << frame << " is not whole";
        stored = frame;
    }
    EXPECT_TRUE(movedAside(path).empty());
    // Goes into gtest's report and shows how far the writers got.
    RecordProperty("frames_committed", stored);
}

}  // namespace
}  // namespace pb
