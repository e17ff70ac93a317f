#pragma once

#include <cstdint>

// Framed SysEx messages: F0 01 slot checksum command sub-command <7-bit packed payload> F7.
// Free functions on caller buffers: no allocation, no locking, safe on the MIDI input thread.

// Packs n bytes into groups of one flags byte plus up to 7 data bytes; returns n + ceil(n/7).
int32_t pack7Bit(uint8_t* out, const uint8_t* in, int32_t n);

// Reverses pack7Bit; returns n - ceil(n/8). A packed byte is not masked, so a stray bit 7 survives.
int32_t unpack7Bit(const uint8_t* in, uint8_t* out, uint32_t n);

// Builds a whole frame into out and returns its length (0 when out is null).
// The caller keeps payloadLen within the buffer: 889 bytes fill a 1024-byte buffer.
int32_t buildSysExFrame(uint8_t slot, uint8_t command, uint8_t subCommand, const uint8_t* payload,
                        int32_t payloadLen, uint8_t* out);

// F0 at the start, F7 at the end, at least 7 bytes and a matching checksum. Slot, command and
// sub-command bytes are not looked at.
bool isValidSysExFrame(const uint8_t* frame, uint32_t len);

// Unpacks the payload of a valid frame of length len into out; returns the payload length.
int32_t unpackSysExPayload(const uint8_t* frame, int32_t len, uint8_t* out);

uint8_t getSysExSlot(const uint8_t* frame);
uint8_t getSysExCommand(const uint8_t* frame);
uint8_t getSysExSubCommand(const uint8_t* frame);

int32_t sysExHeaderSize();
int32_t sysExFrameBufferSize();

// XOR of the packed payload bytes, masked to 7 bits.
uint8_t sysExChecksum(const uint8_t* packed, int32_t len);
