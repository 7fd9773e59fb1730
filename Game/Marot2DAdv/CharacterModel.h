#pragma once

// One loaded character of the story: the model with its textures, the motion
// groups with their motions and sounds, the expressions, hit areas, pose and
// physics read from the files of its model description, the placement matrix
// that maps the model canvas into world units, and the motion player that keeps
// motions running by play type (0 stop, 1 loop, 2 then a random motion of the
// default group, 3 stop and never restart the same motion, 4 then a random
// motion of the same group).

#include "Game/ADV/Asset/AssetFile.h"
#include "Game/Marot2DAdv/ModelDescription.h"
#include "Game/Marot2DFramework/Expression.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Rect.h"

namespace Marot2D
{
struct Marot2DMotionEntry : System::Object
{
    String* _name;
    String* _groupName;
    Marot2DMotionFile* _plain;
    Marot2DMotionFile* _described;
    Zurad::AssetFile* _sound;
    bool _inDefaultGroup;

    static void Describe(ri2var::ClassBuilder<Marot2DMotionEntry>& c);
};

using Marot2DMotionGroup = Dictionary<String*, Marot2DMotionEntry*>;

struct Marot2DMotionPlayback : System::Object
{
    Marot2DMotionEntry* _entry;
    int32_t _playType;
    bool _finished;

    void Ctor(Marot2DMotionEntry* entry, int32_t playType);
    static void Describe(ri2var::ClassBuilder<Marot2DMotionPlayback>& c);
};

struct Marot2DCharacterModel : System::Object
{
    static constexpr int32_t kPlayOnce = 0;
    static constexpr int32_t kPlayLoop = 1;
    static constexpr int32_t kPlayRandomDefault = 2;
    static constexpr int32_t kPlayNoReplay = 3;
    static constexpr int32_t kPlayRandomSameGroup = 4;

    Dictionary<String*, String*>* _hitAreas;
    Zurad::AssetFileAction* _motionSoundCallback;
    float _width;
    float _height;
    String* _defaultGroupName;
    Marot2DRovedModel* _model;
    Dictionary<String*, Marot2DMotionGroup*>* _motionGroups;
    Marot2DMotionQueue* _mainQueue;
    Dictionary<String*, FacialExpression*>* _expressions;
    Marot2DMotionQueue* _expressionQueue;
    String* _expressionName;
    InstantPartsPose* _pose;
    FrameworkPhysics* _physics;
    RovedEngine::Matrix4x4 _placement;
    float _pixelsPerUnit;
    Marot2DMotionPlayback* _current;
    bool _firstFrameDone;

    // Loads every file of the description file (its sub-files); the model is
    // missing (null) when the description brought no files along.
    void Ctor(Zurad::AssetFile* descriptionFile, Marot2DSettings* settings, int32_t layer, float pixelsPerUnit);
    void Load(Zurad::AssetFile* descriptionFile, Marot2DSettings* settings);

    // ---- Motion player ----
    bool PlayGroup(String* groupName);
    bool PlayMotion(String* name, int32_t playType);
    void RestartCurrent();
    void UpdateMotionEnd();
    bool InDefaultGroup() { return _current != nullptr && _current->_entry->_inDefaultGroup; }
    Marot2DMotionEntry* FindMotion(String* name);
    static bool NeedsRestart(String* currentName, String* requestedName, int32_t playType);

    // ---- Expressions and parameters ----
    bool SetExpression(String* name);
    void ClearExpression();
    void SetParameter(String* id, float value) { _model->SetParameter(id, value); }
    void BlendParameter(String* id, float value, float weight) { _model->BlendParameter(id, value, weight); }
    void SetBaseColor(RovedEngine::Color color);

    // ---- Hit areas ----
    bool GetAreaRect(String* drawableId, RovedEngine::Matrix4x4 localToWorld, RovedEngine::Rect& rect);
    // The rectangle of every hit area the model has, under the area's name.
    Dictionary<String*, RovedEngine::Rect>* GetAllAreaRects(RovedEngine::Matrix4x4 localToWorld);
    bool GetBounds(RovedEngine::Matrix4x4 localToWorld, RovedEngine::Rect& rect);
    bool HitTest(String* areaName, RovedEngine::Matrix4x4 localToWorld, RovedEngine::Vector2 point);

    float get_Width() { return _width; }
    float get_Height() { return _height; }
    Marot2DRovedModel* get_Model() { return _model; }
    float get_PixelsPerUnit() { return _pixelsPerUnit; }
    bool get_FirstFrameDone() { return _firstFrameDone; }
    void set_FirstFrameDone(bool value) { _firstFrameDone = value; }
    String* get_DefaultGroupName() { return _defaultGroupName; }
    String* get_ExpressionName() { return _expressionName; }
    RovedEngine::Matrix4x4 get_Placement() { return _placement; }
    Marot2DMotionPlayback* get_CurrentPlayback() { return _current; }
    Marot2DMotionQueue* get_MainQueue() { return _mainQueue; }
    Marot2DMotionQueue* get_ExpressionQueue() { return _expressionQueue; }
    InstantPartsPose* get_Pose() { return _pose; }
    FrameworkPhysics* get_Physics() { return _physics; }
    void set_MotionSoundCallback(Zurad::AssetFileAction* callback) { _motionSoundCallback = callback; }

    static void Describe(ri2var::ClassBuilder<Marot2DCharacterModel>& c);

private:
    void LoadMotions(Marot2DSubFiles* files, Marot2DJsonValue* motions, Marot2DSettings* settings);
    void LoadExpressions(Marot2DSubFiles* files, Marot2DJsonValue* expressions);
    void LoadInitialValues(Marot2DJsonValue* description);
    void AddEntry(String* groupName, Marot2DMotionGroup* group, String* filePath, Marot2DMotionFile* described,
                  Marot2DMotionFile* plain, Zurad::AssetFile* sound);
    void BuildPlacement();
    void BeginEntry(Marot2DMotionEntry* entry, int32_t playType);
    Marot2DMotionEntry* PickRandom(String* groupName);
};
} // namespace Marot2D
