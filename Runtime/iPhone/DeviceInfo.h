#pragma once

#include "External/Foundation/PropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What the engine asks of the device: its model and generation, screen density,
// identifiers, preferred language, network reachability, installed fonts and
// digests. Answers are worked out once and kept, except where noted.

// The machine name ("x86_64" here; "iPhone8,1" on a phone).
const std::string& GetDeviceModel();
// The generation number of a model name; 0 for a model no table knows.
int32_t DeviceGenerationForModel(const std::string& model);
int32_t GetDeviceGeneration();
// Dots per inch of a generation's screen; 0 when unknown.
float ScreenDPIForGeneration(int32_t generation);
bool IsStylusCapableDevice();
// Whether the model is a phone ("iPhone..."); never on this machine.
bool IsPhoneDevice();

// The current device's system name and version ("iOS", "9.3"), kept for the
// life of the process; and both as one text, "<name> <version>".
const char* GetSystemName();
const char* GetSystemVersion();
std::string GetOperatingSystemString();
// The processor architecture the process runs on ("x86_64", "arm64"), "UNKNOWN"
// when the system does not say; the clock rate is not known (0).
std::string GetProcessorTypeString();
int32_t GetProcessorFrequency();

// The main bundle's "UILaunchStoryboardName", read once and kept; null when the
// info dictionary has no such entry.
const char* GetLaunchStoryboardName();

// A UUID made once and kept in the standard user defaults, so that it stays the
// same across runs. The device identifier is the same text: no hardware address
// goes into it.
std::string GetVendorIdentifier();
std::string GetDeviceUniqueIdentifier();
// The advertising-identifier kit's shared manager, from its framework below the
// device root; null on a device without the framework.
class ASIdentifierManager;
ASIdentifierManager* GetAdvertisingIdentifierManager();
// The manager's identifier, read at each call; without a manager the last one
// read (empty when none ever was). Tracking is off without a manager.
std::string GetAdvertisingIdentifier();
bool IsAdvertisingTrackingEnabled();
// What the analytics report of the advertising identifier: always true; an
// absent identifier is the empty text.
struct AdvertisingIdentifierRecord
{
    std::string identifier;
    bool trackingEnabled = false;
};
bool FillAdvertisingIdentifier(AdvertisingIdentifierRecord& record);

// The first of the standard user defaults' "AppleLanguages" as a language tag
// ("pt-BR"); empty when the list is empty.
std::string GetPreferredLanguage();
// The managed SystemLanguage number of a language tag: an exact row, else the
// first row with the same two first letters, else 42 (unknown).
int32_t SystemLanguageFromCode(const std::string& code);
int32_t GetSystemLanguage();

// 0 not reachable, 2 reachable through a local network (an interface other than
// loopback is up and has an address). There is no carrier network here (1).
int32_t GetInternetReachability();

struct SystemFontInfo
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string path;
    bool bold = false;
    bool italic = false;
};
// The installed font of the family with the traits; all empty when none matches.
SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic);
// The fallback font names of the dynamic fonts, null-terminated.
const char* const* GetDefaultFontNames();

// The bundle's embedded provisioning profile ("embedded.mobileprovision"): the
// property list between "<plist" and "</plist>" in its text, read byte for byte
// (the platform reads it as ISO Latin 1). Nothing without the file, without the
// markers, or when the list does not parse.
std::optional<PropertyDictionary> ReadProvisioningProfile();

// Digests of the bytes: MD5 into 16 bytes, SHA-1 as 40 lowercase hex digits.
bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16]);
std::string Sha1HexDigest(const void* bytes, size_t length);

// Forgets the kept answers (tests).
void ResetDeviceInfoCaches();
