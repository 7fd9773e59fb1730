#pragma once

// The classes of a model file's object graph that are plain data: the root with
// the parameter definitions and the parts, the pivots every keyed object depends
// on, and the rotation keyform. Each reads its fields in file order
// (IMocReadable). The graph is immutable after loading; what changes per frame
// lives in the contexts of the model context.

#include "Game/Marot2DCore/Ids.h"
#include "Game/Marot2DCore/MocReader.h"

namespace Marot2D
{
struct Marot2DModelContext;
struct DeformerBase;
struct IDrawData;

// ---- Read helpers of the classes ----

// One object of class T (or null); another class raises InvalidCastException.
template <typename T> T* ReadAs(MocReader* reader)
{
    return ri2var::Cast<T>(reader->ReadObject());
}

// An object list whose elements must be T; null or another value raises
// NullReferenceException, an element of another class InvalidCastException.
template <typename T> ri2var::Array<T*>* ReadArrayOf(MocReader* reader)
{
    auto* list = ri2var::As<ObjectList>(reader->ReadObject());
    if (list == nullptr)
        ri2var::RaiseNullReference();
    auto* array = ri2var::NewArray<T*>(uintptr_t(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
        array->Data()[i] = ri2var::Cast<T>(list->get_Item(i));
    return array;
}

// ---- Parameters ----

struct ParamDef : System::Object
{
    float _minValue;
    float _maxValue;
    float _defaultValue;
    ParamID* _paramId;

    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<ParamDef>& c);
};

struct ParamDefSet : System::Object
{
    ri2var::Array<ParamDef*>* _paramDefs;

    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<ParamDefSet>& c);
};

// The pivots of one parameter on one keyed object, with what the last pivot
// search found (Interpolator.cpp).
struct ParamPivots : System::Object
{
    static constexpr int32_t kParamIndexNotInit = -2;

    ParamID* _paramId;
    int32_t _pivotCount;
    FloatArray* _pivotValues;
    int32_t _paramIndex;       // cached index into the model's parameters, -2 not looked up
    int32_t _indexInitVersion; // the context's initialisation count when cached, -1 never
    int32_t _tmpPivotIndex;
    float _tmpT;

    void Ctor();
    void Read(MocReader* reader);
    // The parameter's index in the context, cached per initialisation.
    int32_t ParamIndex(Marot2DModelContext* context);
    static void Describe(ri2var::ClassBuilder<ParamPivots>& c);
};

struct PivotManager : System::Object
{
    ri2var::Array<ParamPivots*>* _paramPivots;
    // The product of the pivot counts: how many keyforms the owner holds.
    int32_t _keyformCount;

    void Read(MocReader* reader);

    // Interpolator.cpp.
    bool CheckParamUpdated(Marot2DModelContext* context);
    int32_t CalcPivotValues(Marot2DModelContext* context, BoolArray* outside);
    // False, after the log lines, when the combinations do not fit the index
    // array (more than six parameters between pivots).
    bool CalcPivotIndices(ShortArray* indices, FloatArray* weights, int32_t interpolated);

    static void Describe(ri2var::ClassBuilder<PivotManager>& c);
};

// Raises the format error naming the owner when a keyform array holds fewer
// than the pivots need (count) or a value array fewer than minimum elements.
void CheckKeyformCount(String* owner, int32_t available, int32_t needed);

// ---- Rotation keyform ----

struct AffineForm : System::Object
{
    float _originX;
    float _originY;
    float _scaleX;
    float _scaleY;
    float _rotationDeg;
    bool _reflectX;
    bool _reflectY;

    void Ctor();
    void Read(MocReader* reader);
    void Init(AffineForm* other);
    static void Describe(ri2var::ClassBuilder<AffineForm>& c);
};

// ---- Parts and root ----

struct PartsData : System::Object
{
    static inline int32_t s_InstanceCount;

    bool _locked;
    bool _visible;
    PartsID* _partsId;
    ri2var::Array<DeformerBase*>* _deformers;
    ri2var::Array<IDrawData*>* _drawData;

    void Ctor();
    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<PartsData>& c);
};

// The alternative part record: no flags, drawables before deformers. The
// model's part list does not take it.
struct PartsDataAlt : System::Object
{
    static inline int32_t s_InstanceCount;

    int32_t _slot;
    PartsID* _partsId;
    ri2var::Array<IDrawData*>* _drawData;
    ri2var::Array<DeformerBase*>* _deformers;

    void Ctor();
    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<PartsDataAlt>& c);
};

struct ModelRoot : System::Object
{
    static inline int32_t s_InstanceCount;

    ParamDefSet* _paramDefSet;
    List<PartsData*>* _parts;
    int32_t _canvasWidth;
    int32_t _canvasHeight;

    void Ctor();
    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<ModelRoot>& c);
};
} // namespace Marot2D
