#include "preset/ModuleKeyTables.h"

#include <utility>
#include <vector>

namespace kxpreset
{
namespace
{
// Insertion order matters: "trel.eq1" and "trel.eq2" come twice, and the key table keeps the first
// ids (4 and 5) while the id table keeps all four.
const std::vector<std::pair<int32_t, const char*>>& moduleKeyList()
{
    static const std::vector<std::pair<int32_t, const char*>> list = {
        {0, "trel.preamp"},
        {1, "trel.crunchpreamp"},
        {2, "trel.glassypreamp"},
        {3, "trel.metalpreamp"},
        {4, "trel.eq1"},
        {5, "trel.eq2"},
        {6, "trel.peaveyeq1"},
        {7, "trel.peaveyeq2"},
        {8, "trel.poweramp"},
        {9, "trel.crunchpoweramp"},
        {10, "trel.glassypoweramp"},
        {11, "trel.metalpoweramp"},
        {12, "trel.tonestack"},
        {13, "trel.transformer"},
        {14, "trel.cab"},
        {15, "trel.bdeq1"},
        {16, "trel.bdeq2"},
        {17, "trel.eq1"},
        {18, "trel.eq2"},
        {19, "trel.predistortion"},
        {20, "trel.postdistortion"},
        {21, "trel.filter1"},
        {22, "trel.power"},
        {23, "trel.CabAMCombine"},
        {24, "trel.IRLoader"},
        {25, "trel.noisegate"},
        {26, "trel.filter2"},
        {27, "trel.toneStage"},
        {28, "trel.standardDelay"},
        {29, "trel.slapbackDelay"},
        {30, "trel.tapeDelay"},
        {32, "trel.reverseDelay"},
        {33, "trel.pingpongDelay"},
        {34, "trel.chorusMod"},
        {35, "trel.vibratoMod"},
        {36, "trel.flangerMod"},
        {37, "trel.phaserMod"},
        {38, "trel.rotaryMod"},
        {39, "trel.toneMatching"},
        {40, "trel.tremoloMod"},
        {41, "trel.panMod"},
        {42, "trel.ringMod"},
        {43, "trel.autoswellMod"},
        {44, "trel.reverb"},
        {45, "trel.bluespreamp"},
        {46, "trel.basspreamp"},
        {47, "trel.bluespoweramp"},
        {48, "trel.basspoweramp"},
        {49, "trel.cab2"},
        {50, "trel.cab2celestion"},
    };
    return list;
}
} // namespace

const ModuleIdByKey& getModuleIdByKeyTable()
{
    static const ModuleIdByKey moduleIdByKey = []
    {
        ModuleIdByKey table;
        for (const auto& [id, key] : moduleKeyList())
            table.emplace(key, id);
        return table;
    }();
    return moduleIdByKey;
}

const ModuleKeyById& getModuleKeyByIdTable()
{
    static const ModuleKeyById moduleKeyById = []
    {
        ModuleKeyById table;
        for (const auto& [id, key] : moduleKeyList())
            table.emplace(id, key);
        return table;
    }();
    return moduleKeyById;
}
} // namespace kxpreset
