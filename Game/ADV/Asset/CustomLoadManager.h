#pragma once

// The game's own say in where asset files come from: a callback that may make
// the file object for a path before the asset-file manager makes its own.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AssetFileManagerSettings;

// (path, the manager's settings, the row naming the file, out file): the file
// stays null when the game leaves the path to the manager; in a chain the last
// callback's file wins.
struct FindAssetFileCallback : System::MulticastDelegate
{
    void Invoke(String* path, AssetFileManagerSettings* settings, StringGridRow* settingData, AssetFile*& file)
    {
        ri2var::InvokeDelegate<void, String*, AssetFileManagerSettings*, StringGridRow*, AssetFile*&>(
            this, path, settings, settingData, file);
    }
    static void Describe(ri2var::ClassBuilder<FindAssetFileCallback>& c);
};

struct CustomLoadManager : RovedEngine::MonoBehaviour
{
    FindAssetFileCallback* _findCallback;

    FindAssetFileCallback* get_FindCallback() { return _findCallback; }
    void set_FindCallback(FindAssetFileCallback* callback) { _findCallback = callback; }

    // The game's file for the path, or null when it makes none.
    AssetFile* CreateFile(String* path, AssetFileManagerSettings* settings, StringGridRow* settingData);

    static void Describe(ri2var::ClassBuilder<CustomLoadManager>& c);
};
} // namespace Zurad
