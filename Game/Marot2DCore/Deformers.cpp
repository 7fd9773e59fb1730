/*
 * Blends the keyforms of a model's deformers for the current parameters and maps points through
 * the result, either by a scaled rotation about an origin or by a warped grid. A deformer holds
 * the data read from the file; per-frame state lives in the context that CreateContext makes.
 * SetupInterpolate fills the context, SetupTransform places it in the space of its target
 * deformer, and TransformPoints then serves whatever hangs off it. A target has to be set up
 * before its dependants, which read its state. Rotations share static scratch arrays, so their
 * set-up must not run on two threads at once.
 */
#include "Game/Marot2DCore/Deformers.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/Interpolator.h"
#include "Game/Marot2DCore/Marot2DLibrary.h"

#include <cmath>
#include <limits>

using namespace ri2var;

namespace Marot2D
{
namespace
{
// Raises IndexOutOfRangeException unless every point visited (index offset,
// offset + stride, ... while below pointCount x stride, with the element after
// it) lies in the array.
void CheckPointRange(FloatArray* array, int32_t pointCount, int32_t offset, int32_t stride)
{
    if (array == nullptr)
        RaiseNullReference();
    // Widened to 64 bits so the product cannot overflow. Three points with stride 2 from offset 0
    // give end 6 and last 4, so the array needs at least 6 floats.
    const int64_t end = int64_t(pointCount) * stride;
    if (offset < 0 || stride < 1)
        RaiseIndexOutOfRange();
    if (offset >= end)
        return;
    const int64_t last = offset + (end - 1 - offset) / stride * stride;
    if (last + 1 >= int64_t(array->Length()))
        RaiseIndexOutOfRange();
}

FloatArray* EnsureScratch(FloatArray*& array)
{
    if (array == nullptr)
        array = NewArray<float>(2);
    return array;
}

BoolArray* EnsureFlag(BoolArray*& array)
{
    if (array == nullptr)
        array = NewArray<bool>(1);
    return array;
}
} // namespace

// ---- Base ----

DeformerContext* DeformerBase::CreateContext(Marot2DModelContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DeformerBase::CreateContext>());
}

void DeformerBase::SetupInterpolate(Marot2DModelContext*, DeformerContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DeformerBase::SetupInterpolate>());
}

void DeformerBase::SetupTransform(Marot2DModelContext*, DeformerContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DeformerBase::SetupTransform>());
}

void DeformerBase::TransformPoints(Marot2DModelContext*, DeformerContext*, FloatArray*, FloatArray*, int32_t, int32_t,
                                   int32_t)
{
    RaiseMissingImplementation(this, MethodOf<&DeformerBase::TransformPoints>());
}

int32_t DeformerBase::GetDeformerType()
{
    RaiseMissingImplementation(this, MethodOf<&DeformerBase::GetDeformerType>());
}

void DeformerBase::ReadIds(MocReader* reader)
{
    _id = ReadAs<DeformerID>(reader);
    _targetId = ReadAs<DeformerID>(reader);
}

// Reads one opacity per keyform. The null check on _pivotManager comes before the version test, so
// it holds for old files too; both Read methods use _pivotManager->_keyformCount after this call
// and depend on that check.
void DeformerBase::ReadOpacities(MocReader* reader)
{
    if (_pivotManager == nullptr)
        ThrowFormatError(Vocabulary::kKeyformsShort, _id);
    // Formats below 10 carry no opacities; InterpolateOpacity uses 1 when there is no array.
    if (reader->get_FormatVersion() < 10)
        return;
    _pivotOpacities = reader->ReadFloatArray();
    CheckKeyformCount(_id != nullptr ? _id->ToString() : nullptr, int32_t(_pivotOpacities->Length()),
                      _pivotManager->_keyformCount);
}

int32_t DeformerBase::PrepareInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext,
                                         BoolArray*& outside)
{
    // Cleared at the start of the set-up, so it is true afterwards only if this deformer blended
    // or was placed again.
    deformerContext->_changed = false;
    // When no parameter moved, the context still holds the earlier blend. The callers blend only
    // when the result is zero or more.
    if (!_pivotManager->CheckParamUpdated(context))
        return Interpolator::kTooManyCombinations;
    // The flag array is static and shared by the deformers of a type, so a value left by the
    // previous one must be wiped.
    EnsureFlag(outside);
    (*outside)[0] = false;
    const int32_t interpolated = Interpolator::Prepare(context, _pivotManager, outside);
    deformerContext->_outside = (*outside)[0];
    return interpolated;
}

