#pragma once

#include <cstdint>

namespace kx
{
// Names one framed operation by the command and sub-command bytes of its frame.
template <int Command, int SubCommand>
struct SessionOperationCode
{
    static_assert(Command >= 0 && Command < 256 && SubCommand >= 0 && SubCommand < 256);

    uint8_t command = static_cast<uint8_t>(Command);
    uint8_t subCommand = static_cast<uint8_t>(SubCommand);
};
} // namespace kx
