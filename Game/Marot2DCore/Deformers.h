#pragma once

// Deformers move points. Each names its own identifier and the deformer it is
// attached to (its target); a point in a deformer's space is carried through it
// and then through its target, up to the canvas. Every frame each deformer blends
// its keyforms (SetupInterpolate) and then places the result in canvas space
// through its target (SetupTransform); a deformer attached to another keeps its
// already transformed grid or form, so a point goes through it in one step.
// The warp deformer maps the unit square onto a grid of points; the rotation
// deformer is an origin with an angle, scale and reflections.

#include "Game/Marot2DCore/ModelData.h"

namespace Marot2D
{
struct DeformerContext;

struct DeformerBase : System::Object
{
    static constexpr int32_t kTypeRotation = 1;
    static constexpr int32_t kTypeWarp = 2;

    DeformerID* _id;
    DeformerID* _targetId;
    PivotManager* _pivotManager;
    FloatArray* _pivotOpacities; // one per keyform; null before format version 10

    DeformerID* GetId() { return _id; }
    DeformerID* GetTargetId() { return _targetId; }
    bool NeedsTransform() { return IsDeformerTarget(_targetId); }

    // Virtual: the kind's own context, blend, placement, point transform and kind.
    DeformerContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext);
    void SetupTransform(Marot2DModelContext* context, DeformerContext* deformerContext);
    void TransformPoints(Marot2DModelContext* context, DeformerContext* deformerContext, FloatArray* source,
                         FloatArray* destination, int32_t pointCount, int32_t offset, int32_t stride);
    int32_t GetDeformerType();

    static void Describe(ri2var::ClassBuilder<DeformerBase>& c);

protected:
    // The two identifiers, read first by both kinds.
    void ReadIds(MocReader* reader);
    // The pivot opacities, read last (version 10 and later).
    void ReadOpacities(MocReader* reader);
    // A frame's blending begun: the context's changed flag cleared and, when the
    // parameters moved, the pivots prepared (the context noting whether a value
    // lies outside them). How many combinations to blend; negative when there is
    // nothing to blend (the parameters did not move, or too many did).
    int32_t PrepareInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext, BoolArray*& outside);
    // Context opacity: the blended pivot opacities, or 1 without them.
    void InterpolateOpacity(Marot2DModelContext* context, DeformerContext* deformerContext, int32_t interpolated);
    // The target's index, looked up once per model-context initialisation; -1 when absent.
    int32_t TargetIndex(Marot2DModelContext* context, DeformerContext* deformerContext);
    // Whether the placement must be worked out again: the deformer or its target
    // changed this frame, or the model was just initialised.
    bool NeedsPlacing(Marot2DModelContext* context, DeformerContext* deformerContext);
};

struct DeformerContext : System::Object
{
    DeformerBase* _deformer;
    int32_t _partsIndex;
    bool _outside;
    bool _available;
    float _totalScale;
    float _opacity;
    float _totalOpacity;
    int32_t _targetIndex;
    // Whether this frame blended or placed the deformer anew: what is attached to
    // it must be placed again too. An unchanged deformer keeps last frame's placement.
    bool _changed;

    void Ctor(DeformerBase* deformer);
    bool IsOutsideParam() { return _outside; }
    bool IsAvailable() { return _available; }
    static void Describe(ri2var::ClassBuilder<DeformerContext>& c);
};

// ---- Rotation ----

struct RotationContext : DeformerContext
{
    AffineForm* _interpolatedAffine;
    AffineForm* _transformedAffine; // only when the deformer needs a transform
    // The sine and cosine of the placed form's angle, and that angle (NaN: none yet).
    float _sineAngle;
    float _sine;
    float _cosine;

    static void Describe(ri2var::ClassBuilder<RotationContext>& c);
};

struct RotationDeformer : DeformerBase
{
    ri2var::Array<AffineForm*>* _affines;

    // Scratch shared by all rotation deformers (single-threaded by design).
    static inline FloatArray* s_Origin; // static storage: seen by the collector
    static inline FloatArray* s_Direction;
    static inline FloatArray* s_DirectionResult;
    static inline FloatArray* s_TransformedOrigin;
    static inline FloatArray* s_Probe;
    static inline FloatArray* s_TransformedProbe;
    static inline BoolArray* s_Outside;

    void Read(MocReader* reader);
    DeformerContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext);
    void SetupTransform(Marot2DModelContext* context, DeformerContext* deformerContext);
    void TransformPoints(Marot2DModelContext* context, DeformerContext* deformerContext, FloatArray* source,
                         FloatArray* destination, int32_t pointCount, int32_t offset, int32_t stride);
    int32_t GetDeformerType() { return kTypeRotation; }

    // The direction of d at origin O seen through the target: T(O + m d) - T(O)
    // for the first m of 1, 0.1, ... that moves the point (or minus the same
    // backwards); the result keeps its contents after ten tries.
    static void GetDirectionOnTarget(Marot2DModelContext* context, DeformerBase* target, DeformerContext* targetContext,
                                     FloatArray* origin, FloatArray* direction, FloatArray* result);

    static void Describe(ri2var::ClassBuilder<RotationDeformer>& c);
};

// ---- Warp ----

struct WarpContext : DeformerContext
{
    FloatArray* _interpolatedPoints;
    FloatArray* _transformedPoints; // only when the deformer needs a transform

    static void Describe(ri2var::ClassBuilder<WarpContext>& c);
};

struct WarpDeformer : DeformerBase
{
    int32_t _row; // cells along y
    int32_t _col; // cells along x
    ri2var::Array<FloatArray*>* _pivotPoints;

    static inline BoolArray* s_Outside;

    int32_t GetPointCount() { return (_col + 1) * (_row + 1); }

    void Read(MocReader* reader);
    DeformerContext* CreateContext(Marot2DModelContext* context);
    void SetupInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext);
    void SetupTransform(Marot2DModelContext* context, DeformerContext* deformerContext);
    void TransformPoints(Marot2DModelContext* context, DeformerContext* deformerContext, FloatArray* source,
                         FloatArray* destination, int32_t pointCount, int32_t offset, int32_t stride);
    int32_t GetDeformerType() { return kTypeWarp; }

    // Maps unit-square points through a grid of (columns + 1) x (rows + 1)
    // points; points outside go through the grid's affine ring.
    static void TransformGrid(FloatArray* source, FloatArray* destination, int32_t pointCount, int32_t offset,
                              int32_t stride, FloatArray* grid, int32_t columns, int32_t rows);

    static void Describe(ri2var::ClassBuilder<WarpDeformer>& c);
};
} // namespace Marot2D
