/*
 * Loads the plain-data part of a model's object graph and refuses what the per-frame code could
 * not work with. The root's Read pulls the parameter definitions and then the parts through ReadAs
 * and ReadArrayOf. Each nested object takes its own fields from the same MocReader, so the order
 * of the read calls is the file layout and cannot be rearranged. Range, pivot and count checks run
 * once here and raise a format error naming the owner where it is known, so that later updates can
 * index and divide without checking again. The Describe functions register each class, its fields
 * and its methods with the runtime.
 */
#include "Game/Marot2DCore/ModelData.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/Deformers.h"
#include "Game/Marot2DCore/DrawData.h"

#include <cmath>

using namespace ri2var;

namespace Marot2D
{
void CheckKeyformCount(String* owner, int32_t available, int32_t needed)
{
    // Too few is the only error, and a surplus is accepted. An owner whose pivots need 6 keyforms
    // raises with 5 and passes with 6 or 7.
    if (available < needed)
        ThrowFormatError(Vocabulary::kKeyformsShort, owner);
}

// ---- Identifiers ----

namespace
{
// What the four kinds of identifier have in common.
template <typename Id> ClassBuilder<Id>& DescribeId(ClassBuilder<Id>& c, const char* name)
{
    // The template keyword is required because the builder's type depends on Id. The builder is
    // returned so that a kind with more members, such as DeformerID, can go on chaining.
    return c.Name("Marot2D", name)
        .template Field<&Id::_id>("_id", kFieldPrivate)
        .template StaticField<&Id::s_Ids>("s_Ids", kFieldPrivate)
        .template Method<&Id::GetInstance>("GetInstance")
        .template Override<&Id::ToString>("ToString");
}
} // namespace

void ParamID::Describe(ClassBuilder<ParamID>& c)
{
    DescribeId(c, "ParamID");
}

void PartsID::Describe(ClassBuilder<PartsID>& c)
{
    DescribeId(c, "PartsID");
}

void DrawDataID::Describe(ClassBuilder<DrawDataID>& c)
{
    DescribeId(c, "DrawDataID");
}

DeformerID* DeformerID::GetRootId()
{
    // Looked up on the first call and kept in the static field, so later calls hand out the same
    // object without another lookup by name.
    if (s_Root == nullptr)
        s_Root = GetInstance(Str(Vocabulary::kRootDeformerName));
    return s_Root;
}

void DeformerID::Describe(ClassBuilder<DeformerID>& c)
{
    using Self = DeformerID;
    DescribeId(c, "DeformerID").RI2VAR_STATIC_FIELD(s_Root, kFieldPrivate).RI2VAR_METHOD(GetRootId);
}

// ---- Parameters ----

void ParamDef::Read(MocReader* reader)
{
    // The identifier follows the three numbers in the file, so the range checks wait until it is
    // read and the error can name the parameter.
    _minValue = reader->ReadFloat();
    _maxValue = reader->ReadFloat();
    _defaultValue = reader->ReadFloat();
    _paramId = ReadAs<ParamID>(reader);
    // Every value set to the parameter is clamped to its range: a bound that is no
    // number makes every value one.
    if (!std::isfinite(_minValue) || !std::isfinite(_maxValue) || !std::isfinite(_defaultValue) ||
        _minValue > _maxValue)
        ThrowFormatError(Vocabulary::kBadParameterRange, _paramId != nullptr ? _paramId->ToString() : nullptr);
}

void ParamDef::Describe(ClassBuilder<ParamDef>& c)
{
    using Self = ParamDef;
    c.Name("Marot2D", "ParamDef")
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_minValue, kFieldPrivate)
        .RI2VAR_FIELD(_maxValue, kFieldPrivate)
        .RI2VAR_FIELD(_defaultValue, kFieldPrivate)
        .RI2VAR_FIELD(_paramId, kFieldPrivate)
        .RI2VAR_METHOD(Read);
}

void ParamDefSet::Read(MocReader* reader)
{
    _paramDefs = ReadArrayOf<ParamDef>(reader);
}

void ParamDefSet::Describe(ClassBuilder<ParamDefSet>& c)
{
    using Self = ParamDefSet;
    c.Name("Marot2D", "ParamDefSet")
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_paramDefs, kFieldPrivate)
        .RI2VAR_METHOD(Read);
}

// ---- Pivots ----

void ParamPivots::Ctor()
{
    // Both markers say that no index is cached yet. The index itself means something only together
    // with the initialisation count it was cached under.
    _paramIndex = kParamIndexNotInit;
    _indexInitVersion = -1;
}

