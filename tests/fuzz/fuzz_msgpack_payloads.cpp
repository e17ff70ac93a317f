#include "MsgPackFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refused bodies print a diagnostic line each; at fuzzing speed that would drown the log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!kxfuzz::unpackEveryPayload(data, size))
        std::abort();
    return 0;
}
