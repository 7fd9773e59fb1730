#include "Runtime/iPhone/DeviceInfo.h"

#include "External/AdSupport/ASIdentifierManager.h"
#include "External/UIKit/UIDevice.h"

#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSUserDefaults.h"
#include "External/Foundation/PropertyText.h"
#include "External/Platform/PlatformFolders.h"
#include "External/Platform/PlatformFont.h"
#include "External/Platform/Uuid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>
#include <optional>
#include <sys/utsname.h>

namespace
{
constexpr const char* kVendorIdentifierKey = "RovedVendorIdentifier";

struct DeviceInfoCache
{
    std::optional<std::string> model;
    int32_t generation = 0;
    int32_t systemLanguage = -1;
    // The launch storyboard's name once looked up (null inside: no such entry).
    bool launchStoryboardLooked = false;
    std::optional<std::string> launchStoryboardName;
};

DeviceInfoCache& DeviceCache()
{
    static DeviceInfoCache cache;
    return cache;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The number after a model's prefix ("iPad5,3" after "iPad5," is 3).
int NumberAfter(const std::string& model, const char* prefix)
{
    return std::atoi(model.c_str() + std::strlen(prefix));
}

struct LanguageRow
{
    const char* code;
    int32_t language;
};

// Searched in this order: "zh" comes before "zh-Hans", so "zh-Hans-CN" is 6.
constexpr LanguageRow kLanguages[] = {
    {"af", 0},       {"ar", 1},     {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"zh-Hans", 40},
    {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11},
    {"fo", 12},      {"fi", 13},    {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18},
    {"is", 19},      {"id", 20},    {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25},
    {"no", 26},      {"nb", 26},    {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
    {"sl", 33},      {"es", 34},    {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
constexpr int32_t kUnknownLanguage = 42;

std::string HexDigits(const unsigned char* bytes, unsigned length)
{
    std::string text;
    char pair[3];
    for (unsigned i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

bool Digest(const EVP_MD* type, const void* bytes, size_t length, unsigned char* out, unsigned* outLength)
{
    return EVP_Digest(bytes, length, out, outLength, type, nullptr) == 1;
}

} // namespace

const std::string& GetDeviceModel()
{
    DeviceInfoCache& cache = DeviceCache();
    if (!cache.model)
    {
        utsname name{};
        cache.model = uname(&name) == 0 ? std::string(name.machine) : std::string();
    }
    return *cache.model;
}

int32_t DeviceGenerationForModel(const std::string& m)
{
    if (m == "iPhone2,1")
        return 3;
    if (StartsWith(m, "iPhone3,"))
        return 8;
    if (StartsWith(m, "iPhone4,"))
        return 11;
    if (StartsWith(m, "iPhone5,"))
        return NumberAfter(m, "iPhone5,") > 2 ? 17 : 13;
    if (StartsWith(m, "iPhone6,"))
        return 18;
    if (StartsWith(m, "iPhone7,2"))
        return 21;
    if (StartsWith(m, "iPhone7,1"))
        return 22;
    if (StartsWith(m, "iPhone8,1"))
        return 25;
    if (StartsWith(m, "iPhone8,2"))
        return 26;
    if (StartsWith(m, "iPhone8,4"))
        return 29;
    if (m == "iPod4,1")
        return 9;
    if (StartsWith(m, "iPod5,"))
        return 14;
    if (StartsWith(m, "iPad2,"))
        return NumberAfter(m, "iPad2,") > 4 ? 15 : 10;
    if (StartsWith(m, "iPad3,"))
        return NumberAfter(m, "iPad3,") > 3 ? 16 : 12;
    if (StartsWith(m, "iPad4,"))
    {
        const int n = NumberAfter(m, "iPad4,");
        return n >= 7 ? 23 : n >= 4 ? 20 : 19;
    }
    if (StartsWith(m, "iPad5,"))
    {
        const int n = NumberAfter(m, "iPad5,");
        if (n == 1 || n == 2)
            return 28;
        if (n >= 3)
            return 24;
    }
    if (StartsWith(m, "iPad6,"))
    {
        const int n = NumberAfter(m, "iPad6,");
        if (n == 7 || n == 8)
            return 27;
        if (n == 3 || n == 4)
            return 30;
    }
    if (StartsWith(m, "iPhone"))
        return 10001;
    if (StartsWith(m, "iPad"))
        return 10002;
    if (StartsWith(m, "iPod"))
        return 10003;
    return 0;
}

int32_t GetDeviceGeneration()
{
    DeviceInfoCache& cache = DeviceCache();
    if (cache.generation == 0)
        cache.generation = DeviceGenerationForModel(GetDeviceModel());
    return cache.generation;
}

bool IsPhoneDevice()
{
    return GetDeviceModel().starts_with("iPhone");
}

float ScreenDPIForGeneration(int32_t generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 29:
    case 10001:
    case 10003:
        return 326.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
        return 401.0f;
    default:
        return 0.0f;
    }
}

bool IsStylusCapableDevice()
{
    const int32_t generation = GetDeviceGeneration();
    return generation == 27 || generation == 30;
}

std::string GetVendorIdentifier()
{
    NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
    std::optional<std::string> stored = defaults.StringForKey(kVendorIdentifierKey);
    if (stored && stored->size() == 36)
        return *stored;
    uint8_t bytes[16];
    GeneratePlatformUUID(bytes);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    defaults.SetString(kVendorIdentifierKey, text);
    return text;
}

std::string GetDeviceUniqueIdentifier()
{
    return GetVendorIdentifier();
}

namespace
{
constexpr const char kAdSupportBundlePath[] = "/System/Library/Frameworks/AdSupport.framework";
std::mutex gAdvertisingMutex;
std::string gAdvertisingIdentifier;
} // namespace

ASIdentifierManager* GetAdvertisingIdentifierManager()
{
    std::unique_ptr<NSBundle> bundle = NSBundle::BundleWithPath(DeviceSystemPath(kAdSupportBundlePath));
    if (bundle == nullptr || bundle->ClassNamed("ASIdentifierManager") == nullptr)
        return nullptr;
    return &ASIdentifierManager::SharedManager();
}

std::string GetAdvertisingIdentifier()
{
    std::lock_guard lock(gAdvertisingMutex);
    if (ASIdentifierManager* manager = GetAdvertisingIdentifierManager())
    {
        std::string identifier = manager->AdvertisingIdentifier();
        if (identifier != gAdvertisingIdentifier)
            gAdvertisingIdentifier = std::move(identifier);
    }
    return gAdvertisingIdentifier;
}

bool IsAdvertisingTrackingEnabled()
{
    ASIdentifierManager* manager = GetAdvertisingIdentifierManager();
    return manager != nullptr && manager->IsAdvertisingTrackingEnabled();
}

bool FillAdvertisingIdentifier(AdvertisingIdentifierRecord& record)
{
    record.identifier = GetAdvertisingIdentifier();
    record.trackingEnabled = IsAdvertisingTrackingEnabled();
    return true;
}

std::string GetPreferredLanguage()
{
    // The defaults hold the user's languages (registered from the environment)
    // unless the app stored a list of its own.
    const std::vector<std::string> languages =
        NSUserDefaults::StandardUserDefaults().StringArrayForKey("AppleLanguages");
    return languages.empty() ? std::string() : languages.front();
}

int32_t SystemLanguageFromCode(const std::string& code)
{
    for (const LanguageRow& row : kLanguages)
        if (code == row.code)
            return row.language;
    for (const LanguageRow& row : kLanguages)
        if (code.size() >= 2 && code.compare(0, 2, row.code, 2) == 0)
            return row.language;
    return kUnknownLanguage;
}

int32_t GetSystemLanguage()
{
    DeviceInfoCache& cache = DeviceCache();
    if (cache.systemLanguage < 0)
    {
        const std::string language = GetPreferredLanguage();
        cache.systemLanguage = language.empty() ? kUnknownLanguage : SystemLanguageFromCode(language);
    }
    return cache.systemLanguage;
}

int32_t GetInternetReachability()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int32_t reachability = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6)
            reachability = 2;
    }
    freeifaddrs(interfaces);
    return reachability;
}

SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic)
{
    const PlatformFontInfo found = FindPlatformFont(familyName, bold, italic);
    SystemFontInfo info;
    info.fontName = found.fontName;
    info.familyName = found.familyName;
    info.styleName = found.styleName;
    info.path = found.path.substr(0, 256);
    info.bold = found.bold;
    info.italic = found.italic;
    return info;
}

const char* const* GetDefaultFontNames()
{
    static const char* const kNames[] = {"Hiragino Kaku Gothic ProN",
                                         "Heiti TC",
                                         "Heiti SC",
                                         "Apple SD Gothic Neo",
                                         ".Sukhumvit Set UI",
                                         "AppleGothic",
                                         "Noto Sans Yi",
                                         "Helvetica",
                                         "Helvetica Neue",
                                         "Arial Hebrew",
                                         "Kohinoor Devanagari",
                                         "Kohinoor Bangla",
                                         "Kohinoor Telugu",
                                         "Lao Sangam MN",
                                         ".LastResort",
                                         nullptr};
    return kNames;
}

bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16])
{
    unsigned outLength = 0;
    return Digest(EVP_md5(), bytes, length, digest, &outLength) && outLength == 16;
}

