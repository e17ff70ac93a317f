#include "fuzz/PresetFuzzHarness.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

// The seed and regression inputs of the preset fuzz targets, replayed in every ordinary test run.
TEST(PresetFuzzReplay, KeptMiscSectionsConvertBackAndForthWithoutChange)
{
    kxtest::replayKeptFuzzInputs("fuzz_preset_misc_section", kxfuzz::checkMiscSection);
}

TEST(PresetFuzzReplay, KeptTaggedListsWriteBackWhatTheyRead)
{
    kxtest::replayKeptFuzzInputs("fuzz_preset_tagged_blocks", kxfuzz::checkTaggedBlocks);
}

TEST(PresetFuzzReplay, KeptCompactBlocksWriteBackWhatTheyRead)
{
    kxtest::replayKeptFuzzInputs("fuzz_preset_compact_blocks", kxfuzz::checkCompactBlocks);
}

TEST(PresetFuzzReplay, KeptLzwInputsDecodeSafelyAndRoundTripAsText)
{
    kxtest::replayKeptFuzzInputs("fuzz_lzw_decompress", kxfuzz::checkLzw);
}
