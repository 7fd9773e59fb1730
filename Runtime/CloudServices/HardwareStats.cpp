#include "Runtime/CloudServices/HardwareStats.h"

#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/WWW.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
const char* const kStatsDoneKey = "StatsDone";

WWW* PostForm(const std::string& path, const std::string& body)
{
    const HardwareStatsSettings& settings = GetHardwareStatsSettings();
    if (settings.host.empty())
        return nullptr;
    WWWHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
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

void GetSystemAndProcessor(std::string& os, std::string& cpu)
{
    utsname system{};
    if (uname(&system) == 0)
    {
        os = std::string(system.sysname) + " " + system.release;
        cpu = system.machine;
    }
    if (cpu.empty())
        cpu = "UNKNOWN";
}

HardwareStatsFacts GatherHardwareStatsFacts()
{
    HardwareStatsFacts facts;
    GetSystemAndProcessor(facts.os, facts.cpu);
    facts.cpuCount = int32_t(sysconf(_SC_NPROCESSORS_ONLN));
    struct sysinfo memory{};
    if (sysinfo(&memory) == 0)
        facts.ramMB = int32_t(uint64_t(memory.totalram) * memory.mem_unit / (1024 * 1024));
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
    body += "&screen=" + EscapeFormValue(Number(facts.screenWidth) + " x " + Number(facts.screenHeight));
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
