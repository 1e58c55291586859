// A folder of its own for each test case, so no two cases (nor two runs of the suite on one
// machine) ever write the same file. `CaseFolder()` names it after the running case and the
// process id, under the test framework's temporary folder, and makes it on first use. When the
// case passes the folder is removed; when it fails it is kept and the failure output says where.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace parkour::test {

namespace case_folder_detail {

// A file name made of `name`, with the characters a file name must not hold replaced.
inline std::string FileName(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ' ' || c == ':') c = '_';
    }
    return name;
}

// One folder in use: a case's, or a suite's while it sets up.
class Folder {
public:
    const std::filesystem::path& Open(const std::string& name) {
        if (name != name_ || path_.empty()) {
            Close(true);
            name_ = name;
            path_ = std::filesystem::path(::testing::TempDir()) /
                    ("parkour-" + FileName(name) + "-" + std::to_string(::getpid()));
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);  // left by a failed run, same process id
            std::filesystem::create_directories(path_);
        }
        return path_;
    }
    // Removes the folder when its owner passed; otherwise keeps it and says where it is.
    void Close(bool passed) {
        if (path_.empty()) return;
        if (passed) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        } else {
            std::cout << "[   KEPT   ] the files of " << name_ << " are in " << path_.string()
                      << std::endl;
        }
        path_.clear();
        name_.clear();
    }

private:
    std::string name_;
    std::filesystem::path path_;
};

// Hands out the folders and closes them as the framework ends each case and suite.
class Janitor : public ::testing::EmptyTestEventListener {
public:
    static Janitor& Get() {
        // The framework's listener list owns it once appended.
        static Janitor* janitor = [] {
            auto* made = new Janitor;
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *janitor;
    }

    // The running case's folder; outside a case (a suite's set-up), the suite's.
    std::filesystem::path Current() {
        std::lock_guard lock(mutex_);
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        if (const ::testing::TestInfo* info = unit.current_test_info()) {
            return case_.Open(std::string(info->test_suite_name()) + "." + info->name());
        }
        const ::testing::TestSuite* suite = unit.current_test_suite();
        return suite_.Open(suite ? suite->name() : "outside-the-cases");
    }

    // Ends the running case's folder as the framework would at the case's end.
    void EndCase(bool passed) {
        std::lock_guard lock(mutex_);
        case_.Close(passed);
    }

    void OnTestEnd(const ::testing::TestInfo& info) override { EndCase(!info.result()->Failed()); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        std::lock_guard lock(mutex_);
        suite_.Close(!suite.Failed() && !suite.ad_hoc_test_result().Failed());
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        std::lock_guard lock(mutex_);
        case_.Close(unit.Passed());
        suite_.Close(unit.Passed());
    }

private:
    std::mutex mutex_;
    Folder case_, suite_;
};

}  // namespace case_folder_detail

// The running case's own folder (see the file comment).
inline std::filesystem::path CaseFolder() {
    return case_folder_detail::Janitor::Get().Current();
}

// The path of `name` in the running case's folder.
inline std::string CasePath(const std::string& name) {
    return (CaseFolder() / name).string();
}

// Writes `text` to `name` in the running case's folder and returns its path.
inline std::string CaseFile(const std::string& name, const std::string& text) {
    const std::string path = CasePath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace parkour::test
