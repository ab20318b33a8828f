/*
 * Exercises the key-value store: store::write and store::read on a directory and key, and
 * storeDirectory's choice of folder from the environment. The tests pin down which keys are
 * accepted. They show that a refused key or an absent value creates nothing on disk, that empty
 * text differs from no value, and that the value lands in `<key>.json`. They also show that a
 * write goes through `<key>.tmp`, so a failed write leaves the old value readable. ScopedEnv sets
 * HOME and XDG_DATA_HOME for one block and restores them afterwards.
 */
#include "store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "test_support.h"
#include "user_dirs.h"

namespace pawnforge::desktop {
namespace {

using testing::ScratchDir;

// One key and whether the store must accept it.
struct KeyCase {
  std::string key;
  bool valid;
};

// gtest calls this to show a parameter in failure output; PrintToString escapes the key so that
// NUL or non-ASCII bytes stay visible.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << (c.valid ? "valid " : "refused ") << ::testing::PrintToString(c.key);
}

class StoreKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Each case both writes and reads the same key. For a refused key, both calls must fail with
// kInvalidKey before anything is created.
TEST_P(StoreKeyTest, AcceptsOnlyShortLowerCaseAsciiKeys) {
  ScratchDir scratch;
  const auto dir = scratch / "store";
  const KeyCase& c = GetParam();
  auto written = store::write(dir, c.key, "{}");
  auto read = store::read(dir, c.key);
  if (c.valid) {
    ASSERT_TRUE(written.ok()) << written.error();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), std::optional<std::string>("{}"));
  } else {
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), store::kInvalidKey);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), store::kInvalidKey);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "a refused key must touch nothing";
  }
}

// The cases fix the rule: 64 characters pass and 65 fail, and a lone digit or underscore passes.
// Upper case, dashes, dots, slashes, spaces, bytes outside ASCII and an embedded NUL are all
// refused. The NUL case is built with an explicit length of 3, because a plain literal would end
// at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Keys, StoreKeyTest,
    ::testing::Values(KeyCase{"pawnforge_settings_v1", true}, KeyCase{std::string(64, 'a'), true},
                      KeyCase{"0", true}, KeyCase{"_", true}, KeyCase{"", false},
                      KeyCase{std::string(65, 'a'), false}, KeyCase{"Pawnforge", false},
                      KeyCase{"a-b", false}, KeyCase{"a.b", false}, KeyCase{"a/b", false},
                      KeyCase{"../escape", false}, KeyCase{"a b", false}, KeyCase{"cl\xc3\xa9", false},
                      KeyCase{std::string("a\0b", 3), false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      // Names come from the index because keys holding NUL, slashes or other bytes cannot form
      // test names; for example, the fifth case becomes Refused4.
      return (info.param.valid ? "Valid" : "Refused") + std::to_string(info.index);
    });

TEST(Store, ReadingAnUnwrittenKeyGivesNothingAndCreatesNoDirectory) {
  ScratchDir scratch;
  const auto dir = scratch / "data" / "com.pawnforge.desktop";
  auto read = store::read(dir, "pawnforge_settings_v1");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), std::nullopt);
  // Checking the grandparent proves that a read creates no parent folder at all, not just the
  // final one.
  EXPECT_FALSE(std::filesystem::exists(scratch / "data"));

  ASSERT_TRUE(store::write(dir, "pawnforge_settings_v1", "{\"a\":1}").ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir)) << "the first write creates the directory and its parents";
}

// The stored file is zero bytes long, yet the read gives an empty string, not nullopt as for an
// unwritten key.
TEST(Store, EmptyTextIsStoredAndReadBackAsEmptyNotNothing) {
  ScratchDir scratch;
  ASSERT_TRUE(store::write(scratch.path(), "k", "").ok());
  EXPECT_EQ(std::filesystem::file_size(scratch / "k.json"), 0u);
  EXPECT_EQ(store::read(scratch.path(), "k").value(), std::optional<std::string>(""));
}