void DeformerBase::InterpolateOpacity(Marot2DModelContext* context, DeformerContext* deformerContext,
                                      int32_t interpolated)
{
    deformerContext->_opacity =
        _pivotOpacities != nullptr ? Interpolator::BlendFloat(context, interpolated, _pivotOpacities) : 1.0f;
}

int32_t DeformerBase::TargetIndex(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    if (deformerContext->_targetIndex == ParamPivots::kParamIndexNotInit)
        deformerContext->_targetIndex = context->GetDeformerIndex(_targetId);
    return deformerContext->_targetIndex;
}

// Says whether SetupTransform has work to do: after an own blend, when the model asks for a full
// set-up, or when the target moved while the own parameters stood still.
bool DeformerBase::NeedsPlacing(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    if (deformerContext->_changed || context->RequireSetup())
        return true;
    if (!NeedsTransform() || deformerContext->_targetIndex < 0)
        return false;
    // Correct only if the target's SetupTransform has already run this frame, as that is where its
    // _changed gets its final value.
    return context->GetDeformerContext(deformerContext->_targetIndex)->_changed;
}

void DeformerBase::Describe(ClassBuilder<DeformerBase>& c)
{
    using Self = DeformerBase;
    c.Name("Marot2D", "DeformerBase")
        .Abstract()
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_id, kFieldPrivate)
        .RI2VAR_FIELD(_targetId, kFieldPrivate)
        .RI2VAR_FIELD(_pivotManager, kFieldPrivate)
        .RI2VAR_FIELD(_pivotOpacities, kFieldPrivate)
        .RI2VAR_METHOD(GetId)
        .RI2VAR_METHOD(GetTargetId)
        .RI2VAR_METHOD(NeedsTransform)
        .RI2VAR_VIRTUAL(CreateContext)
        .RI2VAR_VIRTUAL(SetupInterpolate)
        .RI2VAR_VIRTUAL(SetupTransform)
        .RI2VAR_VIRTUAL(TransformPoints)
        .RI2VAR_VIRTUAL(GetDeformerType);
}

void DeformerContext::Ctor(DeformerBase* deformer)
{
    _deformer = deformer;
    _available = true;
    // The factors start at 1 so that they are neutral when a dependant multiplies them. A warp
    // with no target never writes _totalScale, so the 1 set here is what it passes on.
    _totalScale = 1.0f;
    _opacity = 1.0f;
    _totalOpacity = 1.0f;
    _targetIndex = ParamPivots::kParamIndexNotInit;
}

void DeformerContext::Describe(ClassBuilder<DeformerContext>& c)
{
    using Self = DeformerContext;
    c.Name("Marot2D", "DeformerContext")
        .RI2VAR_FIELD(_deformer, kFieldPrivate)
        .RI2VAR_FIELD(_partsIndex, kFieldPrivate)
        .RI2VAR_FIELD(_outside, kFieldPrivate)
        .RI2VAR_FIELD(_available, kFieldPrivate)
        .RI2VAR_FIELD(_totalScale, kFieldPrivate)
        .RI2VAR_FIELD(_opacity, kFieldPrivate)
        .RI2VAR_FIELD(_totalOpacity, kFieldPrivate)
        .RI2VAR_FIELD(_targetIndex, kFieldPrivate)
        .RI2VAR_FIELD(_changed, kFieldPrivate)
        .Constructor<&DeformerContext::Ctor>()
        .RI2VAR_METHOD(IsOutsideParam)
        .RI2VAR_METHOD(IsAvailable);
}

// ---- Rotation ----

void RotationContext::Describe(ClassBuilder<RotationContext>& c)
{
    using Self = RotationContext;
    c.Name("Marot2D", "RotationContext")
        .Parent<DeformerContext>()
        .RI2VAR_FIELD(_interpolatedAffine, kFieldPrivate)
        .RI2VAR_FIELD(_transformedAffine, kFieldPrivate)
        .RI2VAR_FIELD(_sineAngle, kFieldPrivate)
        .RI2VAR_FIELD(_sine, kFieldPrivate)
        .RI2VAR_FIELD(_cosine, kFieldPrivate);
}

