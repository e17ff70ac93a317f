#pragma once

#include "device/catalogue/CatalogueSession.h"

#include <cstdint>
#include <string>

// Settings of the amplifier's DSP modules. Names are cut to 31 characters (their 32-byte field).

// 01/04: sets one parameter of a module. No answer comes: true as soon as the frame is sent, 1 when
// the device did not send it.
class SetDspParamSession : public CatalogueSession
{
public:
    SetDspParamSession(std::string name, uint32_t index, float value)
        : name(std::move(name)), index(index), value(value)
    {
    }

    const std::string name;
    const uint32_t index;
    const float value;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 02/04: reads one parameter of a module.
class GetDspParamSession : public CatalogueSession
{
public:
    GetDspParamSession(std::string name, uint32_t index) : name(std::move(name)), index(index) {}

    const std::string name;
    const uint32_t index;
    float value = 0.0f;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 01/06: puts the second module in place of the first.
class ReplaceDspModuleSession : public CatalogueSession
{
public:
    ReplaceDspModuleSession(std::string firstName, std::string secondName)
        : firstName(std::move(firstName)), secondName(std::move(secondName))
    {
    }

    const std::string firstName;
    const std::string secondName;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 01/15: switches a module on or off.
class SetDspOnOffSession : public CatalogueSession
{
public:
    SetDspOnOffSession(std::string name, bool on) : name(std::move(name)), on(on) {}

    const std::string name;
    const bool on;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};

// 02/15: reads whether a module is on.
class GetDspOnOffSession : public CatalogueSession
{
public:
    explicit GetDspOnOffSession(std::string name) : name(std::move(name)) {}

    const std::string name;
    bool on = false;

protected:
    bool execute(KXDevice* device, int32_t slot) override;
};
