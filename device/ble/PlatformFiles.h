#pragma once

#include <juce_core/juce_core.h>

// File-system look-ups of the Bluetooth download, kept apart from its logic.

// The user's temporary folder as the platform gives it: TMPDIR when it holds an absolute path,
// otherwise /tmp.
juce::File userTempFolder();

// True when something exists at the path; a symbolic link counts itself, dangling or not.
bool pathExists(const juce::File& path);