// The calls follow the order of the data in the file. ReadOpacities also proves _pivotManager
// non-null, so it has to come before the count check.
void RotationDeformer::Read(MocReader* reader)
{
    ReadIds(reader);
    _pivotManager = ReadAs<PivotManager>(reader);
    _affines = ReadArrayOf<AffineForm>(reader);
    ReadOpacities(reader);
    CheckKeyformCount(_id != nullptr ? _id->ToString() : nullptr, int32_t(_affines->Length()),
                      _pivotManager->_keyformCount);
}

DeformerContext* RotationDeformer::CreateContext(Marot2DModelContext*)
{
    auto* context = New<RotationContext>(static_cast<DeformerBase*>(this));
    // NaN equals nothing, not even itself, so the first TransformPoints finds the cached angle
    // stale and computes sine and cosine.
    context->_sineAngle = std::numeric_limits<float>::quiet_NaN();
    context->_interpolatedAffine = New<AffineForm>();
    // Whether this form exists is how TransformPoints later chooses: with a target the placed
    // form, without one the interpolated form.
    if (NeedsTransform())
        context->_transformedAffine = New<AffineForm>();
    return context;
}

void RotationDeformer::SetupInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    const int32_t interpolated = PrepareInterpolate(context, deformerContext, s_Outside);
    if (interpolated < 0)
        return;
    auto* rotation = static_cast<RotationContext*>(deformerContext);
    InterpolateOpacity(context, rotation, interpolated);
    Interpolator::BlendForm(context, interpolated, _affines, rotation->_interpolatedAffine);
    rotation->_changed = true;
}

// Finds how the target turns a direction at origin by measuring: it sends origin and a point a
// little along the direction through the target and takes the difference. The result is a vector
// on the target's side, of no fixed length, used for its angle.
void RotationDeformer::GetDirectionOnTarget(Marot2DModelContext* context, DeformerBase* target,
                                            DeformerContext* targetContext, FloatArray* origin, FloatArray* direction,
                                            FloatArray* result)
{
    auto transform = [&](FloatArray* points)
    { CallVirtual<&DeformerBase::TransformPoints>(target, context, targetContext, points, points, 1, 0, 2); };
    // A copy, because origin itself must stay untransformed for the probes and for the caller.
    FloatArray* base = EnsureScratch(s_TransformedOrigin);
    (*base)[0] = (*origin)[0];
    (*base)[1] = (*origin)[1];
    transform(base);
    FloatArray* probe = EnsureScratch(s_TransformedProbe);
    float m = 1.0f;
    for (int32_t attempt = 0; attempt < 10; ++attempt)
    {
        // If the forward step does not move the transformed point, the step backwards is tried,
        // and its difference is negated so the result still follows the direction.
        for (const float sign : {1.0f, -1.0f})
        {
            (*probe)[0] = (*origin)[0] + sign * m * (*direction)[0];
            (*probe)[1] = (*origin)[1] + sign * m * (*direction)[1];
            transform(probe);
            const float hx = (*probe)[0] - (*base)[0];
            const float hy = (*probe)[1] - (*base)[1];
            if (hx != 0.0f || hy != 0.0f)
            {
                (*result)[0] = sign * hx;
                (*result)[1] = sign * hy;
                return;
            }
        }
        // Both steps collapsed onto the base point, so a step ten times shorter follows; ten
        // attempts go from 1 down to about 1e-9 times the direction.
        m *= 0.1f;
    }
}

