/*
 * Reads a version text into five integers, orders two versions, and holds the engine's own
 * version. A short-lived parser moves one cursor from left to right; each step consumes its part
 * or logs an error and ends the parse, and the caller gets a result in either case.
 */
#include "Runtime/Utilities/EngineVersion.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"

namespace
{
const char* const kExpectDigit = "number digit(0 - 9)";
const char* const kExpectSeparator = "separator (.)";
const char* const kExpectType = "release type(a|b|f|p|x)";

class VersionParser
{
public:
    explicit VersionParser(const char* text) : m_Cursor(text) {}

    // For "5.4.1f1" the fields become 5, 4, 1, kReleaseFinal and 1. The text may end early, as in
    // "5.4", and the remaining numbers stay 0, but a type letter is accepted only in the place
    // after the revision.
    EngineVersion Parse()
    {
        EngineVersion version;
        if (!ReadNumber(version.major))
            return version;
        if (!AtEnd() && !Expect('.', kExpectSeparator))
            return version;
        if (!ReadNumber(version.minor))
            return version;
        if (!AtEnd() && !Expect('.', kExpectSeparator))
            return version;
        if (!ReadNumber(version.revision))
            return version;
        if (AtEnd())
        {
            // Set explicitly because the default type, 0, is kReleaseAlpha.
            version.type = kReleaseFinal;
            return version;
        }
        switch (ToLowerAscii(*m_Cursor))
        {
        case 'a':
            version.type = kReleaseAlpha;
            break;
        case 'b':
            version.type = kReleaseBeta;
            break;
        case 'f':
            version.type = kReleaseFinal;
            break;
        case 'p':
            version.type = kReleasePatch;
            break;
        // Whatever follows the x is ignored, so number stays 0.
        case 'x':
            version.type = kReleaseExperimental;
            return version;
        default:
            Fail(kExpectType);
            return version;
        }
        ++m_Cursor;
        if (!ReadNumber(version.number))
            return version;
        if (!AtEnd())
            Fail(kExpectDigit);
        return version;
    }

private:
    bool AtEnd() const { return *m_Cursor == '\0'; }

    // Digits up to the next non-digit; an empty field is accepted only at the end.
    bool ReadNumber(int32_t& field)
    {
        if (!AtEnd() && !IsDigit(*m_Cursor))
        {
            Fail(kExpectDigit);
            return false;
        }
        // field must start at 0, as digits are added to it. The arithmetic is unsigned so that an
        // oversized number wraps instead of overflowing a signed integer.
        for (; IsDigit(*m_Cursor); ++m_Cursor)
            field = int32_t(uint32_t(field) * 10u + uint32_t(*m_Cursor - '0'));
        return true;
    }

    // Callers test AtEnd() first, as the end of the text would count as a mismatch here.
    bool Expect(char separator, const char* what)
    {
        if (*m_Cursor != separator)
        {
            Fail(what);
            return false;
        }
        ++m_Cursor;
        return true;
    }

    void Fail(const char* expected) const
    {
        ErrorString(Format("Invalid version provided - %s or end of string expected, got %c", expected, *m_Cursor));
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    const char* m_Cursor;
};
} // namespace

EngineVersion ParseVersion(const char* text)
{
    return VersionParser(text).Parse();
}

bool CompareVersions(const EngineVersion& a, const EngineVersion& b)
{
    // Most significant first, with the type before the number: 5.4.1b9 is older than 5.4.1f1
    // because beta (1) is below final (2). Equal versions give false, as a sort predicate must.
    const int32_t fieldsA[] = {a.major, a.minor, a.revision, a.type, a.number};
    const int32_t fieldsB[] = {b.major, b.minor, b.revision, b.type, b.number};
    for (int i = 0; i < 5; ++i)
    {
        if (fieldsA[i] != fieldsB[i])
            return fieldsA[i] < fieldsB[i];
    }
    return false;
}

const EngineVersion& GetCurrentEngineVersion()
{
    // Parsed on the first call only; later calls return the same object.
    static const EngineVersion version = ParseVersion(kEngineVersionString);
    return version;
}