std::string Sha1HexDigest(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned outLength = 0;
    if (!Digest(EVP_sha1(), bytes, length, digest, &outLength))
        return std::string();
    return HexDigits(digest, outLength);
}

std::optional<PropertyDictionary> ReadProvisioningProfile()
{
    const std::string path = NSBundle::MainBundle().PathForResource("embedded", "mobileprovision");
    if (path.empty())
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof())
        return std::nullopt;
    // The signed profile wraps its property list in binary data: only the part
    // from "<plist" up to "</plist>" is the list.
    const size_t start = text.find("<plist");
    const size_t end = start == std::string::npos ? start : text.find("</plist>", start);
    if (end == std::string::npos)
        return std::nullopt;
    PropertyDictionary profile;
    std::string error;
    if (!ParsePropertyList(std::string_view(text).substr(start, end - start + 8), profile, error))
        return std::nullopt;
    return profile;
}

void ResetDeviceInfoCaches()
{
    DeviceCache() = DeviceInfoCache{};
}

// ---- System name and version ----

const char* GetSystemName()
{
    static const std::string name = UIDevice::CurrentDevice().SystemName();
    return name.c_str();
}

const char* GetSystemVersion()
{
    static const std::string version = UIDevice::CurrentDevice().SystemVersion();
    return version.c_str();
}

std::string GetOperatingSystemString()
{
    return std::string(GetSystemName()) + " " + GetSystemVersion();
}

std::string GetProcessorTypeString()
{
    utsname name{};
    return uname(&name) == 0 && name.machine[0] != '\0' ? std::string(name.machine) : std::string("UNKNOWN");
}

int32_t GetProcessorFrequency()
{
    return 0;
}

const char* GetLaunchStoryboardName()
{
    DeviceInfoCache& cache = DeviceCache();
    if (!cache.launchStoryboardLooked)
    {
        cache.launchStoryboardLooked = true;
        if (const PropertyValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UILaunchStoryboardName"))
            cache.launchStoryboardName = value->StringValue();
    }
    return cache.launchStoryboardName ? cache.launchStoryboardName->c_str() : nullptr;
}