void RotationDeformer::SetupTransform(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    auto* rotation = static_cast<RotationContext*>(deformerContext);
    if (!NeedsPlacing(context, rotation))
        return;
    // Also set when only the target moved, so that the change reaches the deformers that hang off
    // this one.
    rotation->_changed = true;
    AffineForm* interpolated = rotation->_interpolatedAffine;
    rotation->_available = true;
    if (!NeedsTransform())
    {
        rotation->_totalScale = interpolated->_scaleX;
        rotation->_totalOpacity = rotation->_opacity;
        return;
    }
    const int32_t targetIndex = TargetIndex(context, rotation);
    DeformerBase* target = targetIndex >= 0 ? context->GetDeformer(targetIndex) : nullptr;
    if (target == nullptr)
    {
        rotation->_available = false;
        return;
    }
    DeformerContext* targetContext = context->GetDeformerContext(targetIndex);
    FloatArray* origin = EnsureScratch(s_Origin);
    (*origin)[0] = interpolated->_originX;
    (*origin)[1] = interpolated->_originY;
    // The test direction points towards negative y. Its length fits the target's input space: a
    // warp takes 0..1 across its whole grid, so 0.1 is a tenth of it, while a rotation takes
    // unnormalised coordinates and gets 10.
    FloatArray* direction = EnsureScratch(s_Direction);
    (*direction)[0] = 0.0f;
    (*direction)[1] = CallVirtual<&DeformerBase::GetDeformerType>(target) == kTypeRotation ? -10.0f : -0.1f;
    FloatArray* result = EnsureScratch(s_DirectionResult);
    GetDirectionOnTarget(context, target, targetContext, origin, direction, result);
    const auto angle = float(Marot2DMath::AngleDifference(direction, result));
    // The origin is replaced only now, since the call above needed it in the target's input space.
    CallVirtual<&DeformerBase::TransformPoints>(target, context, targetContext, origin, origin, 1, 0, 2);

    AffineForm* transformed = rotation->_transformedAffine;
    transformed->_originX = (*origin)[0];
    transformed->_originY = (*origin)[1];
    transformed->_scaleX = interpolated->_scaleX;
    transformed->_scaleY = interpolated->_scaleY;
    // The angle between the direction before and after the target, in radians, carries the
    // target's local turn into this rotation; the form keeps degrees.
    transformed->_rotationDeg = interpolated->_rotationDeg - angle * Marot2DMath::kRadiansToDegreesF;
    transformed->_reflectX = interpolated->_reflectX;
    transformed->_reflectY = interpolated->_reflectY;
    // Scale and opacity multiply down the chain: a target at 2 and an own scale of 1.5 give 3.
    // TransformPoints uses this total and not the form's _scaleX.
    rotation->_totalScale = targetContext->_totalScale * interpolated->_scaleX;
    rotation->_totalOpacity = targetContext->_totalOpacity * rotation->_opacity;
    rotation->_available = targetContext->_available && !targetContext->_outside;
}

// Scales, reflects and rotates points about zero, then moves them to the form's origin. At 90
// degrees with scale 2 and no reflection, (1, 0) becomes origin + (0, 2) and (0, 1) becomes origin
// + (-2, 0).
void RotationDeformer::TransformPoints(Marot2DModelContext*, DeformerContext* deformerContext, FloatArray* source,
                                       FloatArray* destination, int32_t pointCount, int32_t offset, int32_t stride)
{
    auto* rotation = static_cast<RotationContext*>(deformerContext);
    AffineForm* form =
        rotation->_transformedAffine != nullptr ? rotation->_transformedAffine : rotation->_interpolatedAffine;
    // The sine and cosine are worked out again only when the angle changes.
    if (!(rotation->_sineAngle == form->_rotationDeg))
    {
        const float angle = form->_rotationDeg * Marot2DMath::kDegreesToRadiansF;
        rotation->_sine = float(std::sin(double(angle)));
        rotation->_cosine = float(std::cos(double(angle)));
        rotation->_sineAngle = form->_rotationDeg;
    }
    const float sine = rotation->_sine;
    const float cosine = rotation->_cosine;
    const float scale = rotation->_totalScale;
    const float fx = form->_reflectX ? -1.0f : 1.0f;
    const float fy = form->_reflectY ? -1.0f : 1.0f;
    const float xx = cosine * scale * fx, xy = sine * scale * fy;
    const float yx = sine * scale * fx, yy = cosine * scale * fy;
    const int64_t end = int64_t(pointCount) * stride;
    // The loop below uses raw pointers, so both ranges are checked before the first write.
    CheckPointRange(source, pointCount, offset, stride);
    CheckPointRange(destination, pointCount, offset, stride);
    const float* in = source->Data();
    float* out = destination->Data();
    for (int64_t i = offset; i < end; i += stride)
    {
        // Both coordinates are read before either is written, which lets callers pass one array as
        // source and destination, as SetupTransform does for the origin.
        const float x = in[i];
        const float y = in[i + 1];
        out[i] = form->_originX + (xx * x - xy * y);
        out[i + 1] = form->_originY + (yx * x + yy * y);
    }
}

