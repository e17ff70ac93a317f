#include "fuzz/DeviceStreamFuzzHarness.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

// The seed and regression inputs of the device-stream fuzz target, replayed in every ordinary run.
TEST(DeviceStreamFuzzReplay, SlotsHoldOnlyTheirFramesAndAWholeFrameAfterAnyStreamArrives)
{
    kxtest::replayKeptFuzzInputs("fuzz_device_stream", kxfuzz::checkDeviceStream);
}
