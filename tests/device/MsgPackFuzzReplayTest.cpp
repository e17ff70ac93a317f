#include "fuzz/MsgPackFuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<fs::path> keptInputs(const std::string& target)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(KX_TEST_DATA_DIR) / "fuzz" / "corpus" / target))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

std::vector<uint8_t> contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Check>
void replay(const std::string& target, Check check)
{
    const auto files = keptInputs(target);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
    {
        const auto input = contents(file);
        EXPECT_TRUE(check(input.data(), input.size())) << file.filename();
    }
}
} // namespace

// The seed and regression inputs of the fuzz targets, replayed in every ordinary test run.
TEST(MsgPackFuzzReplay, EveryKeptInputReadsWithinItsBounds)
{
    replay("fuzz_msgpack_unpack_next", kxfuzz::unpackEveryItem);
}

TEST(MsgPackFuzzReplay, EveryKeptInputUnpacksSafelyAndRoundTripsWhereItUnpacks)
{
    ::testing::internal::CaptureStdout();
    replay("fuzz_msgpack_payloads", kxfuzz::unpackEveryPayload);
    ::testing::internal::GetCapturedStdout();
}