void RotationDeformer::Describe(ClassBuilder<RotationDeformer>& c)
{
    using Self = RotationDeformer;
    c.Name("Marot2D", "RotationDeformer")
        .Parent<DeformerBase>()
        .RI2VAR_FIELD(_affines, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Origin, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Direction, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DirectionResult, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TransformedOrigin, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Probe, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TransformedProbe, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Outside, kFieldPrivate)
        .RI2VAR_METHOD(Read)
        .RI2VAR_OVERRIDE(CreateContext)
        .RI2VAR_OVERRIDE(SetupInterpolate)
        .RI2VAR_OVERRIDE(SetupTransform)
        .RI2VAR_OVERRIDE(TransformPoints)
        .RI2VAR_OVERRIDE(GetDeformerType)
        .RI2VAR_METHOD(GetDirectionOnTarget);
}

// ---- Warp ----

void WarpContext::Describe(ClassBuilder<WarpContext>& c)
{
    using Self = WarpContext;
    c.Name("Marot2D", "WarpContext")
        .Parent<DeformerContext>()
        .RI2VAR_FIELD(_interpolatedPoints, kFieldPrivate)
        .RI2VAR_FIELD(_transformedPoints, kFieldPrivate);
}

void WarpDeformer::Read(MocReader* reader)
{
    ReadIds(reader);
    _row = reader->ReadInt32();
    _col = reader->ReadInt32();
    _pivotManager = ReadAs<PivotManager>(reader);
    _pivotPoints = ReadArrayOf<FloatArray>(reader);
    ReadOpacities(reader);
    String* name = _id != nullptr ? _id->ToString() : nullptr;
    CheckKeyformCount(name, int32_t(_pivotPoints->Length()), _pivotManager->_keyformCount);
    // The grid is sized from the two counts: each keyform must hold all its points.
    const int64_t floats = (int64_t(_col) + 1) * (int64_t(_row) + 1) * 2;
    // A grid of 5 columns and 4 rows has 6 x 5 points, so a keyform must hold 60 floats.
    if (_row < 0 || _col < 0 || floats > INT32_MAX)
        ThrowFormatError(Vocabulary::kBadGrid, name);
    for (FloatArray* grid : *_pivotPoints)
        CheckKeyformCount(name, grid != nullptr ? int32_t(grid->Length()) : 0, int32_t(floats));
}

DeformerContext* WarpDeformer::CreateContext(Marot2DModelContext*)
{
    auto* context = New<WarpContext>(static_cast<DeformerBase*>(this));
    context->_interpolatedPoints = NewArray<float>(uintptr_t(GetPointCount()) * 2);
    if (NeedsTransform())
        context->_transformedPoints = NewArray<float>(uintptr_t(GetPointCount()) * 2);
    return context;
}

void WarpDeformer::SetupInterpolate(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    const int32_t interpolated = PrepareInterpolate(context, deformerContext, s_Outside);
    if (interpolated < 0)
        return;
    auto* warp = static_cast<WarpContext*>(deformerContext);
    Interpolator::BlendPoints(context, interpolated, GetPointCount(), _pivotPoints, warp->_interpolatedPoints, 0, 2);
    InterpolateOpacity(context, warp, interpolated);
    warp->_changed = true;
}

void WarpDeformer::SetupTransform(Marot2DModelContext* context, DeformerContext* deformerContext)
{
    auto* warp = static_cast<WarpContext*>(deformerContext);
    if (!NeedsPlacing(context, warp))
        return;
    warp->_changed = true;
    warp->_available = true;
    if (!NeedsTransform())
    {
        warp->_totalOpacity = warp->_opacity;
        return;
    }
    const int32_t targetIndex = TargetIndex(context, warp);
    if (targetIndex < 0)
    {
        warp->_available = false;
        return;
    }
    DeformerBase* target = context->GetDeformer(targetIndex);
    DeformerContext* targetContext = context->GetDeformerContext(targetIndex);
    if (target == nullptr || !targetContext->_available || targetContext->_outside)
    {
        warp->_available = false;
        return;
    }
    warp->_totalScale = targetContext->_totalScale;
    warp->_totalOpacity = targetContext->_totalOpacity * warp->_opacity;
    // The grid's own points go through the target. They land in a second buffer so the
    // interpolated ones survive for a later frame in which only the target moves.
    CallVirtual<&DeformerBase::TransformPoints>(target, context, targetContext, warp->_interpolatedPoints,
                                                warp->_transformedPoints, GetPointCount(), 0, 2);
    warp->_available = true;
}

