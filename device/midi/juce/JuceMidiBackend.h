#pragma once

#include "device/midi/MidiPorts.h"

namespace kx::midi
{
// The product's backend on juce::MidiInput / juce::MidiOutput. Callers run list and open on the
// message thread where the device link requires it; this backend does not switch threads itself.
std::shared_ptr<MidiBackend> makeJuceMidiBackend();
} // namespace kx::midi
