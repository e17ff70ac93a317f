#include "fuzz/BootloaderFuzzHarness.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

// The seed and regression inputs of the bootloader-answer fuzz target, replayed in every ordinary test run.
TEST(BootloaderFuzzReplay, EveryKeptAnswerStreamIsReadSafely)
{
    kxtest::replayKeptFuzzInputs("fuzz_bootloader_answers", kxfuzz::readBootloaderAnswers);
}
