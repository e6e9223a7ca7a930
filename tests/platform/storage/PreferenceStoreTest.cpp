/*
 * Tests the preference store against a real SQLite file in a temporary folder. Values go in
 * through the setters; many tests then close and reopen the store, because only that tells a value
 * in the file from one merely held in memory. Write and ExpectStored choose the setter and getter
 * that fit the kind held by a table entry. Where the moment of writing matters, a CommitWatch or a
 * second connection looks at the file from outside the store.
 */
#include "platform/storage/PreferenceStore.h"

#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <variant>

namespace storage {
namespace {

using testing::ExecSql;
using testing::TempDir;

using Stored = std::variant<int, float, std::string>;

// The type held in `value` decides which setter and getter are used, so 2 and 2.0f are different
// cases.
struct KindCase {
    const char* key;
    Stored value;
};

// Covers the limits of int, a fraction with no exact binary form, and a whole number that must
// stay a float. The text with a nul is 6 + 1 + 5 = 12 bytes long, so it survives only if it is
// stored by length and not up to the first nul.
const KindCase kKindCases[] = {
    {"level_total", 0},
    {"negative", -1},
    {"int_max", INT_MAX},
    {"int_min", INT_MIN},
    {"float_fraction", 0.1f},
    {"float_negative", -3.5f},
    {"float_large", 1e30f},
    {"float_integral", 2.0f},
    {"text_empty", std::string()},
    {"UserId", std::string("c0ffee-42")},
    {"text_unicode", std::string("\xe6\x9c\xa8\xe3\x81\x93\xe3\x82\x8a woodcutter")},
    {"text_with_nul", std::string("before\0after", 12)},
    {"text_long", std::string(20000, 'x')},
};

void Write(PreferenceStore& store, const KindCase& c) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Only the branch for the held type is compiled, so each setter gets its exact kind
            // with no conversion in between.
            if constexpr (std::is_same_v<T, int>)
                store.SetInt(c.key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.SetFloat(c.key, v);
            else
                store.SetString(c.key, v);
        },
        c.value);
}

// Reads the case back with its own kind, with a default that none of the cases holds.
void ExpectStored(const PreferenceStore& store, const KindCase& c) {
    SCOPED_TRACE(c.key);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Floats are compared exactly, not nearly. If the key were missing or of another kind,
            // the default would come back and fail the check.
            if constexpr (std::is_same_v<T, int>)
                EXPECT_EQ(store.GetInt(c.key, 12345), v);
            else if constexpr (std::is_same_v<T, float>)
                EXPECT_EQ(store.GetFloat(c.key, 12345.0f), v);
            else
                EXPECT_EQ(store.GetString(c.key, "unset"), v);
        },
        c.value);
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Open(dir.Path())); }

    // After this, reads can only be answered from what had reached the file.
    void Reopen() {
        store.Close();
        ASSERT_TRUE(store.Open(dir.Path()));
    }

    // Declared before `store`, so it is destroyed after it and the folder object outlives the
    // store that uses it.
    TempDir dir;
    PreferenceStore store;
};

TEST_F(PreferenceStoreTest, EachKindReadsBackBeforeAndAfterReopen) {
    for (const KindCase& c : kKindCases)
        Write(store, c);
    for (const KindCase& c : kKindCases)
        ExpectStored(store, c);

    Reopen();
    for (const KindCase& c : kKindCases)
        ExpectStored(store, c);
}

