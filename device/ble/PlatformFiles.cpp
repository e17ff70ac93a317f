#include "device/ble/PlatformFiles.h"

#include <cstdlib>
#include <sys/stat.h>

juce::File userTempFolder()
{
    const char* configured = std::getenv("TMPDIR");
    if (configured != nullptr && juce::File::isAbsolutePath(juce::String::fromUTF8(configured)))
        return juce::File(juce::String::fromUTF8(configured));
    return juce::File("/tmp");
}

bool pathExists(const juce::File& path)
{
    struct stat info;
    return path.getFullPathName().isNotEmpty() && lstat(path.getFullPathName().toRawUTF8(), &info) == 0;
}
