#include "fuzz/MsgPackFuzzHarness.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

// The seed and regression inputs of the fuzz targets, replayed in every ordinary test run.
TEST(MsgPackFuzzReplay, EveryKeptInputReadsWithinItsBounds)
{
    kxtest::replayKeptFuzzInputs("fuzz_msgpack_unpack_next", kxfuzz::unpackEveryItem);
}

TEST(MsgPackFuzzReplay, EveryKeptInputUnpacksSafelyAndRoundTripsWhereItUnpacks)
{
    ::testing::internal::CaptureStdout();
    kxtest::replayKeptFuzzInputs("fuzz_msgpack_payloads", kxfuzz::unpackEveryPayload);
    ::testing::internal::GetCapturedStdout();
}
