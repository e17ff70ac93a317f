#include "preset/PresetJson.h"

#include "preset/MiscSection.h"
#include "preset/ModuleKeyTables.h"

#include <algorithm>

namespace kxpreset
{
namespace
{
const char* const irLoaderDetailKeys[] = {"wavBitDepth", "wavFileName", "wavSampleRate"};

bool isStrippedToneMatchingParam(const Json::Value& param)
{
    if (!param.isMember("id"))
        return false;
    const Json::Value& id = param["id"];
    return id.isInt() && id.asInt() >= 101 && id.asInt() <= 104;
}

// The first item whose id is the IR-loader key, or null; creates sigPath -> blocks -> items.
Json::Value* findIrLoaderItem(Json::Value& document)
{
    Json::Value& items = document["sigPath"]["blocks"]["items"];
    if (!items.isArray())
        return nullptr;
    for (auto& item : items)
        if (static_cast<const Json::Value&>(item)["id"].asString() == irLoaderModuleKey)
            return &item;
    return nullptr;
}
} // namespace

std::vector<IdValuePair> paramsToIdValuePairs(const Json::Value& params)
{
    std::vector<IdValuePair> pairs;
    if (!params.isArray() && !params.isObject())
        return pairs;
    for (const auto& param : params)
        pairs.emplace_back(param["id"].asInt(), param["value"]);
    return pairs;
}

Json::Value paramsFromIdValuePairs(const std::vector<IdValuePair>& pairs)
{
    Json::Value params(Json::arrayValue);
    for (const auto& [id, value] : pairs)
    {
        Json::Value param(Json::objectValue);
        param["id"] = id;
        param["value"] = value;
        params.append(std::move(param));
    }
    return params;
}

Json::Value sortBlockParams(const Json::Value& document)
{
    if (!document["sigPath"]["blocks"]["items"].isArray())
        return document;
    Json::Value sorted = document;
    for (auto& item : sorted["sigPath"]["blocks"]["items"])
    {
        Json::Value& params = item["params"];
        auto pairs = paramsToIdValuePairs(params);
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const IdValuePair& a, const IdValuePair& b) { return a.first < b.first; });
        params = paramsFromIdValuePairs(pairs);
    }
    return sorted;
}

Json::Value stripToneMatchingParams(Json::Value document)
{
    if (!document.isMember("sigPath") || !document["sigPath"].isMember("blocks") ||
        !document["sigPath"]["blocks"].isMember("items"))
        return document;
    for (auto& item : document["sigPath"]["blocks"]["items"])
    {
        if (!item.isMember("id") || !item.isMember("params") || item["id"] != toneMatchingModuleKey)
            continue;
        Json::Value kept(Json::nullValue);
        for (const auto& param : item["params"])
            if (!isStrippedToneMatchingParam(param))
                kept.append(param);
        item["params"] = std::move(kept);
    }
    return document;
}

void applyIrLoaderInfo(Json::Value& document, const Json::Value& details)
{
    Json::Value& items = document["sigPath"]["blocks"]["items"];
    if (!items.isArray() || !details.isObject())
        return;
    Json::Value* item = findIrLoaderItem(document);
    if (item == nullptr)
        return;
    if (std::none_of(std::begin(irLoaderDetailKeys), std::end(irLoaderDetailKeys),
                     [&](const char* key) { return details.isMember(key); }))
        return;
    (*item)["wavBitDepth"] = details["wavBitDepth"].asInt();
    (*item)["wavFileName"] = details["wavFileName"].asString();
    (*item)["wavSampleRate"] = double(details["wavSampleRate"].asFloat());
}

void storeIrLoaderInfo(Json::Value& document)
{
    const Json::Value* item = findIrLoaderItem(document);
    if (item == nullptr || !std::all_of(std::begin(irLoaderDetailKeys), std::end(irLoaderDetailKeys),
                                        [&](const char* key) { return item->isMember(key); }))
        return;
    Json::Value details(Json::objectValue);
    details["wavBitDepth"] = (*item)["wavBitDepth"].asInt();
    details["wavFileName"] = (*item)["wavFileName"].asString();
    details["wavSampleRate"] = double((*item)["wavSampleRate"].asFloat());

    std::string line = details.toStyledString();
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    Json::Value irloader(Json::objectValue);
    irloader["value"] = line;
    document["sigPath"][miscSectionKey()][irloaderSectionKey()] = std::move(irloader);
}
} // namespace kxpreset
