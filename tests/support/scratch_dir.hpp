// A fresh working directory for a test that reads and writes files by their
// fixed names; the previous working directory is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zept::test {

class Scratch_Dir {
public:
    explicit Scratch_Dir(const std::filesystem::path& root) : old_(std::filesystem::current_path()) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = root / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~Scratch_Dir() { std::filesystem::current_path(old_); }
    Scratch_Dir(const Scratch_Dir&) = delete;
    Scratch_Dir& operator=(const Scratch_Dir&) = delete;

    // Writes a file of records, each ended by CR LF.
    static void write(const std::string& name, const std::vector<std::string>& records) {
        std::ofstream out(name, std::ios::binary);
        for (const auto& r : records) out << r << "\r\n";
    }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

}  // namespace zept::test