void WarpDeformer::TransformPoints(Marot2DModelContext*, DeformerContext* deformerContext, FloatArray* source,
                                   FloatArray* destination, int32_t pointCount, int32_t offset, int32_t stride)
{
    auto* warp = static_cast<WarpContext*>(deformerContext);
    FloatArray* grid = warp->_transformedPoints != nullptr ? warp->_transformedPoints : warp->_interpolatedPoints;
    TransformGrid(source, destination, pointCount, offset, stride, grid, _col, _row);
}

namespace
{
struct Point2
{
    float x, y;
};

// The grid's points and the affine ring around it, for one TransformGrid call.
class WarpGrid
{
public:
    WarpGrid(const float* grid, int32_t columns, int32_t rows) : m_Grid(grid), m_Columns(columns), m_Rows(rows) {}

    // Indices run up to and including the cell counts, as n cells have n + 1 points along a side.
    Point2 G(int32_t i, int32_t j) const
    {
        if (i < 0 || i > m_Columns || j < 0 || j > m_Rows)
            RaiseIndexOutOfRange();
        return Inside(i, j);
    }
    // A point of a cell the caller knows to be in the grid.
    Point2 Inside(int32_t i, int32_t j) const
    {
        // Points are stored row by row. With 5 columns, point (2, 1) is number 2 + 1 * 6 = 8 and
        // starts at float 16.
        const float* p = m_Grid + 2 * (i + j * (m_Columns + 1));
        return Point2{p[0], p[1]};
    }

    // The affine approximation from the four corners, built at the first outside point.
    void BuildRing()
    {
        if (m_RingBuilt)
            return;
        m_RingBuilt = true;
        const Point2 a = G(0, 0), b = G(m_Columns, 0), d = G(0, m_Rows), e = G(m_Columns, m_Rows);
        const Point2 centre{(a.x + b.x + d.x + e.x) * 0.25f, (a.y + b.y + d.y + e.y) * 0.25f};
        // m_Gu is the mean of the edges a to b and d to e, m_Gv the mean of a to d and b to e. For
        // corners (0, 0), (4, 0), (0, 2) and (4, 2) that is (4, 0) and (0, 2).
        m_Gu = Point2{((e.x - a.x) + (b.x - d.x)) * 0.5f, ((e.y - a.y) + (b.y - d.y)) * 0.5f};
        m_Gv = Point2{((e.x - a.x) - (b.x - d.x)) * 0.5f, ((e.y - a.y) - (b.y - d.y)) * 0.5f};
        m_Origin = Point2{centre.x - (m_Gu.x + m_Gv.x) * 0.5f, centre.y - (m_Gu.y + m_Gv.y) * 0.5f};
    }