void ParamPivots::Read(MocReader* reader)
{
    _paramId = ReadAs<ParamID>(reader);
    _pivotCount = reader->ReadInt32();
    _pivotValues = ReadAs<FloatArray>(reader);
    // A count the values cannot hold would read past them at every frame.
    if (_pivotCount < 1 || _pivotValues == nullptr || _pivotCount > int32_t(_pivotValues->Length()))
        ThrowFormatError(Vocabulary::kBadPivots, _paramId != nullptr ? _paramId->ToString() : nullptr);
    // The pivot search walks the values upwards and divides by their gaps.
    const float* values = _pivotValues->Data();
    // Just the first _pivotCount values are checked, the ones the count declares usable. With a
    // count of 3, the values 0, 0.5, 1 pass, while 0, 1, 0.5 raise at i = 2. The i > 0 test keeps
    // the first value from being compared with one before the array.
    for (int32_t i = 0; i < _pivotCount; ++i)
        if (!std::isfinite(values[i]) || (i > 0 && values[i] < values[i - 1]))
            ThrowFormatError(Vocabulary::kBadPivotValues, _paramId != nullptr ? _paramId->ToString() : nullptr);
}

void ParamPivots::Describe(ClassBuilder<ParamPivots>& c)
{
    using Self = ParamPivots;
    c.Name("Marot2D", "ParamPivots")
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_paramId, kFieldPrivate)
        .RI2VAR_FIELD(_pivotCount, kFieldPrivate)
        .RI2VAR_FIELD(_pivotValues, kFieldPrivate)
        .RI2VAR_FIELD(_paramIndex, kFieldPrivate)
        .RI2VAR_FIELD(_indexInitVersion, kFieldPrivate)
        .RI2VAR_FIELD(_tmpPivotIndex, kFieldPrivate)
        .RI2VAR_FIELD(_tmpT, kFieldPrivate)
        .Constructor<&ParamPivots::Ctor>()
        .RI2VAR_METHOD(Read);
}

void PivotManager::Read(MocReader* reader)
{
    _paramPivots = ReadArrayOf<ParamPivots>(reader);
    // The keyform count; more than any file can hold stops at INT32_MAX, which
    // no keyform list reaches.
    int64_t product = 1;
    // Starting from 1, an owner without pivots needs exactly one keyform; pivot counts of 3 and 2
    // need 6. The cap is applied at each step, so both factors stay within INT32_MAX and their
    // product fits 64 bits. Every count is at least 1 after ParamPivots::Read, so a capped product
    // never drops again.
    for (ParamPivots* pivots : *_paramPivots)
    {
        // ReadArrayOf lets a null element through its cast, so it is caught here before its count
        // is used.
        if (pivots == nullptr)
            RaiseNullReference();
        product = std::min<int64_t>(product * pivots->_pivotCount, INT32_MAX);
    }
    _keyformCount = int32_t(product);
}

void PivotManager::Describe(ClassBuilder<PivotManager>& c)
{
    using Self = PivotManager;
    c.Name("Marot2D", "PivotManager")
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_paramPivots, kFieldPrivate)
        .RI2VAR_FIELD(_keyformCount, kFieldPrivate)
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(CheckParamUpdated)
        .RI2VAR_METHOD(CalcPivotValues)
        .RI2VAR_METHOD(CalcPivotIndices);
}

// ---- Rotation keyform ----

void AffineForm::Ctor()
{
    // A neutral scale, so that a form filled in by code rather than by Read does not collapse to
    // nothing.
    _scaleX = 1.0f;
    _scaleY = 1.0f;
}

void AffineForm::Read(MocReader* reader)
{
    _originX = reader->ReadFloat();
    _originY = reader->ReadFloat();
    _scaleX = reader->ReadFloat();
    _scaleY = reader->ReadFloat();
    _rotationDeg = reader->ReadFloat();
    // Files below format 10 do not hold the two flags. Reading them anyway would consume bytes of
    // the next object and shift everything after it; without the read the flags keep their initial
    // values.
    if (reader->get_FormatVersion() >= 10)
    {
        _reflectX = reader->ReadBoolean();
        _reflectY = reader->ReadBoolean();
    }
}

void AffineForm::Init(AffineForm* other)
{
    // A field-by-field copy: a field added to the form has to be added here as well, or the copy
    // keeps its old value.
    _originX = other->_originX;
    _originY = other->_originY;
    _scaleX = other->_scaleX;
    _scaleY = other->_scaleY;
    _rotationDeg = other->_rotationDeg;
    _reflectX = other->_reflectX;
    _reflectY = other->_reflectY;
}

