#include "Runtime/CloudServices/HardwareStats.h"

#include "Runtime/CloudServices/CloudDeviceFacts.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/Hash/GUID.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/WWW.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace
{
const char* const kStatsDoneKey = "StatsDone";

WWW* PostForm(const std::string& path, const std::string& body)
{
    const HardwareStatsSettings& settings = GetHardwareStatsSettings();
    if (settings.host.empty())
        return nullptr;
    WWWHeaderMap headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    return WWW::Create((settings.host + path).c_str(), body.data(), int32_t(body.size()), headers);
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}
} // namespace

HardwareStatsSettings& GetHardwareStatsSettings()
{
    static HardwareStatsSettings settings;
    return settings;
}

namespace
{
// The capability bits of the full report, from the graphics capabilities.
void AddGraphicsFacts(HardwareStatsFacts& facts)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    facts.gfxName = caps.rendererName.c_str();
    facts.gfxVendor = caps.vendorName.c_str();
    facts.gfxVersion = caps.versionText.c_str();
    facts.gfxDriver = caps.driverText.c_str();
    facts.gfxShader = caps.shaderCapabilityLevel;
    facts.vramMB = int32_t(caps.graphicsMemorySizeMB);
    if (const GfxDevice* device = FindGfxDevice())
        facts.gfxApi = device->GetRenderer();

    const auto bits = [](std::initializer_list<bool> present)
    {
        uint32_t value = 1;
        uint32_t bit = 2;
        for (const bool has : present)
        {
            value |= has ? bit : 0;
            bit <<= 1;
        }
        return value;
    };
    const auto texture = [&caps](int format) { return caps.supportsTextureFormat[format]; };
    const auto target = [&caps](int format) { return caps.supportsRenderTextureFormat[format]; };
    facts.gfxTex = bits({texture(12), texture(33), texture(34), texture(36), texture(47), texture(57), texture(20),
                         texture(17), texture(18)});
    facts.gfxRT = bits({target(1), target(3), target(2), target(11), target(8), target(14), target(13)});

    uint32_t flags = caps.npotTextureSupport == 2 ? 3u : 1u;
    const bool flagBits[] = {caps.hasComputeShaders,
                             caps.hasInstancing,
                             false,
                             caps.hasShadowSamplers,
                             caps.hasSparseTextures != 0,
                             caps.hasHalfVertexFormat,
                             false,
                             false,
                             false,
                             false,
                             caps.hasTimerQuery,
                             caps.has3DTextures,
                             caps.supportsRenderTargetStencil,
                             GetGfxThreadingMode() == kGfxThreadingModeThreaded};
    for (size_t i = 0; i < std::size(flagBits); ++i)
        flags |= flagBits[i] ? 1u << (i + 2) : 0u;
    facts.gfxFlags = flags;
    facts.flags = 0xc0000840u | (caps.hasDepthTexture ? 1u << 24 : 0u) | (caps.hasNativeShadowMap ? 1u << 25 : 0u);
}
} // namespace

HardwareStatsFacts GatherHardwareStatsFacts()
{
    HardwareStatsFacts facts;
    const CloudDeviceFacts device = GetCloudDeviceFacts();
    facts.os = device.os;
    facts.cpu = device.cpu;
    facts.cpuCount = device.cpuCount;
    facts.ramMB = device.ramMB;
    facts.language = device.language;
    facts.sensors = device.sensors;
    facts.debugBuild = device.debugBuild;
    facts.deviceId = device.deviceId;
    facts.model = device.model;
    facts.buildVersion = device.buildVersion;
    AddGraphicsFacts(facts);
    if (const ScreenManager* screen = GetScreenManager())
    {
        facts.screenWidth = uint32_t(screen->GetWidth());
        facts.screenHeight = uint32_t(screen->GetHeight());
        facts.dpi = int32_t(screen->GetDPI());
    }
    if (const PlayerSettings* player = GetPlayerSettings())
    {
        facts.appId = player->m_BundleIdentifier.c_str();
        facts.projectId = player->m_CloudProjectId.c_str();
        facts.localProjectId = GUIDToString(player->m_ProductGUID);
    }
    if (RovedConnectSettings* settings = GetRovedConnectSettings())
        facts.cloudUserId = settings->GetCloudUserId();
    return facts;
}

std::string EscapeFormValue(std::string_view text)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
        {
            out += '+';
        }
        else if (byte < 0x20 || byte > 0x7e || std::strchr(kReserved, c) != nullptr)
        {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02x", byte);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string shortened = version;
    shortened.erase(at - 1, driver.size() + 1);
    return shortened;
}