    // Needs BuildRing first; until then the vectors are zero and finite input gives (0, 0).
    Point2 L(float u, float v) const
    {
        return Point2{m_Origin.x + m_Gu.x * u + m_Gv.x * v, m_Origin.y + m_Gu.y * u + m_Gv.y * v};
    }

private:
    const float* m_Grid;
    int32_t m_Columns;
    int32_t m_Rows;
    bool m_RingBuilt = false;
    Point2 m_Gu{}, m_Gv{}, m_Origin{};
};

// One triangle of a band cell: a + s (b - a) + r (c - a), both coordinates alike.
Point2 Corner(const Point2& a, const Point2& b, const Point2& c, float s, float r)
{
    return Point2{a.x + s * (b.x - a.x) + r * (c.x - a.x), a.y + s * (b.y - a.y) + r * (c.y - a.y)};
}

// The band cell's two triangles split where s + r = 1: the outer triangle from
// its corner a along b and c; the inner from d along e and f with 1 - s, 1 - r.
Point2 BandCell(float s, float r, const Point2& a, const Point2& b, const Point2& c, const Point2& d, const Point2& e,
                const Point2& f)
{
    // On the split line both formulas give s * b + (1 - s) * c, provided e equals c and f equals
    // b. Every call below keeps to that, so there is no seam inside a cell.
    return s + r <= 1.0f ? Corner(a, b, c, s, r) : Corner(d, e, f, 1.0f - s, 1.0f - r);
}

// A point near the grid (within two grid sizes) in one of the band cells.
bool NearOutside(const WarpGrid& grid, int32_t C, int32_t R, float u, float v, float P, float Q, Point2& out)
{
    // A position equal to count would name a cell past the end; it is treated as the far edge of
    // the last cell.
    auto cellIndex = [](float position, int32_t count)
    {
        const auto index = int32_t(position);
        return index == count ? count - 1 : index;
    };
    const float fC = float(C), fR = float(R);
    if (u <= 0.0f)
    {
        // The band is two grid sizes wide: u = -2 gives s = 0 and u = 0 gives s = 1.
        const float s = (u + 2.0f) * 0.5f;
        if (v <= 0.0f)
        {
            const float r = (v + 2.0f) * 0.5f;
            out = BandCell(s, r, grid.L(-2, -2), grid.L(0, -2), grid.L(-2, 0), grid.G(0, 0), grid.L(-2, 0),
                           grid.L(0, -2));
        }
        else if (v >= 1.0f)
        {
            const float r = (v - 1.0f) * 0.5f;
            out = BandCell(s, r, grid.L(-2, 1), grid.G(0, R), grid.L(-2, 3), grid.L(0, 3), grid.L(-2, 3), grid.G(0, R));
        }
        else
        {
            // Along a side the inner edge uses the true grid points and the outer edge the ring at
            // the same heights, so the band meets the warped border without a gap. With 4 rows and
            // v = 0.3, Q is 1.2: cell 1, r = 0.2, between v0 = 0.25 and v1 = 0.5.
            const int32_t j = cellIndex(Q, R);
            const float r = Q - float(j);
            const float v0 = float(j) / fR, v1 = float(j + 1) / fR;
            out = BandCell(s, r, grid.L(-2, v0), grid.G(0, j), grid.L(-2, v1), grid.G(0, j + 1), grid.L(-2, v1),
                           grid.G(0, j));
        }
        return true;
    }
    if (u >= 1.0f)
    {
        const float s = (u - 1.0f) * 0.5f;
        if (v <= 0.0f)
        {
            const float r = (v + 2.0f) * 0.5f;
            out = BandCell(s, r, grid.L(1, -2), grid.L(3, -2), grid.G(C, 0), grid.L(3, 0), grid.G(C, 0), grid.L(3, -2));
        }
        else if (v >= 1.0f)
        {
            const float r = (v - 1.0f) * 0.5f;
            out = BandCell(s, r, grid.G(C, R), grid.L(3, 1), grid.L(1, 3), grid.L(3, 3), grid.L(1, 3), grid.L(3, 1));
        }
        else
        {
            const int32_t j = cellIndex(Q, R);
            const float r = Q - float(j);
            const float v0 = float(j) / fR, v1 = float(j + 1) / fR;
            out = BandCell(s, r, grid.G(C, j), grid.L(3, v0), grid.G(C, j + 1), grid.L(3, v1), grid.G(C, j + 1),
                           grid.L(3, v0));
        }
        return true;
    }
    // From here on u lies strictly between 0 and 1, so only the bands before the first row and
    // after the last are left.
    if (v <= 0.0f || v >= 1.0f)
    {
        const int32_t i = cellIndex(P, C);
        const float s = P - float(i);
        const float u0 = float(i) / fC, u1 = float(i + 1) / fC;
        if (v <= 0.0f)
        {
            const float r = (v + 2.0f) * 0.5f;
            out = BandCell(s, r, grid.L(u0, -2), grid.L(u1, -2), grid.G(i, 0), grid.G(i + 1, 0), grid.G(i, 0),
                           grid.L(u1, -2));
        }
        else
        {
            const float r = (v - 1.0f) * 0.5f;
            out = BandCell(s, r, grid.G(i, R), grid.G(i + 1, R), grid.L(u0, 3), grid.L(u1, 3), grid.L(u0, 3),
                           grid.G(i + 1, R));
        }
        return true;
    }
    // Both coordinates are strictly between 0 and 1: no band covers the point, and the caller
    // decides.
    return false;
}
} // namespace

