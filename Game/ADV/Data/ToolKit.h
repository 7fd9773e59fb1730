#pragma once

// The framework's static helpers that need no scene: enumeration parsing that
// swallows failures, binary colour records, platform tests and date text.

#include "Game/ADV/Data/StringGrid.h"
#include "Game/ADV/File/BinaryUtil.h"

namespace Zurad
{
struct ToolKit : System::Object
{
    // Rule 2 of the cell conversion alone; any failure gives false and T{}.
    template <typename T> static bool TryParseEnum(String* text, T& value)
    {
        value = T{};
        try
        {
            return System::EnumTryParse(text, false, value);
        }
        catch (const ri2var::Ri2VarExceptionWrapper&)
        {
            value = T{};
            return false;
        }
    }

    static void WriteColor(BinaryWriter* writer, RovedEngine::Color color) { BinaryUtil::WriteColor(writer, color); }
    static RovedEngine::Color ReadColor(BinaryReader* reader) { return BinaryUtil::ReadColor(reader); }
    // The macOS, Windows and Linux players (platform values 1, 2 and 13).
    static bool IsDesktopPlatform();
    static bool IsDesktopPlatformOrEditor();
    // The date's general text form in the framework's fixed (invariant) culture:
    // MM/dd/yyyy HH:mm:ss.
    static String* DateToString(System::DateTime date);

    static void Describe(ri2var::ClassBuilder<ToolKit>& c);
};
} // namespace Zurad
