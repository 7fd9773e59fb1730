#pragma once

// A character's model description: a JSON file naming, relative to its own
// folder, the model file, the textures, the motions in named groups (each with
// an optional sound and fade times), the pose, the physics, the hit areas, the
// expressions and initial parameter and part values. RegisterSubFiles brings
// every file it names along with the description's asset file; the character
// model then reads them from those sub-files (Marot2DSubFiles). A path that is
// absolute or climbs out of the description's folder is refused.

#include "Game/ADV/Asset/AssetFile.h"
#include "Game/Marot2DAdv/Marot2DSettings.h"
#include "Game/Marot2DCore/Json.h"
#include "Game/Marot2DFramework/JsonAccess.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"

namespace Marot2D
{
struct Marot2DModelDescription : System::Object
{
    // The description's folder joined with a path from it; a refused path raises.
    static String* CombinePath(String* dir, String* path);
    // The paths of the files the description names, in registering order (a
    // refused path is logged and left out); raises for a malformed description.
    static List<String*>* CollectSubFilePaths(Marot2DSettings* settings, Marot2DJsonValue* description, String* dir);
    // Each path the description names, as written, in registering order, given
    // to the visitor; raises for a malformed description. A tool checking a
    // description reads it with the same walk the player registers with.
    template <typename Visitor> static void VisitNamedPaths(Marot2DSettings* settings, Marot2DJsonValue* description,
                                                            Visitor&& visit);
    // Registers the files as sub-files of the loaded description file; an error
    // is logged with the file's name and registers nothing further.
    static void RegisterSubFiles(Marot2DSettings* settings, Zurad::AssetFile* descriptionFile);
    // The error text of an entry: prefix, name, separator, (path, separator,) message.
    static String* ErrorText(String* name, String* path, String* message);
    // A model or motion path with the model-file suffix.
    static String* WithModelSuffix(String* path);

    static void Describe(ri2var::ClassBuilder<Marot2DModelDescription>& c);
};

template <typename Visitor>
void Marot2DModelDescription::VisitNamedPaths(Marot2DSettings* settings, Marot2DJsonValue* description, Visitor&& visit)
{
    visit(WithModelSuffix(JsonText(JsonRequired(description, Vocabulary::kModelJsonKey))));
    for (Marot2DJsonValue* texture : *JsonList(JsonRequired(description, Vocabulary::kTexturesJsonKey)))
        visit(JsonText(texture));
    if (Marot2DJsonValue* motions = JsonOptional(description, Vocabulary::kMotionsJsonKey))
    {
        for (String* group : *JsonKeys(motions))
        {
            for (Marot2DJsonValue* entry : *JsonList(motions->Get(group)))
            {
                visit(WithModelSuffix(JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey))));
                Marot2DJsonValue* sound = JsonOptional(entry, Vocabulary::kSoundJsonKey);
                if (settings->motionSoundMode != 0 && sound != nullptr)
                    visit(JsonText(sound));
            }
        }
    }
    if (Marot2DJsonValue* pose = JsonOptional(description, Vocabulary::kPoseJsonKey))
        visit(JsonText(pose));
    if (Marot2DJsonValue* physics = JsonOptional(description, Vocabulary::kPhysicsJsonKey))
        visit(JsonText(physics));
    if (Marot2DJsonValue* expressions = JsonOptional(description, Vocabulary::kExpressionsJsonKey))
    {
        for (Marot2DJsonValue* entry : *JsonList(expressions))
            visit(JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey)));
    }
}

// The files of a loaded description by their joined paths, and their contents.
struct Marot2DSubFiles : System::Object
{
    Zurad::AssetFile* _description;
    String* _dir;
    Dictionary<String*, Zurad::AssetFile*>* _files;

    void Ctor(Zurad::AssetFile* description);
    int32_t get_Count() { return _files->get_Count(); }
    String* get_Dir() { return _dir; }
    // The file under the description's folder; a path never registered raises
    // KeyNotFoundException, a refused path its own error.
    Zurad::AssetFile* GetSubFile(String* path);
    ri2var::Array<uint8_t>* Bytes(String* path);
    String* Text(String* path);

    static void Describe(ri2var::ClassBuilder<Marot2DSubFiles>& c);
};
} // namespace Marot2D
