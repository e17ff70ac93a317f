#include "fuzz/DiscoveryAnswerFuzzHarness.h"
#include "support/FuzzReplay.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

// The seed and regression inputs of the discovery-answer fuzz target, replayed in every ordinary run.
TEST(DiscoveryAnswerFuzzReplay, EveryKeptInputIsRecordedExactlyWhenItCarriesAWholeKey)
{
    kxtest::replayKeptFuzzInputs("fuzz_discovery_answer", kxfuzz::checkDiscoveryAnswer);
    kxtest::setRegistry({});
}
