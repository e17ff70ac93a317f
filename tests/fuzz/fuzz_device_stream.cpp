#include "DeviceStreamFuzzHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!kxfuzz::checkDeviceStream(data, size))
        std::abort();
    return 0;
}
