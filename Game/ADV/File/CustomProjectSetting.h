#pragma once

// The project's settings asset: the language manager and the 2D sorting data the
// project uses, found at run time through the boot component of the scene, or
// through the settings holder of the game's own assembly.

#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

namespace Zurad
{
struct LanguageManager;
struct SortingDataAsset;

struct CustomProjectSetting : RovedEngine::ScriptableObject
{
    LanguageManager* _languageManager;
    SortingDataAsset* _sortingDataAsset;

    static inline CustomProjectSetting* s_Instance; // static storage: seen by the collector

    // The settings of the scene's holder component, when the scene has one (the
    // holder is a class of the game's assembly, built on the framework).
    using SceneHolderLookup = bool (*)(CustomProjectSetting** settings);
    static inline SceneHolderLookup s_SceneHolderLookup = nullptr;
    static void SetSceneHolderLookup(SceneHolderLookup lookup) { s_SceneHolderLookup = lookup; }

    void Ctor() { ScriptableObject::Ctor(); }
    LanguageManager* get_LanguageManager() { return _languageManager; }
    void set_LanguageManager(LanguageManager* manager) { _languageManager = manager; }
    SortingDataAsset* get_SortingDataAsset() { return _sortingDataAsset; }
    void set_SortingDataAsset(SortingDataAsset* asset) { _sortingDataAsset = asset; }

    // The kept settings while they are a live asset; otherwise those of the
    // scene's boot component or, failing that, of its settings holder (looked for
    // again on every call until one is found).
    static CustomProjectSetting* GetInstance();
    static void Describe(ri2var::ClassBuilder<CustomProjectSetting>& c);
};

struct BootCustomProjectSetting : RovedEngine::MonoBehaviour
{
    CustomProjectSetting* _customProjectSetting;

    CustomProjectSetting* get_CustomProjectSetting() { return _customProjectSetting; }
    void set_CustomProjectSetting(CustomProjectSetting* setting) { _customProjectSetting = setting; }
    static void Describe(ri2var::ClassBuilder<BootCustomProjectSetting>& c);
};
} // namespace Zurad
