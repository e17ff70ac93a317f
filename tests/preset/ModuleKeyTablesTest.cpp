#include "preset/ModuleKeyTables.h"

#include <gtest/gtest.h>

using namespace kxpreset;

TEST(ModuleKeyTables, RepeatedKeysKeepTheirFirstIdsWhileEveryIdKeepsItsKey)
{
    EXPECT_EQ(getModuleIdByKeyTable().size(), 48u);
    EXPECT_EQ(getModuleKeyByIdTable().size(), 50u);
    EXPECT_EQ(getModuleIdByKeyTable().at("trel.eq1"), 4);
    EXPECT_EQ(getModuleIdByKeyTable().at("trel.eq2"), 5);
    EXPECT_EQ(getModuleKeyByIdTable().at(17), "trel.eq1");
    EXPECT_EQ(getModuleKeyByIdTable().at(18), "trel.eq2");
}

TEST(ModuleKeyTables, EveryIdFrom0To50But31IsKnownAndMapsBackToItsKey)
{
    const auto& keyById = getModuleKeyByIdTable();
    for (int32_t id = -1; id <= 256; ++id)
    {
        const bool known = id >= 0 && id <= 50 && id != 31;
        ASSERT_EQ(keyById.count(id), known ? 1u : 0u) << id;
        if (known && id != 17 && id != 18)
        {
            EXPECT_EQ(getModuleIdByKeyTable().at(keyById.at(id)), id);
        }
    }
}

TEST(ModuleKeyTables, KeysMatchExactlyByteForByte)
{
    const auto& idByKey = getModuleIdByKeyTable();
    EXPECT_EQ(idByKey.at("trel.IRLoader"), irLoaderModuleId);
    EXPECT_EQ(idByKey.at("trel.CabAMCombine"), 23);
    EXPECT_EQ(idByKey.at("trel.toneMatching"), toneMatchingModuleId);
    for (const char* unknown :
         {"trel.irloader", "trel.cabamcombine", "trel.EQ1", " trel.eq1", "trel.eq1 ", "", "eq1"})
        EXPECT_EQ(idByKey.count(unknown), 0u) << '"' << unknown << '"';
}

TEST(ModuleKeyTables, AmpGroupsNameThePreampAndPowerAmpModules)
{
    const auto& keyById = getModuleKeyByIdTable();
    for (int32_t id : preampModuleIds)
        EXPECT_NE(keyById.at(id).find("preamp"), std::string::npos) << id;
    for (int32_t id : powerAmpModuleIds)
        EXPECT_NE(keyById.at(id).find("poweramp"), std::string::npos) << id;
}
