// The renderer's program cache: the file's format refuses damage, the programs come from the
// file on the second start, and a stale, foreign, damaged or unwritable cache only means the
// shaders are compiled again (and the file written anew).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/DesktopHost.h"
#include "platform/render/GlState.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/Shaders.h"

namespace {

namespace fs = std::filesystem;
using engine::render::DecodeProgramCache;
using engine::render::EncodeProgramCache;
using engine::render::ProgramCache;
using engine::render::ProgramCacheContents;
using engine::render::ProgramSource;

// The key holds newlines, one program has no bytes and one has 300, more than a single length byte
// could count, so the format must store lengths properly and not rely on separators.
ProgramCacheContents Sample() {
    ProgramCacheContents c;
    c.key = "vendor\nrenderer\n4.5\n4.50\n0123456789abcdef";
    c.programs.push_back({0x8740, {1, 2, 3, 4, 5}});
    c.programs.push_back({0x8740, {}});
    c.programs.push_back({7, std::vector<unsigned char>(300, 0xab)});
    return c;
}

TEST(ProgramCacheFormat, RoundTripsItsContents) {
    ProgramCacheContents back;
    ASSERT_TRUE(DecodeProgramCache(EncodeProgramCache(Sample()), back));
    const ProgramCacheContents want = Sample();
    EXPECT_EQ(back.key, want.key);
    ASSERT_EQ(back.programs.size(), want.programs.size());
    for (size_t i = 0; i < want.programs.size(); ++i) {
        EXPECT_EQ(back.programs[i].format, want.programs[i].format) << i;
        EXPECT_EQ(back.programs[i].bytes, want.programs[i].bytes) << i;
    }
}

// Every case must be refused by the return value alone; what is left in the output after a refusal
// is not checked.
TEST(ProgramCacheFormat, RefusesDamagedBytes) {
    const std::string good = EncodeProgramCache(Sample());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"magic only", good.substr(0, 8)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"a byte more", good + "x"},
        {"text", std::string(200, 'a')},
    };
    // The exclusive or flips one bit, so the byte is sure to differ while the length stays right.
    // The places run from the first byte to the last, so damage has to be noticed wherever it
    // falls.
    for (size_t at : {size_t(0), size_t(9), size_t(20), good.size() / 2, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        cases.push_back({"one byte changed", flipped});
    }
    for (const Case& c : cases) {
        ProgramCacheContents out;
        EXPECT_FALSE(DecodeProgramCache(c.bytes, out)) << c.what;
    }
}

// Joined together, the two texts of d read the same as those of a, so a hash over the plain
// concatenation would fail here: the boundary between stages has to count.
TEST(ProgramCacheFormat, TheKeyFollowsEverySourceText) {
    const std::vector<ProgramSource> a = {{"void main() {}", "void main() {}"}};
    const std::vector<ProgramSource> b = {{"void main() { }", "void main() {}"}};
    const std::vector<ProgramSource> c = {{"void main() {}", "void main() {} "}};
    // The same texts split between stages differently are other sources too.
    const std::vector<ProgramSource> d = {{"void main() {}void", " main() {}"}};
    EXPECT_EQ(engine::render::HashProgramSources(a), engine::render::HashProgramSources(a));
    for (const auto* other : {&b, &c, &d})
        EXPECT_NE(engine::render::HashProgramSources(a), engine::render::HashProgramSources(*other));
}

// In the desktop host's offscreen window, as the game builds its programs (the name keeps these
// with the other tests that load the GL driver).
class DesktopHostProgramCacheTest : public ::testing::Test {
protected:
    // One window serves the whole suite. An error from opening it is kept in openError_, so that
    // SetUp can report it in each test.
    static void SetUpTestSuite() {
        window_ = new engine::DesktopWindow();
        openError_ = window_->Open(64, 64, true);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(openError_, "") << "no offscreen OpenGL context";
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0) GTEST_SKIP() << "this driver offers no program binaries";
        // A folder named after the test keeps tests that run at once apart. Clearing it first
        // matters because a file left by an interrupted run would let the first start load
        // programs instead of compiling them.
        dir_ =
            fs::path(::testing::TempDir()) /
            ("program_cache_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "shader-cache.bin").string();
    }
    // This also runs after SetUp has failed or skipped, when dir_ may still be empty and there is
    // nothing to remove.
    void TearDown() override { fs::remove_all(dir_); }

    // The counts of 3 in the tests below are the number of pairs listed here.
    static std::vector<ProgramSource> Sources() {
        namespace s = engine::render::shaders;
        return {{s::kMeshVs, s::kMeshFs}, {s::kBlobVs, s::kBlobFs}, {s::kUiVs, s::kUiFs}};
    }
    // One start: builds the programs, saves, deletes them. Returns {loaded, compiled, saved}.
    struct Start {
        int loaded, compiled;
        bool saved;
    };
    // A new ProgramCache each time means that only the file can carry programs from one start to
    // the next.
    Start StartOnce() {
        ProgramCache cache(file_);
        std::vector<unsigned> programs;
        EXPECT_EQ(cache.Build(Sources(), programs), "");
        EXPECT_EQ(programs.size(), Sources().size());
        // A program loaded from a binary can fail to link without any compile error, so the link
        // status is asked of each one, however it was made.
        for (unsigned p : programs) {
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            EXPECT_TRUE(ok);
        }
        // Braces evaluate from left to right, so both counters are read before Save runs. Save
        // needs the programs alive, hence the deletion only afterwards.
        const Start s{cache.loaded(), cache.compiled(), cache.Save(programs)};
        for (unsigned p : programs)
            glDeleteProgram(p);
        // Also catches an error left pending by a binary that the driver refused during Build.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return s;
    }
    std::string ReadCache() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The temporary stream replaces the old contents and closes at the end of the statement, so
    // the next start sees all the bytes.
    void WriteCache(const std::string& bytes) const { std::ofstream(file_, std::ios::binary) << bytes; }

