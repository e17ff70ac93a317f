#include "preset/PresetJson.h"
#include "preset/MiscSection.h"

#include "PresetTestBytes.h"

#include <gtest/gtest.h>

using namespace kxpreset;
using presettest::parseJson;

namespace
{
Json::Value documentWithItems(const std::string& itemsJson)
{
    return parseJson(R"({"sigPath":{"blocks":{"items":)" + itemsJson + "}}}");
}

const Json::Value& itemsOf(const Json::Value& root)
{
    return root["sigPath"]["blocks"]["items"];
}
} // namespace

TEST(PresetJson, ParamsAreSortedByIdAndRebuiltAsIdValuePairs)
{
    const Json::Value document = documentWithItems(R"([
        {"id":"trel.reverb","params":[{"id":5,"value":5},{"id":0,"value":0,"extra":1},{"id":100,"value":100},{"id":1}]},
        {"id":"trel.cab","params":[{"value":"no id"},{"id":-3,"value":-3}]},
        {"id":"trel.panMod"}])");
    const Json::Value sorted = sortBlockParams(document);
    EXPECT_EQ(itemsOf(sorted), parseJson(R"([
        {"id":"trel.reverb","params":[{"id":0,"value":0},{"id":1,"value":null},{"id":5,"value":5},{"id":100,"value":100}]},
        {"id":"trel.cab","params":[{"id":-3,"value":-3},{"id":0,"value":"no id"}]},
        {"id":"trel.panMod","params":[]}])"));
}

TEST(PresetJson, SortLeavesDocumentsWithoutAnItemArrayAsTheyAre)
{
    for (const char* json :
         {R"({})", R"({"sigPath":{"blocks":{}}})", R"({"sigPath":{"blocks":{"items":{"a":1}}}})"})
        EXPECT_EQ(sortBlockParams(parseJson(json)), parseJson(json)) << json;
}

TEST(PresetJson, ToneMatchingLosesParams101To104Only)
{
    const std::string params =
        R"([{"id":0},{"id":100},{"id":101},{"id":102.0},{"id":103},{"id":104},{"id":1},{"id":"101"},{"value":2}])";
    const Json::Value stripped = stripToneMatchingParams(documentWithItems(
        R"([{"id":"trel.toneMatching","params":)" + params + R"(},{"id":"trel.reverb","params":)" + params +
        R"(},{"id":"trel.toneMatching","params":[{"id":101},{"id":104}]}])"));
    EXPECT_EQ(itemsOf(stripped)[0]["params"],
              parseJson(R"([{"id":0},{"id":100},{"id":1},{"id":"101"},{"value":2}])"));
    EXPECT_EQ(itemsOf(stripped)[1]["params"], parseJson(params));
    EXPECT_TRUE(itemsOf(stripped)[2]["params"].isNull());
    EXPECT_TRUE(itemsOf(stripped)[2].isMember("params"));
}

TEST(PresetJson, IrLoaderDetailsGoOntoTheFirstIrLoaderItemOnly)
{
    Json::Value document = documentWithItems(
        R"([{"id":"trel.cab"},{"id":"trel.IRLoader","wavBitDepth":16},{"id":"trel.IRLoader"}])");
    applyIrLoaderInfo(document, parseJson(R"({"wavFileName":"room.wav"})"));
    EXPECT_EQ(itemsOf(document), parseJson(R"([{"id":"trel.cab"},
        {"id":"trel.IRLoader","wavBitDepth":0,"wavFileName":"room.wav","wavSampleRate":0.0},
        {"id":"trel.IRLoader"}])"));

    const Json::Value before = document;
    applyIrLoaderInfo(document, parseJson("{}"));
    applyIrLoaderInfo(document, parseJson("[1]"));
    EXPECT_EQ(document, before);

    Json::Value bare;
    applyIrLoaderInfo(bare, parseJson(R"({"wavFileName":"room.wav"})"));
    EXPECT_EQ(bare, parseJson(R"({"sigPath":{"blocks":{"items":null}}})"));
}

TEST(PresetJson, IrLoaderDetailsAreStoredAsOneLineOfSectionText)
{
    Json::Value document = documentWithItems(R"([
        {"id":"trel.IRLoader","wavBitDepth":24,"wavFileName":"hall.wav","wavSampleRate":44100},
        {"id":"trel.IRLoader","wavBitDepth":16,"wavFileName":"other.wav","wavSampleRate":48000}])");
    document["sigPath"]["misc"]["irloader"]["old"] = 1;
    storeIrLoaderInfo(document);
    const std::string line = document["sigPath"]["misc"]["irloader"]["value"].asString();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(parseJson(line),
              parseJson(R"({"wavBitDepth":24,"wavFileName":"hall.wav","wavSampleRate":44100.0})"));
    EXPECT_EQ(document["sigPath"]["misc"]["irloader"].getMemberNames(), std::vector<std::string>{"value"});
}

TEST(PresetJson, StoreNeedsAllThreeDetails)
{
    Json::Value document =
        documentWithItems(R"([{"id":"trel.IRLoader","wavBitDepth":24,"wavFileName":"a.wav"}])");
    const Json::Value before = document;
    storeIrLoaderInfo(document);
    EXPECT_EQ(document, before);
}

TEST(PresetJson, StoredDetailsSurviveTheMiscSectionWithSinglePrecisionRates)
{
    for (double rate : {44100.0, 44100.7})
    {
        Json::Value document =
            documentWithItems(R"([{"id":"trel.IRLoader","wavBitDepth":24,"wavFileName":"a.wav"}])");
        itemsOf(document);
        document["sigPath"]["blocks"]["items"][0]["wavSampleRate"] = rate;
        storeIrLoaderInfo(document);
        const std::string line = document["sigPath"]["misc"]["irloader"]["value"].asString();

        const auto section = jsonTextToMiscSection(document.toStyledString());
        const Json::Value back = parseJson(miscSectionToJsonText(section.data(), 0, int32_t(section.size())));
        const std::string backLine = back["sigPath"]["misc"]["irloader"]["value"].asString();
        EXPECT_EQ(backLine, line);
        EXPECT_EQ(parseJson(backLine)["wavSampleRate"].asDouble(), double(float(rate)));
    }
}
