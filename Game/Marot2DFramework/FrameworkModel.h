#pragma once

// A base for applications' characters: the model with its placement matrix, its
// motions and expressions by name, two priority queues (motions, expressions),
// physics and pose, all loaded through one replaceable platform loader. The
// story's characters do not use it (they load from their description's
// sub-files); nothing installs a loader, an application brings its own.

#include "Game/Marot2DFramework/Expression.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Game/Marot2DFramework/Matrices.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"

namespace Marot2D
{
// Where a framework model's files come from.
struct PlatformLoader : System::Object
{
    ByteArray* ReadBytes(String* path);
    // For applications; the framework itself reads only bytes, models and textures.
    String* ReadText(String* path);
    Marot2DModelBase* ReadModel(String* path);
    void ReadTexture(Marot2DModelBase* model, int32_t textureNumber, String* path);
    void WriteLog(String* message);
    static void Describe(ri2var::ClassBuilder<PlatformLoader>& c);
};

struct FrameworkModel : System::Object
{
    static inline PlatformLoader* s_Loader = nullptr; // static storage: seen by the collector

    Marot2DModelBase* _model;
    CanvasPlacementMatrix* _modelMatrix;
    Dictionary<String*, FacialExpression*>* _expressions;
    Dictionary<String*, Marot2DMotionFile*>* _motions;
    PriorityMotionManager* _mainMotionManager;
    PriorityMotionManager* _expressionManager;
    FrameworkPhysics* _physics;
    PartsPose* _pose;
    bool _debugLog;
    // Kept for subclasses; the base never reads them.
    bool _initialized;
    bool _updating;
    bool _lipSync;
    float _lipSyncValue;
    RovedEngine::Vector3 _acceleration;
    RovedEngine::Vector2 _drag;

    void Ctor();
    static PlatformLoader* get_Loader() { return s_Loader; }
    static void set_Loader(PlatformLoader* loader) { s_Loader = loader; }

    // ---- Loading (through the loader) ----
    void LoadModelFile(String* path);
    void LoadTextureFile(int32_t number, String* path);
    // Stored under the name unless it is null.
    Marot2DMotionFile* LoadMotionFile(String* name, String* path);
    void LoadExpressionFile(String* name, String* path);
    void LoadPhysicsFile(String* path);
    void LoadPoseFile(String* path);

    // ---- Drawables ----
    // The drawable's rectangle in canvas units; false (all 0) for one the model lacks.
    bool DrawableRect(String* drawableId, float& left, float& right, float& top, float& bottom);
    // The point (in the model matrix's space) inside the drawable's rectangle.
    bool HitTestDrawable(String* drawableId, float x, float y);

    Marot2DModelBase* get_Model() { return _model; }
    CanvasPlacementMatrix* get_ModelMatrix() { return _modelMatrix; }
    PriorityMotionManager* get_MainMotionManager() { return _mainMotionManager; }
    PriorityMotionManager* get_ExpressionManager() { return _expressionManager; }
    Dictionary<String*, FacialExpression*>* get_Expressions() { return _expressions; }
    Dictionary<String*, Marot2DMotionFile*>* get_Motions() { return _motions; }
    FrameworkPhysics* get_Physics() { return _physics; }
    PartsPose* get_Pose() { return _pose; }
    bool get_DebugLog() { return _debugLog; }
    void set_DebugLog(bool value) { _debugLog = value; }
    bool get_Initialized() { return _initialized; }
    void set_Initialized(bool value) { _initialized = value; }
    bool get_Updating() { return _updating; }
    void set_Updating(bool value) { _updating = value; }
    void set_LipSync(bool value) { _lipSync = value; }
    void set_LipSyncValue(float value) { _lipSyncValue = value; }
    void set_Acceleration(RovedEngine::Vector3 value) { _acceleration = value; }
    void set_Drag(RovedEngine::Vector2 value) { _drag = value; }

    static void Describe(ri2var::ClassBuilder<FrameworkModel>& c);

private:
    void LogLoad(const char* format, String* path);
    String* ReadUtf8(String* path);
};
} // namespace Marot2D