    static inline engine::DesktopWindow* window_ = nullptr;
    static inline std::string openError_;
    fs::path dir_;
    std::string file_;
};

TEST_F(DesktopHostProgramCacheTest, CompilesOnceAndLoadsFromTheFileAfter) {
    const Start first = StartOnce();
    EXPECT_EQ(first.loaded, 0);
    EXPECT_EQ(first.compiled, 3);
    EXPECT_TRUE(first.saved);
    // The comparison is exact: the usual umask would leave the file readable by others, so the
    // narrower mode has to be set on purpose.
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const Start second = StartOnce();
    EXPECT_EQ(second.loaded, 3);
    EXPECT_EQ(second.compiled, 0);
    EXPECT_FALSE(second.saved); // nothing new to keep
}

// Starts from a real file and spoils one thing at a time. The cases encoded again are well formed,
// so they must be refused for their contents; the others have broken bytes.
TEST_F(DesktopHostProgramCacheTest, AStaleForeignOrDamagedFileIsIgnoredAndWrittenAnew) {
    ASSERT_TRUE(StartOnce().saved);
    const std::string good = ReadCache();
    ProgramCacheContents contents;
    ASSERT_TRUE(DecodeProgramCache(good, contents));
    auto withKey = [&](const std::string& key) {
        ProgramCacheContents c = contents;
        c.key = key;
        return EncodeProgramCache(c);
    };
    // The hash is what follows the last newline, and the driver part keeps that newline, so the
    // two joined give the key again: "a\nb\nh" splits into "a\nb\n" and "h".
    const std::string hash = contents.key.substr(contents.key.rfind('\n') + 1);
    const std::string driver = contents.key.substr(0, contents.key.rfind('\n') + 1);
    // Two programs for three sources: the test expects none of them to be used, not the two that
    // are there.
    ProgramCacheContents fewer = contents;
    fewer.programs.pop_back();
    // Changed before encoding, so the file itself decodes and the key matches; the refusal is left
    // to the driver.
    ProgramCacheContents garbled = contents;
    for (auto& b : garbled.programs)
        for (size_t i = b.bytes.size() / 2; i < b.bytes.size(); ++i)
            b.bytes[i] = static_cast<unsigned char>(b.bytes[i] ^ 0x5a);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"other shaders", withKey(driver + "00000000deadbeef")},
        {"another driver", withKey("Other Vendor\nOther GPU\n4.6\n4.60\n" + hash)},
        {"fewer programs", EncodeProgramCache(fewer)},
        {"binaries the driver refuses", EncodeProgramCache(garbled)},
        {"a damaged byte", good.substr(0, good.size() / 2) + char(good[good.size() / 2] ^ 1) +
                               good.substr(good.size() / 2 + 1)},
        {"cut short", good.substr(0, good.size() / 3)},
        {"empty", ""},
    };
    // Each round overwrites the valid file that the round before left behind, so the order of the
    // cases does not matter.
    for (const Case& c : cases) {
        WriteCache(c.bytes);
        const Start s = StartOnce();
        EXPECT_EQ(s.loaded, 0) << c.what;
        EXPECT_EQ(s.compiled, 3) << c.what;
        EXPECT_TRUE(s.saved) << c.what;
        // Written anew: the next start loads every program.
        const Start after = StartOnce();
        EXPECT_EQ(after.loaded, 3) << c.what;
    }
}

TEST_F(DesktopHostProgramCacheTest, AFileThatCannotBeReadOrWrittenOnlyMeansCompiling) {
    // One path is a folder and the other lies in a folder that does not exist, so neither can be
    // opened as a file to write.
    for (const std::string& file :
         {(dir_ / "a-folder").string(), (dir_ / "missing" / "cache.bin").string()}) {
        if (file.find("a-folder") != std::string::npos) fs::create_directories(file);
        file_ = file;
        const Start s = StartOnce();
        EXPECT_EQ(s.compiled, 3) << file;
        // Save returns false here for a failure, and in the test of the second start for having
        // nothing new, so false alone does not tell which it was.
        EXPECT_FALSE(s.saved) << file;
        // A failed save must not leave its temporary file beside the target.
        EXPECT_FALSE(fs::exists(file + ".tmp")) << file;
    }
    // No file at all: compiled, never written.
    file_.clear();
    const Start none = StartOnce();
    EXPECT_EQ(none.compiled, 3);
    EXPECT_FALSE(none.saved);
}

} // namespace
