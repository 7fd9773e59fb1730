#pragma once

// Which event pictures the player has seen and which gallery scenes were
// finished: the galleries unlock their entries from it. Each label is kept once,
// in the order first recorded.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/Language.h"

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
    StringList* get_CgLabels() { return _cgLabels; }

    // The record inside the system save: version 0, then each list as a count and
    // its labels. A record of another version is logged and leaves both lists as they were.
    static constexpr int32_t kVersion = 0;
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGallerySaveData>& c);

private:
    static bool Contains(StringList* labels, String* label);
    static void WriteLabels(BinaryWriter* writer, StringList* labels);
    static void ReadLabels(BinaryReader* reader, StringList* labels);
};
} // namespace Zurad