std::string HardwareStatsCheckValue(const std::string& prefix, const HardwareStatsFacts& facts)
{
    const std::string text = prefix + facts.deviceId + facts.os + facts.cpu + facts.gfxName + facts.gfxVendor +
                             ShortenGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string BuildFullHardwareReport(const HardwareStatsFacts& facts, const std::string& checkPrefix)
{
    std::string body = "os=" + EscapeFormValue(facts.os);
    body += "&cpu=" + EscapeFormValue(facts.cpu);
    body += "&gfxname=" + EscapeFormValue(facts.gfxName);
    body += "&gfxvendor=" + EscapeFormValue(facts.gfxVendor);
    body += "&gfxversion=" + EscapeFormValue(ShortenGraphicsVersion(facts.gfxVersion, facts.gfxDriver));
    body += "&gfxdriver=" + EscapeFormValue(facts.gfxDriver);
    body += "&gfxshader=" + Number(facts.gfxShader);
    if (facts.gfxApi >= 0)
        body += "&gfxapi=" + Number(facts.gfxApi);
    body += "&gfxtex=" + Number(facts.gfxTex);
    body += "&gfxrt=" + Number(facts.gfxRT);
    body += "&gfxflags=" + Number(facts.gfxFlags);
    body += "&cpucount=" + Number(facts.cpuCount);
    body += "&cpufreq=0";
    body += "&ram=" + Number(facts.ramMB);
    body += "&vram=" + Number(facts.vramMB);
    body += "&screen=" + EscapeFormValue(Format("%u x %u", facts.screenWidth, facts.screenHeight));
    body += "&dpi=" + Number(facts.dpi);
    body += "&platform=" + Number(facts.platform);
    body += "&lang=" + EscapeFormValue(facts.language);
    body += "&sensors=" + Number(facts.sensors);
    body += "&flags=" + Number(facts.flags);
    body += "&hash=" + HardwareStatsCheckValue(checkPrefix, facts);
    body += "&appId=" + EscapeFormValue(facts.appId);
    body += std::string("&debug=") + (facts.debugBuild ? "1" : "0");
    body += "&uuid=" + facts.deviceId;
    body += "&model=" + facts.model;
    body += "&roved=" + facts.engineVersion;
    body += "&build=" + facts.buildVersion;
    if (!facts.projectId.empty())
        body += "&projectId=" + facts.projectId;
    body += "&localProjectId=" + facts.localProjectId;
    if (!facts.cloudUserId.empty())
        body += "&rovedId=" + facts.cloudUserId;
    return body;
}

std::string BuildHardwareUpdateReport(const HardwareStatsFacts& facts, const std::string& advertisingId,
                                      bool trackingEnabled)
{
    std::string body;
    if (!facts.cloudUserId.empty())
        body += "&rovedId=" + facts.cloudUserId;
    body += "&roved=" + facts.engineVersion;
    body += "&os=" + facts.os;
    if (!advertisingId.empty())
        body += "&idfa=" + advertisingId + "&limitAdTracking=" + (trackingEnabled ? "0" : "1");
    else if (!facts.deviceId.empty())
        body += "&uuid=" + facts.deviceId;
    body += "&platform=" + Number(facts.platform);
    body += "&lang=" + EscapeFormValue(facts.language);
    body += "&appId=" + EscapeFormValue(facts.appId);
    if (!facts.projectId.empty())
        body += "&projectId=" + facts.projectId;
    return body;
}

WWW* SendHardwareStats(const HardwareStatsFacts& facts, bool allowed)
{
    if (!allowed || GetHardwareStatsSettings().host.empty() || GetPrefBool(kStatsDoneKey, false))
        return nullptr;
    // Written first: a failed post is never repeated.
    SetPrefBool(kStatsDoneKey, true);
    return PostForm("/HWStats.cgi", BuildFullHardwareReport(facts, GetHardwareStatsSettings().checkPrefix));
}

WWW* SendHardwareStatsUpdate(const HardwareStatsFacts& facts, const std::string& advertisingId, bool trackingEnabled)
{
    return PostForm("/HWStatsUpdate.cgi", BuildHardwareUpdateReport(facts, advertisingId, trackingEnabled));
}

// ---- The full report at start-up ----

bool IsFullHardwareReportAllowed()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return IsInteractiveSession() && (settings == nullptr || settings->GetSubmitAnalytics());
}

namespace
{
// The full report's download, kept until shutdown.
WWW* gFullReport = nullptr;

void SendHardwareStatsAtStartup()
{
    if (gFullReport == nullptr)
        gFullReport = SendHardwareStats(GatherHardwareStatsFacts(), IsFullHardwareReportAllowed());
}
} // namespace

void InitializeHardwareStatsReport()
{
    GetGlobalCallbacks().initializedPlayerGraphics.Register(&SendHardwareStatsAtStartup);
}

void CleanupHardwareStatsReport()
{
    GetGlobalCallbacks().initializedPlayerGraphics.Unregister(&SendHardwareStatsAtStartup);
    if (gFullReport != nullptr)
        gFullReport->Release();
    gFullReport = nullptr;
}
