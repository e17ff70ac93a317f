#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace kxpreset
{
using ModuleIdByKey = std::map<std::string, int32_t>;
using ModuleKeyById = std::map<int32_t, std::string>;

// Module key of a preset document <-> one-byte module id of the binary forms. Read-only after
// start-up, so any thread may read them.
const ModuleIdByKey& getModuleIdByKeyTable();
const ModuleKeyById& getModuleKeyByIdTable();

constexpr int32_t irLoaderModuleId = 24;
constexpr int32_t toneMatchingModuleId = 39;
inline const char* const irLoaderModuleKey = "trel.IRLoader";
inline const char* const toneMatchingModuleKey = "trel.toneMatching";

inline constexpr std::array<int32_t, 6> preampModuleIds = {0, 1, 2, 3, 45, 46};
inline constexpr std::array<int32_t, 6> powerAmpModuleIds = {8, 9, 10, 11, 47, 48};
} // namespace kxpreset
