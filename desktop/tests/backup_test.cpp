/*
 * Tests writeBackup, the exportBackup command and documentsDirectory. writeBackup creates
 * Pawnforge/Sauvegardes under the given folder and names each file after the given second. The
 * command takes both the folder and the clock from the Shell environment, so tests can swap
 * either. The fixture points HOME and XDG_CONFIG_HOME at fixed values so documentsDirectory reads
 * a user-dirs.dirs written into the scratch folder.
 */
#include "backup.h"

#include <gtest/gtest.h>

#include "commands.h"
#include "test_support.h"
#include "user_dirs.h"

namespace pawnforge::desktop {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

TEST(Backup, FirstExportCreatesTheFolderAndReturnsTheFullPath) {
  ScratchDir scratch;
  const auto documents = scratch / "Documents";
  auto path = writeBackup(documents, "{\"app\":\"pawnforge\",\"games\":[]}", 1765324800);
  ASSERT_TRUE(path.ok()) << path.error();
  // The file name embeds the given second verbatim, and the missing folders are created on the
  // first export.
  EXPECT_EQ(path.value(), documents / "Pawnforge" / "Sauvegardes" / "pawnforge-sauvegarde-1765324800.json");
  EXPECT_EQ(testing::readText(path.value()), "{\"app\":\"pawnforge\",\"games\":[]}");
}

TEST(Backup, SameSecondReplacesTheFileAndOtherSecondsAddFiles) {
  ScratchDir scratch;
  ASSERT_TRUE(writeBackup(scratch.path(), "first", 100).ok());
  ASSERT_TRUE(writeBackup(scratch.path(), "second", 100).ok());
  ASSERT_TRUE(writeBackup(scratch.path(), "", 101).ok());
  const auto folder = scratch / "Pawnforge" / "Sauvegardes";
  // Two exports in the same second share a name, so the second replaces the first, while another
  // second adds a file. Only the final files may remain.
  EXPECT_EQ(testing::fileNames(folder),
            (std::vector<std::string>{"pawnforge-sauvegarde-100.json", "pawnforge-sauvegarde-101.json"}))
      << "no temporary file may stay behind";
  EXPECT_EQ(testing::readText(folder / "pawnforge-sauvegarde-100.json"), "second");
  // Empty contents still produce a file, of zero bytes.
  EXPECT_EQ(fs::file_size(folder / "pawnforge-sauvegarde-101.json"), 0u);
}

TEST(Backup, FolderThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  ScratchDir scratch;
  // A regular file named Documents blocks folder creation, and the error passed back is the
  // operating system's message.
  testing::writeText(scratch / "Documents", "a file where the folder should be");
  auto path = writeBackup(scratch / "Documents", "x", 1);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error(), "Not a directory");
}

TEST(Backup, CommandUsesTheDocumentsFolderAndTheClock) {
  ScratchDir scratch;
  Shell shell(testing::scratchEnvironment(scratch.path(), scratch.path()));
  auto result = exportBackup(shell, "{}");
  ASSERT_TRUE(result.ok()) << result.error();
  // The scratch environment supplies the Documents folder under the scratch path and a clock that
  // gives the same second as the first test.
  EXPECT_EQ(result.value(), (scratch / "Documents/Pawnforge/Sauvegardes/pawnforge-sauvegarde-1765324800.json").string());

  // Replacing the environment's lookup makes the command fail with the kUnknownPath text
  // unchanged.
  shell.env.documentsDirectory = []() -> Result<fs::path, std::string> { return fail(std::string(kUnknownPath)); };
  auto refused = exportBackup(shell, "{}");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "unknown path");
}

class DocumentsDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME is saved so TearDown can put it back after the test's fixed value.
    if (const char* home = std::getenv("HOME")) savedHome = home;
    ::setenv("HOME", "/home/ana", 1);
    ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
  }
  ScratchDir scratch;
  std::optional<std::string> savedHome;
};

TEST_F(DocumentsDirectoryTest, ReadsTheUserDirsEntryWithHomeExpanded) {
  testing::writeText(scratch / "user-dirs.dirs",
                     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Documents personnels\"\n");
  // Only the documents entry is used, $HOME takes the value set in SetUp, and the space inside the
  // quotes is kept.
  EXPECT_EQ(documentsDirectory().value(), "/home/ana/Documents personnels");

  testing::writeText(scratch / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n");
  EXPECT_EQ(documentsDirectory().value(), "/data/docs");
}

TEST_F(DocumentsDirectoryTest, NoEntryMeansNoDocumentsFolder) {
  // No file yet: reading yields no lines, so no entry is found and kUnknownPath is returned.
  auto missingFile = documentsDirectory();
  ASSERT_FALSE(missingFile.ok());
  EXPECT_EQ(missingFile.error(), "unknown path");

  testing::writeText(scratch / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  EXPECT_FALSE(documentsDirectory().ok());
}

}  // namespace
}  // namespace pawnforge::desktop
