#pragma once

// Which event pictures the player has seen and which gallery scenes were
// finished: the galleries unlock their entries from it. Each label is kept once,
// in the order first recorded.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Save/Language.h"

namespace Zurad
{
struct AdvGallerySaveData : System::Object
{
    StringList* _sceneLabels;
    StringList* _cgLabels;

    void Ctor();
    void AddCgLabel(String* label);
    bool CheckCgLabel(String* label) { return Contains(_cgLabels, label); }
    void AddSceneLabel(String* label);
    bool CheckSceneLabel(String* label) { return Contains(_sceneLabels, label); }

    static constexpr int32_t kVersion = 0;
    // Version, the scene labels, the CG labels (each list: count, then the labels).
    void Write(BinaryWriter* writer);
    // Another version is logged (library message 2) and the labels stay as they are.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGallerySaveData>& c);

private:
    static bool Contains(StringList* labels, String* label);
};
} // namespace Zurad
