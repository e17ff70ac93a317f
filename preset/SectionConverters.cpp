#include "preset/MiscSection.h"

#include "common/LittleEndian.h"
#include "preset/SectionReader.h"

#include <json/json.h>

namespace kxpreset
{
namespace
{
class PresetSectionConverter
{
public:
    virtual ~PresetSectionConverter() = default;
    // An empty result means the section has nothing to write.
    virtual std::vector<uint8_t> toBinary(const Json::Value& root) = 0;
    virtual bool fromBinary(SectionReader& reader, Json::Value& root) = 0;
};

namespace Uniform
{
class SignatureSectionConverter : public PresetSectionConverter
{
public:
    explicit SignatureSectionConverter(uint32_t sig) : signature(sig) {}

    uint32_t signature;
};

// Container of signed child sections: entryCount, then (signature, length, payload) per entry,
// padded to a multiple of 4 bytes.
class SignatureSectionConverterNode : public SignatureSectionConverter
{
public:
    using SignatureSectionConverter::SignatureSectionConverter;

    std::vector<uint8_t> toBinary(const Json::Value& root) override
    {
        std::vector<uint8_t> out(4);
        uint32_t count = 0;
        for (auto* child : children)
        {
            const auto payload = child->toBinary(root);
            if (payload.empty())
                continue;
            ++count;
            kx::appendLittleEndian32(out, child->signature);
            kx::appendLittleEndian32(out, static_cast<uint32_t>(payload.size()));
            out.insert(out.end(), payload.begin(), payload.end());
        }
        if (count == 0)
            return {};
        kx::putLittleEndian32(out.data(), count);
        out.resize((out.size() + 3) & ~size_t(3), 0);
        return out;
    }

    bool fromBinary(SectionReader& reader, Json::Value& root) override
    {
        uint32_t entryCount;
        if (!reader.readU32(entryCount))
            return false;
        for (uint32_t i = 0; i < entryCount; ++i)
        {
            uint32_t sig, length;
            if (!reader.readU32(sig) || !reader.readU32(length) || reader.remaining() < length)
                return false;
            const uint64_t entryEnd = uint64_t(reader.pos) + length;
            if (auto* child = findChild(sig))
            {
                if (!child->fromBinary(reader, root))
                    return false;
                // A child that reads past its own entry has met a malformed length.
                if (reader.pos > entryEnd)
                    return false;
            }
            // The next entry starts where the length says, not where the child stopped.
            reader.pos = static_cast<uint32_t>(entryEnd);
        }
        return true;
    }

    std::vector<SignatureSectionConverter*> children; // not owned

private:
    SignatureSectionConverter* findChild(uint32_t sig) const
    {
        for (auto* child : children)
            if (child->signature == sig)
                return child;
        return nullptr;
    }
};

// The IR-loader section: one text, the document's sigPath -> misc -> irloader -> value.
class PresetMiscSectionIrLoderConverter : public SignatureSectionConverter
{
public:
    using SignatureSectionConverter::SignatureSectionConverter;

    std::vector<uint8_t> toBinary(const Json::Value& root) override
    {
        // const lookups create nothing: a missing member reads as null
        const Json::Value& misc = root["sigPath"][miscSectionKey()];
        if (!misc.isObject() || !misc.isMember(irloaderSectionKey()))
            return {};
        const Json::Value& irloader = misc[irloaderSectionKey()];
        if (!irloader.isObject() || !irloader.isMember("value") || !irloader["value"].isString())
            return {};
        const std::string text = irloader["value"].asString();
        std::vector<uint8_t> out;
        out.reserve(4 + text.size());
        kx::appendLittleEndian32(out, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }

    bool fromBinary(SectionReader& reader, Json::Value& root) override
    {
        uint32_t textLength;
        if (!reader.readU32(textLength))
            return false;
        if (textLength == 0)
            return true;
        std::string text;
        if (!reader.readText(textLength, text))
            return false;
        Json::Value irloader(Json::objectValue);
        irloader["value"] = text;
        root["sigPath"][miscSectionKey()][irloaderSectionKey()] = irloader;
        return true;
    }
};

// Holds its only child by value and points at it, so it is neither copied nor moved.
class PresetMiscSectionConverter : public SignatureSectionConverterNode
{
public:
    PresetMiscSectionConverter()
        : SignatureSectionConverterNode(miscSectionSignature), irLoader(irLoaderSectionSignature)
    {
        children.push_back(&irLoader);
    }
    PresetMiscSectionConverter(const PresetMiscSectionConverter&) = delete;
    PresetMiscSectionConverter& operator=(const PresetMiscSectionConverter&) = delete;

    PresetMiscSectionIrLoderConverter irLoader;
};
} // namespace Uniform
} // namespace

std::string miscSectionKey()
{
    return "misc";
}

std::string irloaderSectionKey()
{
    return "irloader";
}

std::string miscSectionToJsonText(const uint8_t* data, int32_t offset, int32_t length)
{
    if (data == nullptr || offset < 0 || length < 0)
        return {};
    try
    {
        const std::vector<uint8_t> bytes(data + offset, data + offset + length);
        Json::Value root;
        SectionReader reader{0, &bytes};
        Uniform::PresetMiscSectionConverter converter;
        if (!converter.fromBinary(reader, root))
            return {};
        return root.toStyledString();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::vector<uint8_t> jsonTextToMiscSection(const std::string& jsonText)
{
    try
    {
        Json::Value root;
        Json::Reader reader;
        if (!reader.parse(jsonText, root))
            return {};
        Uniform::PresetMiscSectionConverter converter;
        return converter.toBinary(root);
    }
    catch (const std::exception&)
    {
        return {};
    }
}
} // namespace kxpreset
