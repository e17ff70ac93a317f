#pragma once

#include <cstddef>
#include <cstdint>

// The vendor's Bluetooth production library, as far as this program relies on it. The library exists
// only for Windows; elsewhere the product makes no object of it (see VendorSeams.h).

// Filled by CProduction::SetFirmwareFile. Only the version text is read: NUL-terminated UTF-16 at
// byte 448; the rest of the layout is the vendor's.
struct DS_FIRMWARE_INFO
{
    static constexpr std::size_t size = 580;
    static constexpr std::size_t versionOffset = 448;

    alignas(char16_t) unsigned char bytes[size];
};

// Event callback handed to CProduction::Initialize. The value is pointer-sized because event 6 passes
// the address of its error text; the other events carry an int in it.
using ProductionEventCallback = int (*)(int event, unsigned long, std::uintptr_t value, long);

// Events the library reports through the callback.
enum ProductionEvent
{
    productionEventStatus = 1,   // module status; 1 = ready for a download
    productionEventError = 6,    // value: address of a NUL-terminated UTF-16 error text; ends the download
    productionEventProgress = 7, // download progress, 0..100
    productionEventComplete = 9, // the download ended with this result (0 = success)
};

class CProduction
{
public:
    CProduction() = default;
    virtual ~CProduction() = default;

    CProduction(const CProduction&) = delete;
    CProduction& operator=(const CProduction&) = delete;

    virtual int Initialize(int mode, ProductionEventCallback callback) = 0;
    virtual int SetConfiguration(const char16_t* key, const char16_t* value, int flags) = 0;
    virtual int RefreshDevice(unsigned int devices, int flags) = 0;
    // Negative on failure; otherwise the version text in info is filled.
    virtual int SetFirmwareFile(const char16_t* path, DS_FIRMWARE_INFO* info) = 0;
    virtual int Download() = 0;
};
