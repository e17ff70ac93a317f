#include "device/payload/MessageValues.h"

#include <algorithm>
#include <cstring>

namespace kxmsgpack
{
void setStringField(uint32_t& length, char (&text)[textCapacity], const char* source, size_t count)
{
    if (source == nullptr || count == 0 || source[0] == '\0')
        return;
    const size_t copied = std::min<size_t>(count, textCapacity - 1);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, source, copied);
    length = static_cast<uint32_t>(copied + 1);
}
} // namespace kxmsgpack
