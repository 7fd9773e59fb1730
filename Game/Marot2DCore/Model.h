#pragma once

// The model the rest of the system holds. Marot2DModelBase: parameters and part
// opacities by identifier or index, the per-frame update, the loaded graph and
// why a load was refused. Marot2DRovedModel: a model loaded from the bytes of a
// model file and drawn through the engine, immediately (draw mode 0) or by
// submitting meshes to the cameras (draw mode 1).

#include "External/ManagedRuntime/IO.h"
#include "Game/Marot2DCore/ModelContext.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Textures/Texture2D.h"

namespace Marot2D
{
struct RovedDrawParam;

struct Marot2DModelBase : System::Object
{
    static constexpr int32_t kErrorEndMarkerMissing = 1;
    static constexpr int32_t kErrorVersionTooNew = 2;

    ModelRoot* _modelImpl;
    Marot2DModelContext* _modelContext;
    int32_t _errorFlags;

    void Ctor();

    float get_CanvasWidth();
    float get_CanvasHeight();
    int32_t get_ErrorFlags() { return _errorFlags; }
    ModelRoot* get_ModelRoot() { return _modelImpl; }
    void set_ModelRoot(ModelRoot* root) { _modelImpl = root; }
    Marot2DModelContext* get_ModelContext() { return _modelContext; }

    // ---- Parameters ----
    int32_t GetParameterIndex(String* id);
    float GetParameter(String* id) { return GetParameter(GetParameterIndex(id)); }
    float GetParameter(int32_t index) { return _modelContext->GetParamFloat(index); }
    void SetParameter(String* id, float value) { SetParameter(GetParameterIndex(id), value); }
    void SetParameter(int32_t index, float value) { _modelContext->SetParamFloat(index, value); }
    // v x w + (1 - w) x old.
    void BlendParameter(String* id, float value, float weight) { BlendParameter(GetParameterIndex(id), value, weight); }
    void BlendParameter(int32_t index, float value, float weight);
    // old + v x w.
    void AddParameter(String* id, float value, float weight) { AddParameter(GetParameterIndex(id), value, weight); }
    void AddParameter(int32_t index, float value, float weight);
    // old x ((v - 1) x w + 1).
    void MultiplyParameter(String* id, float value, float weight)
    {
        MultiplyParameter(GetParameterIndex(id), value, weight);
    }
    void MultiplyParameter(int32_t index, float value, float weight);
    void SaveParameters() { _modelContext->SaveParam(); }
    void LoadParameters() { _modelContext->LoadParam(); }

    // ---- Parts and drawables ----
    int32_t GetPartsIndex(PartsID* id) { return _modelContext->GetPartsDataIndex(id); }
    void SetPartsOpacity(String* id, float opacity);
    void SetPartsOpacity(int32_t index, float opacity);
    float GetPartsOpacity(int32_t index);
    int32_t GetDrawDataIndex(String* id);
    FloatArray* GetTransformedPoints(int32_t drawIndex);

    void Update() { _modelContext->Update(); }

    static void Describe(ri2var::ClassBuilder<Marot2DModelBase>& c);
};

struct Marot2DRovedModel : Marot2DModelBase
{
    static constexpr int32_t kDrawModeImmediate = 0;
    static constexpr int32_t kDrawModeMesh = 1;

    int32_t _drawMode;
    RovedDrawParam* _drawParam;

    // A new model with the file's graph; a refused file gives a model without
    // data (see ErrorFlags); the reader's exceptions pass to the caller.
    static Marot2DRovedModel* LoadModel(ri2var::Array<uint8_t>* bytes);
    static Marot2DRovedModel* LoadModel(System::IO::MemoryStream* stream);

    RovedDrawParam* GetDrawParam();
    int32_t GetDrawMode() { return _drawMode; }
    void SetDrawMode(int32_t mode);
    void SetLayer(int32_t layer);
    void SetTexture(int32_t textureNo, RovedEngine::Texture2D* texture);
    void SetMatrix(RovedEngine::Matrix4x4 matrix);
    // The parameters' work is done: deform, then draw the clipping masks.
    void Update();
    void Draw();
    void ReleaseDrawParam() { _drawParam = nullptr; }

    static void Describe(ri2var::ClassBuilder<Marot2DRovedModel>& c);
};
} // namespace Marot2D
