#pragma once

// The run-time state of one model: the parameter table, the part contexts, the
// deformers in dependency order and the drawables with their contexts, the
// draw-order buckets and the clipping manager; its initialisation after a load,
// the per-frame update and the draw loop. Marot2DModelBase (Model.h) is the
// model the rest of the system holds; this is what stands behind it.

#include "Game/Marot2DCore/Deformers.h"
#include "Game/Marot2DCore/DrawData.h"

namespace Marot2D
{
struct ClipManager;
struct Marot2DModelBase;

struct PartsContext : System::Object
{
    PartsData* _partsData;
    float _partsOpacity;

    void Ctor(PartsData* parts);
    static void Describe(ri2var::ClassBuilder<PartsContext>& c);
};

struct Marot2DModelContext : System::Object
{
    static constexpr int32_t kInitialParamCapacity = 32;
    static constexpr int32_t kMaxCombinations = 64;
    static constexpr float kNewParamMin = -1000000.0f;
    static constexpr float kNewParamMax = 1000000.0f;

    Marot2DModelBase* _model;
    int32_t _initVersion;
    bool _needSetup;

    // ---- Parameters: parallel arrays of one capacity ----
    ri2var::Array<ParamID*>* _paramIds;
    FloatArray* _paramValues;
    FloatArray* _lastParamValues;
    FloatArray* _paramMins;
    FloatArray* _paramMaxes;
    BoolArray* _updatedFlags;
    int32_t _paramCount;
    FloatArray* _savedParamValues;

    // ---- Graph lists, contexts at the same indices ----
    List<PartsData*>* _parts;
    List<PartsContext*>* _partsContexts;
    List<DeformerBase*>* _deformers;
    List<DeformerContext*>* _deformerContexts;
    List<IDrawData*>* _drawDataList;
    List<DrawDataContext*>* _drawContexts;

    // ---- Draw-order buckets (absent until the first update) ----
    ShortArray* _orderListFirst;
    ShortArray* _orderListLast;
    ShortArray* _nextList;
    // The process-wide draw-order range the buckets were filled for.
    int32_t _orderMinimum;
    int32_t _orderMaximum;

    ClipManager* _clipManager;

    // ---- Scratch of the keyform blends ----
    ShortArray* _pivotTableIndices;  // 65: the combinations and the terminator
    FloatArray* _pivotWeights;       // 10: the interpolated parameters' t and the terminator
    FloatArray* _combinationWeights; // 64: each combination's weight, for five or more parameters

    void Ctor(Marot2DModelBase* model);

    // ---- Parameters ----
    // The index of the parameter, created (value 0, range +-1,000,000) when absent.
    int32_t GetParamIndex(ParamID* id);
    int32_t AddFloatParam(ParamID* id, float value, float minimum, float maximum);
    float GetParamFloat(int32_t index) { return (*_paramValues)[index]; }
    // Stores the value clamped to the range, NaN as 0 first.
    void SetParamFloat(int32_t index, float value);
    float GetParamMin(int32_t index) { return (*_paramMins)[index]; }
    float GetParamMax(int32_t index) { return (*_paramMaxes)[index]; }
    bool IsParamUpdated(int32_t index) { return (*_updatedFlags)[index]; }
    void SaveParam();
    void LoadParam();

    // ---- Lookups (by identity, from the last index to the first) ----
    int32_t GetDeformerIndex(DeformerID* id);
    int32_t GetDrawDataIndex(DrawDataID* id);
    int32_t GetPartsDataIndex(PartsID* id);
    DeformerBase* GetDeformer(int32_t index) { return _deformers->get_Item(index); }
    DeformerContext* GetDeformerContext(int32_t index) { return _deformerContexts->get_Item(index); }
    IDrawData* GetDrawData(int32_t index) { return _drawDataList->get_Item(index); }
    DrawDataContext* GetDrawContext(int32_t index) { return _drawContexts->get_Item(index); }
    PartsContext* GetPartsContext(int32_t index) { return _partsContexts->get_Item(index); }
    int32_t GetInitVersion() { return _initVersion; }
    bool RequireSetup() { return _needSetup; }

    // ---- Life cycle ----
    void Init();
    // An update in which no parameter changed (and the draw-order range stayed)
    // leaves everything as the last update made it: it would compute the same.
    void Update();
    void PreDraw(DrawParam* drawParam);
    void Draw(DrawParam* drawParam);

    static void Describe(ri2var::ClassBuilder<Marot2DModelContext>& c);

private:
    void Release();
    void GrowParams();
    void AddPart(PartsData* parts, int32_t partIndex, List<DeformerBase*>* pendingDeformers,
                 List<DeformerContext*>* pendingContexts);
    void OrderDeformers(List<DeformerBase*>* pending, List<DeformerContext*>* pendingContexts);
    void MakeDrawDataIdsUnique();
    void CheckDeformerIds();
    // Notes the changed parameters; whether any changed (or are new).
    bool NoteChangedParams();
    void PrepareOrderBuckets(int32_t minimum, int32_t maximum);
    void UpdateDeformers();
    void UpdateDrawData(int32_t minimum);
};
} // namespace Marot2D