TEST_F(PreferenceStoreTest, AbsentKeyOrOtherKindReadsTheDefault) {
    store.SetInt("an_int", 5);
    store.SetFloat("a_float", 1.5f);
    store.SetString("a_text", "7");

    EXPECT_EQ(store.GetInt("missing", 900), 900);
    EXPECT_EQ(store.GetFloat("missing", 0.25f), 0.25f);
    EXPECT_EQ(store.GetString("missing", "Default"), "Default");

    // Kinds are never converted on reading: the integer 5 is no float, and the text "7" is no
    // integer.
    EXPECT_EQ(store.GetFloat("an_int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("an_int", "none"), "none");
    EXPECT_EQ(store.GetInt("a_float", -1), -1);
    EXPECT_EQ(store.GetInt("a_text", -1), -1);
}

TEST_F(PreferenceStoreTest, WriteOfAnotherKindReplacesTheValue) {
    store.SetInt("key", 3);
    store.SetString("key", "three");
    Reopen();

    EXPECT_EQ(store.GetInt("key", -1), -1);
    EXPECT_EQ(store.GetString("key"), "three");
    // One entry left shows that the kinds share one set of keys; the text took the integer's place
    // and was not put beside it.
    EXPECT_EQ(store.Dump().size(), 1u);
}

TEST_F(PreferenceStoreTest, SecondWriteWinsAfterReopen) {
    store.SetInt("level_total", 4);
    store.SetInt("level_total", 5);
    Reopen();

    EXPECT_EQ(store.GetInt("level_total"), 5);
}

// A value written again as it stands leaves the file as it is, without a write; any other value,
// another kind of the same number or the other zero goes to the file at once.
TEST_F(PreferenceStoreTest, OnlyAChangedValueIsWrittenToTheFile) {
    struct Case {
        const char* name;
        KindCase first, second;
        bool written;
    };
    // 0.0f equals -0.0f, and 1 equals 1.0f as a number, yet both pairs must count as changes. So
    // the store cannot decide by plain numeric equality.
    const Case cases[] = {
        {"the same integer", {"k", 5}, {"k", 5}, false},
        {"another integer", {"k", 5}, {"k", 6}, true},
        {"the same float", {"k", 0.5f}, {"k", 0.5f}, false},
        {"the other zero", {"k", 0.0f}, {"k", -0.0f}, true},
        {"a float of the integer's number", {"k", 1}, {"k", 1.0f}, true},
        {"the same text", {"k", std::string("a")}, {"k", std::string("a")}, false},
        {"another text", {"k", std::string("a")}, {"k", std::string("ab")}, true},
        {"another key", {"k", 5}, {"j", 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the store, so the value of the case before does not decide whether this one's
        // first write is a change.
        store.DeleteAll();
        Write(store, c.first);
        // Set up between the two writes, so that only a commit made by the second one counts.
        testing::CommitWatch watch(dir.Path() / PreferenceStore::kFileName);
        Write(store, c.second);
        EXPECT_EQ(watch.Committed(), c.written);
        Reopen();
        ExpectStored(store, c.second);
        // ExpectStored cannot tell the two zeros apart, since they compare equal; the sign bit
        // can.
        if (const float* f = std::get_if<float>(&c.second.value)) {
            EXPECT_EQ(std::signbit(store.GetFloat(c.second.key)), std::signbit(*f));
        }
    }
}

// A value whose write could not reach the file is owed: written again as it stands, it goes to
// the file then.
TEST_F(PreferenceStoreTest, AnOwedValueWrittenAgainAsItStandsReachesTheFile) {
    const auto path = dir.Path() / PreferenceStore::kFileName;
    store.SetInt("k", 1);
    {
        // Another connection holds the write lock: the next write fails and is owed.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write of its
        // own.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        store.SetInt("k", 2);
        EXPECT_FALSE(store.InStep());
        // The lock must be gone before the value is set again, or the second attempt would fail
        // like the first.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(other);
    }
    testing::CommitWatch watch(path);
    // Memory already holds 2 while the file still holds 1. An unchanged value is normally skipped,
    // so the store has to remember that this one is owed.
    store.SetInt("k", 2);
    EXPECT_TRUE(watch.Committed());
    EXPECT_TRUE(store.InStep());
    Reopen();
    EXPECT_EQ(store.GetInt("k"), 2);
}

TEST_F(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKeyForGood) {
    store.SetInt("a", 1);
    store.SetString("b", "2");
    ASSERT_TRUE(store.HasKey("a"));

    store.DeleteKey("a");
    // Deleting a key that does not exist must neither fail nor touch the others.
    store.DeleteKey("never_written");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 9), 9);

    Reopen();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
}

TEST_F(PreferenceStoreTest, DeleteAllRemovesEveryKeyForGood) {
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "3");

    store.DeleteAll();
    EXPECT_TRUE(store.Dump().empty());

    Reopen();
    EXPECT_TRUE(store.Dump().empty());
    // An emptied store must still take new values without being opened again.
    store.SetInt("a", 4);
    EXPECT_EQ(store.GetInt("a"), 4);
}

TEST_F(PreferenceStoreTest, KeysAndValuesThatLookLikeSqlAreStoredLiterally) {
    const std::string keys[] = {
        "a'); DROP TABLE prefs; --", "\"quoted\"", "'", "%", "_", "?1", "key\" OR \"1\"=\"1", "", " spaced ",
    };
    for (const std::string& key : keys)
        store.SetString(key, "value of " + key + "'); DELETE FROM prefs; --");
    store.SetInt("plain", 1);
    // A LIKE-style wildcard must remove only the key spelled that way.
    store.DeleteKey("%");

    Reopen();
    // Nine texts were written, "%" was deleted and "plain" added: 9 - 1 + 1 is 9 again. Had "%"
    // worked as a wildcard, nothing would be left.
    EXPECT_EQ(store.Dump().size(), std::size(keys));
    EXPECT_FALSE(store.HasKey("%"));
    EXPECT_EQ(store.GetInt("plain"), 1);
    for (const std::string& key : keys) {
        if (key == "%") continue;
        EXPECT_EQ(store.GetString(key), "value of " + key + "'); DELETE FROM prefs; --") << key;
    }
}

TEST_F(PreferenceStoreTest, DumpKeepsTheKindOfEachValue) {
    store.SetInt("i", 2);
    store.SetFloat("f", 2.0f);
    store.SetString("s", "2");

    const nlohmann::json dump = store.Dump();
    // The JSON library holds 2 and 2.0 to be equal, so comparing values alone would not show a
    // lost kind; hence the separate checks of the type.
    EXPECT_TRUE(dump["i"].is_number_integer());
    EXPECT_EQ(dump["i"], 2);
    EXPECT_TRUE(dump["f"].is_number_float());
    EXPECT_EQ(dump["f"], 2.0);
    EXPECT_TRUE(dump["s"].is_string());
    EXPECT_EQ(dump["s"], "2");
}

TEST_F(PreferenceStoreTest, HandEditedValuesAreReadWithTheirKind) {
    // Closed first, so the edit is in the file before the store loads it again.
    store.Close();
    ASSERT_TRUE(ExecSql(dir.Path() / PreferenceStore::kFileName,
                        "INSERT INTO prefs VALUES ('sound_enabled', 2), ('volume', 0.5), ('name', 'x'), "
                        "('too_big', 4294967296), ('blob', x'00'), ('null', NULL)"));
    // Starts after the edit and before Open, so it catches what loading has to say.
    testing::LogCapture log;
    ASSERT_TRUE(store.Open(dir.Path()));

    EXPECT_EQ(store.GetInt("sound_enabled"), 2);
    EXPECT_EQ(store.GetFloat("volume"), 0.5f);
    EXPECT_EQ(store.GetString("name"), "x");
    // An integer outside int's range is not an int the game could have written.
    EXPECT_EQ(store.GetInt("too_big", -7), -7);
    // Blobs and nulls are no kind the game writes: skipped, and said so once.
    EXPECT_FALSE(store.HasKey("blob"));
    EXPECT_FALSE(store.HasKey("null"));
    // One line covers the blob and the null together, and reading the integer that is too big adds
    // none.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(PreferenceStoreTest, InMemoryStoreStartsEmptyAndLeavesTheFileAlone) {
    store.SetInt("on_disk", 1);
    // Switches while the file is open: values loaded from disk must vanish from view but stay in
    // the file, as the second Open shows.
    store.OpenInMemory();
    EXPECT_FALSE(store.IsOpenOnDisk());
    EXPECT_FALSE(store.HasKey("on_disk"));
    store.SetInt("in_memory", 2);
    EXPECT_EQ(store.GetInt("in_memory"), 2);

    // Opening the file again drops the values held in memory and does not carry them over to the
    // disk.
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.GetInt("on_disk"), 1);
    EXPECT_FALSE(store.HasKey("in_memory"));
}

// A store that was never opened still answers reads from memory. Two writes give one log line, so
// the notice comes once per store and not once per write.
TEST(PreferenceStoreUnopened, WriteBeforeOpenIsKeptInMemoryAndLoggedOnce) {
    testing::LogCapture log;
    PreferenceStore store;
    store.SetInt("a", 1);
    store.SetInt("b", 2);

    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
} // namespace storage
