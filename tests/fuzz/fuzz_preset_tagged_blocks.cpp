#include "PresetFuzzHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!kxfuzz::checkTaggedBlocks(data, size))
        std::abort();
    return 0;
}
