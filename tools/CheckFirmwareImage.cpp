// Checks a main-controller firmware image before the build embeds it: the firmware record at byte 0x400
// must carry the tag, the hardware kind, the region sizes and the sums that the image generator writes.
// With a third argument the image is copied there once it has passed, so the build never embeds an
// image that failed.
//
// usage: CheckFirmwareImage <image file> <deviceKind> [<copy to>]

#include "device/bootloader/FirmwareImageCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long deviceKind = argc >= 3 ? std::strtoul(argv[2], &end, 10) : 0;
    if ((argc != 3 && argc != 4) || end == argv[2] || *end != '\0')
    {
        std::fprintf(stderr, "usage: %s <image file> <deviceKind> [<copy to>]\n", argv[0]);
        return 2;
    }

    const std::string path = argv[1];
    std::vector<uint8_t> image;
    if (!readFile(path, image))
    {
        std::fprintf(stderr, "error: cannot read the firmware image %s\n", path.c_str());
        return 1;
    }
    const std::string problem =
        firmwareImageProblem(image.data(), image.size(), static_cast<uint32_t>(deviceKind));
    if (!problem.empty())
    {
        std::fprintf(stderr,
                     "error: %s is not a valid main-controller firmware image for hardware kind %lu: %s\n",
                     path.c_str(), deviceKind, problem.c_str());
        return 1;
    }
    if (argc == 4 && !writeFile(argv[3], image))
    {
        std::fprintf(stderr, "error: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