void AffineForm::Describe(ClassBuilder<AffineForm>& c)
{
    using Self = AffineForm;
    c.Name("Marot2D", "AffineForm")
        .Implements<IMocReadable>()
        .RI2VAR_FIELD(_originX, kFieldPrivate)
        .RI2VAR_FIELD(_originY, kFieldPrivate)
        .RI2VAR_FIELD(_scaleX, kFieldPrivate)
        .RI2VAR_FIELD(_scaleY, kFieldPrivate)
        .RI2VAR_FIELD(_rotationDeg, kFieldPrivate)
        .RI2VAR_FIELD(_reflectX, kFieldPrivate)
        .RI2VAR_FIELD(_reflectY, kFieldPrivate)
        .Constructor<&AffineForm::Ctor>()
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(Init);
}

// ---- Parts and root ----

void PartsData::Ctor()
{
    // Read overwrites this with the file's flag, so the default matters for parts built in code.
    _visible = true;
    // Counts constructions; nothing in this class lowers it again.
    ++s_InstanceCount;
}

void PartsData::Read(MocReader* reader)
{
    _locked = reader->ReadBit();
    _visible = reader->ReadBit();
    _partsId = ReadAs<PartsID>(reader);
    // Deformers come first and drawables second, the reverse of PartsDataAlt::Read. Swapping them
    // makes the element casts fail.
    _deformers = ReadArrayOf<DeformerBase>(reader);
    _drawData = ReadArrayOf<IDrawData>(reader);
}

void PartsData::Describe(ClassBuilder<PartsData>& c)
{
    using Self = PartsData;
    c.Name("Marot2D", "PartsData")
        .Implements<IMocReadable>()
        .RI2VAR_STATIC_FIELD(s_InstanceCount, kFieldPrivate)
        .RI2VAR_FIELD(_locked, kFieldPrivate)
        .RI2VAR_FIELD(_visible, kFieldPrivate)
        .RI2VAR_FIELD(_partsId, kFieldPrivate)
        .RI2VAR_FIELD(_deformers, kFieldPrivate)
        .RI2VAR_FIELD(_drawData, kFieldPrivate)
        .Constructor<&PartsData::Ctor>()
        .RI2VAR_METHOD(Read);
}

void PartsDataAlt::Ctor()
{
    _slot = -1;
    ++s_InstanceCount;
}

void PartsDataAlt::Read(MocReader* reader)
{
    // This record carries no slot number, so _slot stays at the -1 of the constructor after
    // loading.
    _partsId = ReadAs<PartsID>(reader);
    _drawData = ReadArrayOf<IDrawData>(reader);
    _deformers = ReadArrayOf<DeformerBase>(reader);
}

void PartsDataAlt::Describe(ClassBuilder<PartsDataAlt>& c)
{
    using Self = PartsDataAlt;
    c.Name("Marot2D", "PartsDataAlt")
        .Implements<IMocReadable>()
        .RI2VAR_STATIC_FIELD(s_InstanceCount, kFieldPrivate)
        .RI2VAR_FIELD(_slot, kFieldPrivate)
        .RI2VAR_FIELD(_partsId, kFieldPrivate)
        .RI2VAR_FIELD(_drawData, kFieldPrivate)
        .RI2VAR_FIELD(_deformers, kFieldPrivate)
        .Constructor<&PartsDataAlt::Ctor>()
        .RI2VAR_METHOD(Read);
}

void ModelRoot::Ctor()
{
    // A default canvas for a root that is not read from a file; Read replaces both sizes.
    _canvasWidth = 400;
    _canvasHeight = 400;
    ++s_InstanceCount;
}

void ModelRoot::Read(MocReader* reader)
{
    _paramDefSet = ReadAs<ParamDefSet>(reader);
    ri2var::Array<PartsData*>* parts = ReadArrayOf<PartsData>(reader);
    // ReadArrayOf has already raised on a missing list, so the length can be taken directly. The
    // parts move from the fixed array into a list created with room for all of them, in file
    // order.
    _parts = New<List<PartsData*>>(int32_t(parts->Length()));
    for (PartsData* part : *parts)
        _parts->Add(part);
    // The canvas size is stored behind the whole part graph, so it can be read only after every
    // part has been consumed.
    _canvasWidth = reader->ReadInt32();
    _canvasHeight = reader->ReadInt32();
}

void ModelRoot::Describe(ClassBuilder<ModelRoot>& c)
{
    using Self = ModelRoot;
    c.Name("Marot2D", "ModelRoot")
        .Implements<IMocReadable>()
        .RI2VAR_STATIC_FIELD(s_InstanceCount, kFieldPrivate)
        .RI2VAR_FIELD(_paramDefSet, kFieldPrivate)
        .RI2VAR_FIELD(_parts, kFieldPrivate)
        .RI2VAR_FIELD(_canvasWidth, kFieldPrivate)
        .RI2VAR_FIELD(_canvasHeight, kFieldPrivate)
        .Constructor<&ModelRoot::Ctor>()
        .RI2VAR_METHOD(Read);
}
} // namespace Marot2D