// Maps points given in grid units, 0..1 across the grid, to where the warped grid puts them.
// Inside, a cell is split into two triangles and interpolated; up to two sizes outside, a band
// joins the border to an affine approximation; beyond that the approximation alone applies.
void WarpDeformer::TransformGrid(FloatArray* source, FloatArray* destination, int32_t pointCount, int32_t offset,
                                 int32_t stride, FloatArray* gridArray, int32_t columns, int32_t rows)
{
    CheckPointRange(source, pointCount, offset, stride);
    CheckPointRange(destination, pointCount, offset, stride);
    if (gridArray == nullptr)
        RaiseNullReference();
    // This check is what allows Inside to read without one.
    if (columns < 0 || rows < 0 || int64_t(gridArray->Length()) < (int64_t(columns) + 1) * (int64_t(rows) + 1) * 2)
        RaiseIndexOutOfRange();
    WarpGrid grid(gridArray->Data(), columns, rows);
    const float* in = source->Data();
    float* out = destination->Data();
    const float fC = float(columns), fR = float(rows);
    const int64_t end = int64_t(pointCount) * stride;
    for (int64_t index = offset; index < end; index += stride)
    {
        const float u = in[index];
        const float v = in[index + 1];
        const float P = fC * u;
        const float Q = fR * v;
        Point2 result;
        // Both upper limits are exclusive, so i + 1 and j + 1 are still valid grid points. A point
        // exactly on u = 1 goes to the bands, where s = 0 puts it back on the grid's edge.
        if (P >= 0.0f && P < fC && Q >= 0.0f && Q < fR)
        {
            const auto i = int32_t(P);
            const auto j = int32_t(Q);
            const float tx = P - float(i);
            const float ty = Q - float(j);
            if (tx + ty < 1.0f)
            {
                const Point2 g00 = grid.Inside(i, j), g10 = grid.Inside(i + 1, j), g01 = grid.Inside(i, j + 1);
                const float w = (1.0f - tx) - ty;
                result = Point2{w * g00.x + tx * g10.x + ty * g01.x, w * g00.y + tx * g10.y + ty * g01.y};
            }
            else
            {
                const Point2 g11 = grid.Inside(i + 1, j + 1), g01 = grid.Inside(i, j + 1), g10 = grid.Inside(i + 1, j);
                // The far triangle, weighted from g11: tx = 0.75 and ty = 0.5 give 0.25 for g11,
                // 0.25 for g01 and 0.5 for g10. On tx + ty = 1 this equals the other formula, so
                // the two triangles meet.
                const float w = tx - 1.0f + ty;
                result = Point2{w * g11.x + (1.0f - tx) * g01.x + (1.0f - ty) * g10.x,
                                w * g11.y + (1.0f - tx) * g01.y + (1.0f - ty) * g10.y};
            }
        }
        else
        {
            grid.BuildRing();
            // Written as a negation so that a NaN coordinate, for which these comparisons are
            // false, also takes this branch instead of reaching the cell lookup.
            if (!(-2.0f < u && u < 3.0f && -2.0f < v && v < 3.0f))
                result = grid.L(u, v);
            else if (!NearOutside(grid, columns, rows, u, v, P, Q, result))
            {
                // The point is skipped and its place in destination keeps what it held.
                Marot2DLog::Print(Vocabulary::kWarpOutsidePoint, u, v);
                continue;
            }
        }
        out[index] = result.x;
        out[index + 1] = result.y;
    }
}

void WarpDeformer::Describe(ClassBuilder<WarpDeformer>& c)
{
    using Self = WarpDeformer;
    c.Name("Marot2D", "WarpDeformer")
        .Parent<DeformerBase>()
        .RI2VAR_FIELD(_row, kFieldPrivate)
        .RI2VAR_FIELD(_col, kFieldPrivate)
        .RI2VAR_FIELD(_pivotPoints, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Outside, kFieldPrivate)
        .RI2VAR_METHOD(GetPointCount)
        .RI2VAR_METHOD(Read)
        .RI2VAR_OVERRIDE(CreateContext)
        .RI2VAR_OVERRIDE(SetupInterpolate)
        .RI2VAR_OVERRIDE(SetupTransform)
        .RI2VAR_OVERRIDE(TransformPoints)
        .RI2VAR_OVERRIDE(GetDeformerType)
        .RI2VAR_METHOD(TransformGrid);
}
} // namespace Marot2D
