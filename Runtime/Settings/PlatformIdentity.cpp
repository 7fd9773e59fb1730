/*
 * Answers platform queries with constants for the iPhone player and maps system-language codes to
 * ISO codes through a fixed table.
 */
#include "Runtime/Settings/PlatformIdentity.h"

namespace
{
// By system-language code; "hr" stands for Serbian too (31).
const char* const kISOCodes[40] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
                                   "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
                                   "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
} // namespace

int32_t GetRuntimePlatform()
{
    return kRuntimePlatformIPhonePlayer;
}

const char* GetRuntimePlatformName()
{
    return "iPhonePlayer";
}

bool IsWebPlayerPlatform(int32_t platform)
{
    return platform == 3 || platform == 5;
}

bool PlatformHasAccelerometer()
{
    return true;
}

bool PlatformHasGyroscope()
{
    return true;
}

const char* SystemLanguageToISOCode(int32_t language)
{
    // The range test guards the table on both sides: 10 gives "en", 39 gives "vi", while -1 and 40
    // give an empty string, never null.
    return language >= 0 && language < 40 ? kISOCodes[language] : "";
}