TEST(Store, SecondWriteReplacesTheFirstAndLeavesNoTemporaryFile) {
  ScratchDir scratch;
  ASSERT_TRUE(store::write(scratch.path(), "pawnforge_saved_games_v1", "[1]").ok());
  ASSERT_TRUE(store::write(scratch.path(), "pawnforge_saved_games_v1", "[1,2] « é »").ok());
  EXPECT_EQ(store::read(scratch.path(), "pawnforge_saved_games_v1").value(),
            std::optional<std::string>("[1,2] « é »"));
  // Only the final file remains, so the `.tmp` file used during the second write was renamed or
  // removed.
  EXPECT_EQ(testing::fileNames(scratch.path()), std::vector<std::string>{"pawnforge_saved_games_v1.json"});
}

// The store folder is made read-only, so creating the temporary file fails. The scratch folder is
// opened to 0755 so that a process without root can still reach it.
TEST(Store, FailedWriteInReadOnlyDirectoryKeepsTheOldValue) {
  ScratchDir scratch;
  const auto dir = scratch / "store";
  ASSERT_TRUE(store::write(dir, "k", "old").ok());
  ::chmod(scratch.path().c_str(), 0755);
  ::chmod(dir.c_str(), 0555);

  // Root ignores permission bits, so the write runs in a child that gives up root first.
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    // The group is dropped before the user, since after setuid away from root the process can no
    // longer change its group. Exit code 3 makes the check on WIFEXITED and WEXITSTATUS below
    // fail.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    auto written = store::write(dir, "k", "new");
    // The child cannot report through gtest, so it sends "ok" or the error text back over the
    // pipe.
    const std::string report = written.ok() ? "ok" : written.error();
    (void)!::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  char buffer[256];
  // A single read takes the whole report. The length n is -1 or 0 if the child wrote nothing,
  // which the comparison below clamps to an empty string.
  const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "Permission denied");
  EXPECT_EQ(store::read(dir, "k").value(), std::optional<std::string>("old"));
}

TEST(Store, BlockedTemporaryFileFailsTheWriteAndKeepsTheOldValue) {
  ScratchDir scratch;
  ASSERT_TRUE(store::write(scratch.path(), "k", "old").ok());
  // A directory where the temporary file would go makes its creation fail. The unchanged old value
  // shows that k.json is replaced only after the temporary file is written.
  std::filesystem::create_directory(scratch / "k.tmp");
  auto written = store::write(scratch.path(), "k", "new");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_EQ(store::read(scratch.path(), "k").value(), std::optional<std::string>("old"));
}

TEST(Store, ContentThatIsNotUtf8IsAReadError) {
  ScratchDir scratch;
  // The bytes are written straight to the file, bypassing store::write, so that read meets content
  // that is not UTF-8.
  testing::writeText(scratch / "k.json", "\xff\xfe");
  auto read = store::read(scratch.path(), "k");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "stream did not contain valid UTF-8");
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Saves the earlier value if there was one. A null value unsets the variable instead of setting
  // it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Puts back the saved value, or unsets the variable if it had none before.
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; each use here passes a string
  // literal.
  const char* name_;
  // Empty when the variable was unset, which is distinct from a variable set to the empty string.
  std::optional<std::string> old_;
};

// XDG_DATA_HOME is used only when it is set to an absolute path; otherwise the folder falls under
// HOME/.local/share.
TEST(StoreDirectory, FollowsXdgDataHomeElseHomeLocalShare) {
  ScopedEnv home("HOME", "/home/ana");
  {
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(storeDirectory().value(), "/srv/data/com.pawnforge.desktop");
  }
  // The cast gives the braced list one element type, const char*, so nullptr can sit beside the
  // two strings.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv data("XDG_DATA_HOME", ignored);
    EXPECT_EQ(storeDirectory().value(), "/home/ana/.local/share/com.pawnforge.desktop");
  }
}

}  // namespace
}  // namespace pawnforge::desktop
