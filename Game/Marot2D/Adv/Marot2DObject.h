#pragma once

// Marot2D characters on the visual-novel stage. Marot2DObject shows one
// character and runs its frame in a fixed order: motions, eye blink and mouth
// (saved), then expressions, idle sway, pose and physics on top, then the model
// is updated and drawn. Marot2DForZurad, once in the scene, holds the settings
// every character shares and makes a graphic whose file type names Marot2D an
// AdvGraphicObjectMarot2D, which puts a Marot2DObject under itself and turns the
// draw command's motion and expression arguments into calls on it.

#include "Game/ADV/Data/EffectComponents.h"
#include "Game/ADV/Graphic/AdvGraphicObject.h"
#include "Game/Marot2D/Adv/CharacterModel.h"
#include "Game/Marot2D/Adv/LipSyncSway.h"

namespace Zurad
{
struct AdvEngine;
struct AdvPageController;
struct GraphicInfoList;
} // namespace Zurad

namespace Marot2D
{
struct Marot2DForZurad;

struct Marot2DObject : RovedEngine::MonoBehaviour
{
    Zurad::FadeInOut* _fade;
    bool _voiceLatch;
    String* _characterLabel;
    Marot2DCharacterModel* _model;
    EyeBlinkController* _eyeBlink;
    Marot2DLipSync* _lipSync;
    Marot2DIdleSway* _idleSway;
    RovedEngine::Transform* _cachedTransform;
    Zurad::AdvEngine* _engine;
    // The hook's settings, taken when the object is initialised.
    Marot2DSettings* _settings;
    // The parameter table's name as last read from the settings, and its key.
    String* _feedTableName;
    String* _feedTableKey;

    // Loads the character of the graphic's main file (its model description)
    // and starts the default group; without the scene's Marot2DForZurad the
    // object stays without a character (logged).
    void Init(String* label, Zurad::AdvEngine* engine, Zurad::GraphicInfoList* graphic, float pixelsPerUnit);
    // The same for a description file, settings and a render layer given
    // directly; placed at the origin until a transform is cached.
    void InitWith(String* label, Zurad::AdvEngine* engine, Zurad::AssetFile* description, Marot2DSettings* settings,
                  float pixelsPerUnit, int32_t layer);
    void UpdateFrame();
    void LateUpdate() { UpdateFrame(); }
    void ResetVoiceLatch(Zurad::AdvPageController*) { _voiceLatch = false; }
    void PlayMotionSound(Zurad::AssetFile* soundFile);
    void SetColor(RovedEngine::Color color);
    void FadeIn(float time);
    void FadeOut(float time);
    bool GetBounds(RovedEngine::Rect& rect);
    bool HitTest(String* areaName, RovedEngine::Vector2 point);

    String* get_CharacterLabel() { return _characterLabel; }
    Marot2DCharacterModel* get_Model() { return _model; }
    EyeBlinkController* get_EyeBlink() { return _eyeBlink; }
    Marot2DLipSync* get_LipSync() { return _lipSync; }
    Marot2DIdleSway* get_IdleSway() { return _idleSway; }
    bool get_VoiceLatch() { return _voiceLatch; }

    static void Describe(ri2var::ClassBuilder<Marot2DObject>& c);

private:
    Marot2DSettings* Settings();
    void UpdateLipSync(Marot2DSettings* settings, bool finished, bool inDefaultGroup);
    bool UpdateVoiceLipSync(Marot2DSettings* settings);
    bool UpdateTextLipSync(Marot2DSettings* settings);
    void FeedParameterTable(Marot2DSettings* settings);
    Zurad::AdvPageController* PageController();
    bool RunsEyeBlink(int32_t mode, bool finished, bool inDefaultGroup);
    RovedEngine::Matrix4x4 LocalToWorld();
};

struct Marot2DForZurad : RovedEngine::MonoBehaviour
{
    static inline Marot2DForZurad* s_Instance; // static storage: seen by the collector
    static inline bool s_HooksInstalled;

    Marot2DSettings* _settings;
    String* _folderName;

    void Ctor();
    void Awake();
    Marot2DSettings* get_Settings() { return _settings; }
    String* get_FolderName() { return _folderName; }
    // The scene's hook, found once and kept while it lives.
    static Marot2DForZurad* get_Instance();

    // The hooks: the graphic-object kind, the folder of the files (the folder
    // name, under the resource folder) and the sub-file loader of a file type.
    static void FindGraphicObjectType(String* fileType, System::Type*& type);
    static void GetRootFolder(String* fileType, String*& folder);
    static void GetSubFileLoader(String* fileType, Zurad::AssetFileEvent*& loader);
    static void LoadSubFiles(Zurad::AssetFile* descriptionFile);
    static bool IsMarot2DFileType(String* fileType);

    static void Describe(ri2var::ClassBuilder<Marot2DForZurad>& c);
};

struct AdvGraphicObjectMarot2D : Zurad::AdvGraphicObject
{
    RovedEngine::Transform* _root;
    Marot2DObject* _marot2D;
    String* _motionName;
    int32_t _playType;
    String* _expressionName;

    void OnInit();
    RovedEngine::GameObject* get_TargetObject();
    void ShowGraphic(Zurad::GraphicInfoList* graphic, float fadeTime);
    void ApplyKindArguments(Zurad::AdvGraphicDrawArg* arg);
    void OnColorsChanged(Zurad::EffectColor* colors);
    void OnFadeOut(float time);
    // A click counts inside the hit area named by the sixth argument of the
    // command row (the data), at the world position the pointer's ray hit.
    void HandleClick(System::Object* eventData, System::Object* data, Zurad::AdvGraphicClickCallback* callback);
    // Each frame: box-shaped 2D click colliders take the model's bounds.
    void FitClickColliders();
    void LateUpdate() { FitClickColliders(); }
    void WriteKindState(Zurad::BinaryWriter* writer);
    // Lets the save dump read this kind's state (once, however often called).
    static void AddKindStateToSaveDump();
    // Reads the motion, play type and expression; once the files have loaded the
    // restored character plays them again.
    void ReadKindState(Zurad::GraphicInfoList* graphic, Zurad::BinaryReader* reader);
    void RestoreGraphic(Zurad::GraphicInfoList* graphic);
    bool PlayMotion(String* name, int32_t playType);
    bool SetExpression(String* name);
    Marot2DObject* get_Marot2D() { return _marot2D; }
    String* get_MotionName() { return _motionName; }
    String* get_ExpressionName() { return _expressionName; }

    static void Describe(ri2var::ClassBuilder<AdvGraphicObjectMarot2D>& c);
};
} // namespace Marot2D
