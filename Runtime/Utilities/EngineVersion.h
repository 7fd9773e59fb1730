#pragma once

#include <cstdint>

// The running engine's version text, written into the files it builds and
// expected in the files it reads, and the source revision it was built from.
constexpr const char kEngineVersionString[] = "5.4.1f1";
constexpr const char kEngineRevision[] = "649f48bbbf0f";

// An engine version such as "5.4.1f1": major.minor.revision, a release type
// letter and a number.
enum EngineReleaseType : int32_t
{
    kReleaseAlpha = 0,        // "a"
    kReleaseBeta = 1,         // "b"
    kReleaseFinal = 2,        // "f"
    kReleasePatch = 3,        // "p"
    kReleaseExperimental = 4, // "x"
};

struct EngineVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    int32_t type = 0;
    int32_t number = 0;

    bool operator==(const EngineVersion&) const = default;
};

// Parses "major[.minor[.revision]][type[number]]". A missing type means "f"; "x"
// ends the parse. A malformed text is logged as an error and the fields read
// before the fault keep their values.
EngineVersion ParseVersion(const char* text);
// True when a is older than b.
bool CompareVersions(const EngineVersion& a, const EngineVersion& b);
// The running engine's own version, kEngineVersionString parsed.
const EngineVersion& GetCurrentEngineVersion();
