#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class WWW;

// Where the device reports go. Both are empty by default: without a host nothing
// is sent, and the check prefix (agreed with the statistics service) is never logged.
struct HardwareStatsSettings
{
    std::string host; // "https://stats.example.com", no trailing slash
    std::string checkPrefix;
};
HardwareStatsSettings& GetHardwareStatsSettings();

// The device and build facts both reports carry; the platform layer fills them.
struct HardwareStatsFacts
{
    std::string os;
    std::string cpu;
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion;
    std::string gfxDriver;
    int32_t gfxShader = 0;
    int32_t gfxApi = -1; // -1: no graphics device
    uint32_t gfxTex = 1;
    uint32_t gfxRT = 1;
    uint32_t gfxFlags = 1;
    int32_t cpuCount = 0;
    int32_t ramMB = 0;
    int32_t vramMB = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    int32_t dpi = 0;
    int32_t platform = 8;
    std::string language;
    uint32_t sensors = 6;
    uint32_t flags = 0xc0000840u;
    std::string appId;
    bool debugBuild = false;
    std::string deviceId;
    std::string model;
    std::string engineVersion = "5.4.1f1";
    std::string buildVersion;
    std::string projectId;
    std::string localProjectId;
    std::string cloudUserId; // empty without connect settings
};

// The facts of this run: the platform's device facts, the graphics capabilities
// and device, the screen, the player settings and the cloud user id.
HardwareStatsFacts GatherHardwareStatsFacts();

// Form escaping: " " to "+", control and non-ASCII bytes and @&;:<>=?"'/\!#%+ to "%xx".
std::string EscapeFormValue(std::string_view text);
// The version text without the driver text (and the character before it) when the
// driver text appears at index 2 or later.
std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver);
// MD5 (lower-case hex) of the prefix, device id, os, cpu and graphics name, vendor and version.
std::string HardwareStatsCheckValue(const std::string& prefix, const HardwareStatsFacts& facts);

std::string BuildFullHardwareReport(const HardwareStatsFacts& facts, const std::string& checkPrefix);
// advertisingId empty: the device id goes instead.
std::string BuildHardwareUpdateReport(const HardwareStatsFacts& facts, const std::string& advertisingId,
                                      bool trackingEnabled);

// The full report, once per installation ("StatsDone"): null when it is not sent
// (not allowed, already sent, or no host). The caller releases the download.
WWW* SendHardwareStats(const HardwareStatsFacts& facts, bool allowed);
// Whether start-up sends the full report: in an interactive session, unless
// player settings exist and say no (the update report needs settings that say yes,
// IsHardwareStatsAllowed).
bool IsFullHardwareReportAllowed();
// The short report after a long time away; null without a host.
WWW* SendHardwareStatsUpdate(const HardwareStatsFacts& facts, const std::string& advertisingId, bool trackingEnabled);

// The full report goes out once the player has loaded its global managers (its
// graphics start-up); the cleanup releases its download.
void InitializeHardwareStatsReport();
void CleanupHardwareStatsReport();
