#pragma once

// Drawables: the textured triangle meshes of a model. Each frame a mesh blends
// its draw order, opacity and points (SetupInterpolate), carries the points
// through its target deformer (SetupTransform) and, in draw order, hands its
// triangles to the drawing parameters (Draw, DrawParam.h).

#include "Game/Marot2DCore/ModelData.h"

namespace Marot2D
{
struct ClipContext;
struct DrawDataContext;
struct DrawParam;

struct IDrawData : System::Object
{
    DrawDataID* GetDrawDataID();
    void SetDrawDataID(DrawDataID* id);
    DeformerID* GetTargetBaseDataID();
    ri2var::Array<DrawDataID*>* GetClipIDList();
    DrawDataContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DrawDataContext* drawContext);
    void SetupTransform(Marot2DModelContext* context, DrawDataContext* drawContext);
    int32_t GetDrawOrder(Marot2DModelContext* context, DrawDataContext* drawContext);
    void PreDraw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext);
    void Draw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext);
    static void Describe(ri2var::ClassBuilder<IDrawData>& c);
};

// A failure while setting up a drawable, naming it.
struct DrawDataException : System::Exception
{
    String* _drawDataId;

    static void Describe(ri2var::ClassBuilder<DrawDataException>& c);
};

struct DrawDataBase : System::Object
{
    static constexpr int32_t kDefaultDrawOrder = 500;
    // Draw orders a file may hold; the process-wide range never grows beyond them.
    static constexpr int32_t kDrawOrderLimit = 100000;

    // The draw orders of every model loaded in the process (always holding 500).
    static inline int32_t s_TotalMinOrder = kDefaultDrawOrder;
    static inline int32_t s_TotalMaxOrder = kDefaultDrawOrder;

    DrawDataID* _id;
    DeformerID* _targetId;
    PivotManager* _pivotManager;
    int32_t _averageDrawOrder;
    IntArray* _pivotDrawOrders;
    FloatArray* _pivotOpacities;
    ri2var::Array<DrawDataID*>* _clipIds; // null without clipping

    DrawDataID* GetDrawDataID() { return _id; }
    void SetDrawDataID(DrawDataID* id) { _id = id; }
    DeformerID* GetTargetBaseDataID() { return _targetId; }
    ri2var::Array<DrawDataID*>* GetClipIDList() { return _clipIds; }
    bool NeedsTransform() { return IsDeformerTarget(_targetId); }
    int32_t GetDrawOrder(Marot2DModelContext* context, DrawDataContext* drawContext);
    float GetOpacity(Marot2DModelContext* context, DrawDataContext* drawContext);
    void PreDraw(DrawParam*, Marot2DModelContext*, DrawDataContext*) {}

    // Virtual: what each kind of drawable does. The model's per-frame loops call
    // these (a class's table, not the interface's search).
    DrawDataContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DrawDataContext* drawContext);
    void SetupTransform(Marot2DModelContext* context, DrawDataContext* drawContext);
    void Draw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext);

    static int32_t GetTotalMinOrder() { return s_TotalMinOrder; }
    static int32_t GetTotalMaxOrder() { return s_TotalMaxOrder; }
    // Widens the process-wide range by a loaded model's draw orders.
    static void WidenDrawOrderRange(int32_t minimum, int32_t maximum);

    static void Describe(ri2var::ClassBuilder<DrawDataBase>& c);

protected:
    void ReadBase(MocReader* reader);
};

struct MeshDrawData : DrawDataBase
{
    static inline int32_t s_InstanceCount;

    int32_t _textureNo;
    int32_t _pointCount;
    int32_t _polygonCount;
    ShortArray* _indexArray;
    ri2var::Array<FloatArray*>* _pivotPoints;
    FloatArray* _uvs;
    int32_t _optionFlags;
    int32_t _optionValue; // the extra option value, -1 without one
    int32_t _colorCompositionType;
    bool _shaderVariant;
    Dictionary<String*, System::Object*>* _optionData;

    void Ctor();
    void Read(MocReader* reader);

    int32_t GetTextureNo() { return _textureNo; }
    int32_t GetPointCount() { return _pointCount; }

    DrawDataContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DrawDataContext* drawContext);
    void SetupTransform(Marot2DModelContext* context, DrawDataContext* drawContext);
    void Draw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext);

    static void Describe(ri2var::ClassBuilder<MeshDrawData>& c);

private:
    void TransformThroughTarget(Marot2DModelContext* context, DrawDataContext* drawContext);
    void CheckShape(MocReader* reader, IntArray* indices);
};

struct DrawDataContext : System::Object
{
    IDrawData* _drawData;
    int32_t _partsIndex;
    int32_t _drawOrder;
    float _opacity;
    BoolArray* _outside;
    float _partsOpacity;
    bool _available;
    float _baseOpacity;
    ClipContext* _clipContext;
    // Whether this frame blended the drawable anew (else its placement stands
    // while its target deformer's does).
    bool _changed;

    void Ctor(IDrawData* drawData);
    bool IsAvailable() { return _available && !(*_outside)[0]; }
    static void Describe(ri2var::ClassBuilder<DrawDataContext>& c);
};

struct MeshContext : DrawDataContext
{
    int32_t _targetIndex;
    FloatArray* _interpolatedPoints;
    FloatArray* _transformedPoints; // only when the mesh needs a transform
    FloatArray* _uvs;

    // The points to draw: transformed when the mesh has them, else interpolated.
    FloatArray* GetTransformedPoints()
    {
        return _transformedPoints != nullptr ? _transformedPoints : _interpolatedPoints;
    }
    static void Describe(ri2var::ClassBuilder<MeshContext>& c);
};
} // namespace Marot2D
