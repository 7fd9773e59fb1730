#pragma once

// What every setting table needs while it reads its sheets: the resource folder
// under which sheet-relative file names become paths.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct AdvBootSetting : System::Object
{
    String* _resourceDir;

    void Ctor() { _resourceDir = ri2var::StringEmpty(); }
    String* get_ResourceDir() { return _resourceDir; }
    void set_ResourceDir(String* dir) { _resourceDir = dir; }

    static void Describe(ri2var::ClassBuilder<AdvBootSetting>& c);
};
} // namespace Zurad
