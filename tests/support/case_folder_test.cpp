/*
 * Checks the per-case folders: their naming, reuse within a case, and removal or keeping at the
 * end. One case ends its own folder by calling the janitor directly, so both outcomes can be seen
 * while it is still running.
 */
#include "case_folder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace parkour::test {
namespace {

namespace fs = std::filesystem;

TEST(CaseFolder, IsMadeOnFirstUseAndNamedAfterTheCaseAndTheProcess) {
    const fs::path folder = CaseFolder();
    EXPECT_TRUE(fs::is_directory(folder));
    // TempDir() ends in a separator, so its parent_path() only strips that: "/tmp/" gives "/tmp".
    EXPECT_EQ(folder.parent_path(), fs::path(::testing::TempDir()).parent_path());
    const std::string name = folder.filename().string();
    EXPECT_NE(name.find("CaseFolder.IsMadeOnFirstUseAndNamedAfterTheCaseAndTheProcess"),
              std::string::npos);
    EXPECT_NE(name.find(std::to_string(::getpid())), std::string::npos);
    EXPECT_EQ(CaseFolder(), folder) << "one folder for the whole case";
}

TEST(CaseFolder, FilesWrittenThereReadBack) {
    const std::string path = CaseFile("notes.txt", "left by this case");
    EXPECT_EQ(fs::path(path).parent_path(), CaseFolder());
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "left by this case");
}

TEST(CaseFolder, IsRemovedWhenTheCasePassesAndKeptWhenItFails) {
    auto& janitor = case_folder_detail::Janitor::Get();
    const fs::path passed = CaseFolder();
    CaseFile("a.txt", "a");
    janitor.EndCase(true);
    EXPECT_FALSE(fs::exists(passed));

    const fs::path failed = CaseFolder();
    CaseFile("b.txt", "b");
    // Prints the KEPT line even though this case passes.
    janitor.EndCase(false);
    EXPECT_TRUE(fs::exists(failed / "b.txt"));

    // The name is unchanged, so this opens the same path again, and the kept b.txt is cleared on
    // the way.
    EXPECT_FALSE(fs::exists(CaseFolder() / "b.txt")) << "a new use starts empty";
}

class CaseFolderParam : public ::testing::TestWithParam<int> {};

TEST_P(CaseFolderParam, EachParameterHasAFolderOfItsOwn) {
    const std::string name = CaseFolder().filename().string();
    // A parameterized name holds slashes, which would nest folders; they become underscores, as in
    // "OfItsOwn_0-" for the value 1.
    EXPECT_EQ(name.find('/'), std::string::npos);
    // The framework numbers the parameters from 0: ".../0" and ".../1".
    EXPECT_NE(name.find("OfItsOwn_" + std::to_string(GetParam() - 1) + "-"), std::string::npos)
        << name;
}

INSTANTIATE_TEST_SUITE_P(Twice, CaseFolderParam, ::testing::Values(1, 2));

}  // namespace
}  // namespace parkour::test
