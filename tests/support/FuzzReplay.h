#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Replays the seed and regression inputs kept for one fuzz target through its check.
namespace kxtest
{
inline std::vector<std::filesystem::path> keptFuzzInputs(const std::string& target)
{
    std::vector<std::filesystem::path> files;
    const auto folder = std::filesystem::path(KX_TEST_DATA_DIR) / "fuzz" / "corpus" / target;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Check>
void replayKeptFuzzInputs(const std::string& target, Check check)
{
    const auto files = keptFuzzInputs(target);
    ASSERT_FALSE(files.empty()) << target;
    for (const auto& file : files)
    {
        const auto input = fileBytes(file);
        EXPECT_TRUE(check(input.data(), input.size())) << target << '/' << file.filename().string();
    }
}
} // namespace kxtest
