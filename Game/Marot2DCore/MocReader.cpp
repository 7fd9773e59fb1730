/*
 * Loads a binary model from a stream: LoadModel checks the magic and the format version, reads one
 * object graph and hands its root to the model. ReadObject drives the recursion: it takes a class
 * number, ReadKnownObject picks the layout, and for model classes ReadClassObject creates a blank
 * object through MocClassFactory and lets that object's Read pull its fields from the same reader.
 * Values are found by position alone, so reads must follow the file's order exactly; stream
 * position, bit position and object table are shared by all of them. Malformed lengths, numbers
 * and references throw, while a too-new version or a missing end marker sets an error flag on the
 * model and returns.
 */
#include "Game/Marot2DCore/MocReader.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/Deformers.h"
#include "Game/Marot2DCore/DrawData.h"
#include "Game/Marot2DCore/Model.h"

#include <climits>
#include <cstring>

using namespace ri2var;

namespace Marot2D
{
// ---- Values ----

void IMocReadable::Read(MocReader* reader)
{
    // Dispatches on the object's runtime class, so ReadClassObject can fill any model class
    // through this one interface.
    CallVirtual<&IMocReadable::Read>(this, reader);
}

void IMocReadable::Describe(ClassBuilder<IMocReadable>& c)
{
    using Self = IMocReadable;
    c.Name("Marot2D", "IMocReadable").Interface().RI2VAR_METHOD(Read);
}

void RectF::Describe(ClassBuilder<RectF>& c)
{
    using Self = RectF;
    c.Name("Marot2D", "RectF").RI2VAR_FIELD(x).RI2VAR_FIELD(y).RI2VAR_FIELD(width).RI2VAR_FIELD(height);
}

void PointF::Describe(ClassBuilder<PointF>& c)
{
    using Self = PointF;
    c.Name("Marot2D", "PointF").RI2VAR_FIELD(x).RI2VAR_FIELD(y);
}

void RectI::Describe(ClassBuilder<RectI>& c)
{
    using Self = RectI;
    c.Name("Marot2D", "RectI").RI2VAR_FIELD(x).RI2VAR_FIELD(y).RI2VAR_FIELD(width).RI2VAR_FIELD(height);
}

void PointI::Describe(ClassBuilder<PointI>& c)
{
    using Self = PointI;
    c.Name("Marot2D", "PointI").RI2VAR_FIELD(x).RI2VAR_FIELD(y);
}

// The arguments run column by column, the order in which class 17 stores them; the kind is derived
// once all six are set.
void AffineTransform2D::Ctor(float a00, float a10, float a01, float a11, float a02, float a12)
{
    m00 = a00;
    m10 = a10;
    m01 = a01;
    m11 = a11;
    m02 = a02;
    m12 = a12;
    UpdateKind();
}

// Classifies the matrix so that its shape can be told without looking at the six values. Bit 0 of
// _kind means a translation; the rest is 0 for no scale, 2 for scale, 4 for a zero diagonal and 6
// for the general case. A scale of 2 on both axes with m02 = 5 gives 2 | 1 = 3. The result is not
// refreshed by writing the fields, so call this again after changing them.
void AffineTransform2D::UpdateKind()
{
    const int32_t translation = m02 == 0.0f && m12 == 0.0f ? 0 : 1;
    // Stays -1 unless the matrix is the identity or a pure translation, where it equals _kind (0
    // or 1).
    _type = -1;
    // Tested before the zero diagonal, so a matrix whose four linear terms are all zero counts as
    // scale (2 or 3), not as 4 or 5. The comparisons are exact: a tiny nonzero m01 is enough to
    // leave this branch.
    if (m01 == 0.0f && m10 == 0.0f)
    {
        if (m00 == 1.0f && m11 == 1.0f)
        {
            _kind = translation;
            _type = translation;
        }
        else
            _kind = 2 | translation;
    }
    else if (m00 == 0.0f && m11 == 0.0f)
        _kind = 4 | translation;
    else
        _kind = 6 | translation;
}

void AffineTransform2D::Describe(ClassBuilder<AffineTransform2D>& c)
{
    using Self = AffineTransform2D;
    c.Name("Marot2D", "AffineTransform2D")
        .RI2VAR_FIELD(m00)
        .RI2VAR_FIELD(m10)
        .RI2VAR_FIELD(m01)
        .RI2VAR_FIELD(m11)
        .RI2VAR_FIELD(m02)
        .RI2VAR_FIELD(m12)
        .RI2VAR_FIELD(_kind, kFieldPrivate)
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_METHOD(UpdateKind);
}

// ---- Loading ----

void MocReader::Ctor(System::IO::MemoryStream* stream)
{
    _stream = stream;
    _objects = New<ObjectList>();
    // The range starts inverted, so the first draw order replaces both ends and an untouched range
    // stays recognisable by minimum above maximum.
    _drawOrderMin = INT32_MAX;
    _drawOrderMax = INT32_MIN;
}

void MocReader::LoadModel(Marot2DModelBase* model, System::IO::MemoryStream* stream)
{
    MocReader* reader = New<MocReader>(stream);
    const uint8_t m = reader->ReadByte();
    const uint8_t o = reader->ReadByte();
    const uint8_t c = reader->ReadByte();
    if (m != 'm' || o != 'o' || c != 'c')
        ThrowFormatError(Vocabulary::kWrongMagic);
    reader->set_FormatVersion(reader->ReadByte());
    if (reader->get_FormatVersion() > kMaxFormatVersion)
    {
        // Returns before anything of the graph is read, leaving the model's root as it was. The
        // message shows its second argument first, hence the order of the two versions below.
        model->_errorFlags |= Marot2DModelBase::kErrorVersionTooNew;
        Marot2DLog::Print(Vocabulary::kVersionTooNew, kMaxFormatVersion, reader->get_FormatVersion());
        return;
    }
    System::Object* root = reader->ReadObject();
    auto* modelRoot = Cast<ModelRoot>(root);
    // The marker exists only from format 8 on; the short-circuit keeps older files from having
    // four more bytes read. It is checked before set_ModelRoot, so a graph without its marker does
    // not reach the model.
    if (reader->get_FormatVersion() >= 8 && reader->ReadInt32() != kEndMarker)
    {
        model->_errorFlags |= Marot2DModelBase::kErrorEndMarkerMissing;
        Marot2DLog::Print(Vocabulary::kEndMarkerMissing);
        return;
    }
    model->set_ModelRoot(modelRoot);
    model->get_ModelContext()->Init();
    // False when no draw order was noted, which keeps the inverted start values out of the range
    // held by DrawDataBase.
    if (reader->_drawOrderMin <= reader->_drawOrderMax)
        DrawDataBase::WidenDrawOrderRange(reader->_drawOrderMin, reader->_drawOrderMax);
}

// Collects the lowest and highest draw order while the graph is read; LoadModel passes them on
// only after the whole load succeeded. A value outside the limit on either side ends the load with
// an exception.
void MocReader::NoteDrawOrder(int32_t drawOrder)
{
    if (drawOrder < -DrawDataBase::kDrawOrderLimit || drawOrder > DrawDataBase::kDrawOrderLimit)
        ThrowFormatError(Vocabulary::kDrawOrderOutOfRange, drawOrder, DrawDataBase::kDrawOrderLimit);
    // Two independent tests rather than an else: the first value has to set both ends.
    if (drawOrder < _drawOrderMin)
        _drawOrderMin = drawOrder;
    if (drawOrder > _drawOrderMax)
        _drawOrderMax = drawOrder;
}

// ---- Primitives ----

namespace
{
// A short read: the platform's own end-of-stream error.
[[noreturn]] void RaiseEndOfData()
{
    Throw<System::IO::EndOfStreamException>("Unable to read beyond the end of the stream.");
}
} // namespace

uint8_t MocReader::ReadByte()
{
    // A whole-byte read drops the unread bits of the current bit byte, so the next ReadBit starts
    // on a fresh byte.
    _bitPosition = 0;
    const int32_t value = _stream->ReadByte();
    if (value < 0)
        RaiseEndOfData();
    return uint8_t(value);
}

// Hands out bits from the highest down and fetches a byte when none is open (0) or all eight are
// used (8). A byte 0xA0 yields true, false, true, then five times false.
bool MocReader::ReadBit()
{
    if (_bitPosition == 8 || _bitPosition == 0)
    {
        const int32_t value = _stream->ReadByte();
        if (value < 0)
            RaiseEndOfData();
        _bitByte = value;
        _bitPosition = 0;
    }
    const bool bit = ((_bitByte >> (7 - _bitPosition)) & 1) != 0;
    ++_bitPosition;
    return bit;
}

// Reads seven bits per byte, highest group first; a set top bit means another byte follows. The
// bytes 0x82 0x2C give 2 * 128 + 44 = 300. Four bytes hold at most 268435455, so the result is not
// negative, and a fourth byte that still asks for more is refused.
int32_t MocReader::ReadNum()
{
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        const uint8_t b = ReadByte();
        if ((b & 0x80) == 0)
            return value << 7 | b;
        value = value << 7 | (b & 0x7F);
    }
    ThrowFormatError(Vocabulary::kNumberTooLong);
}

// Reverses the bytes into the caller's value, which relies on a little-endian host. The size may
// be at most 8, the length of the buffer.
void MocReader::ReadBigEndian(void* value, int32_t size)
{
    _bitPosition = 0;
    uint8_t bytes[8];
    if (_stream->Read(bytes, size) != size)
        RaiseEndOfData();
    auto* out = static_cast<uint8_t*>(value);
    for (int32_t i = 0; i < size; ++i)
        out[i] = bytes[size - 1 - i];
}

int32_t MocReader::ReadInt32()
{
    int32_t value;
    ReadBigEndian(&value, 4);
    return value;
}

float MocReader::ReadFloat()
{
    float value;
    ReadBigEndian(&value, 4);
    return value;
}

double MocReader::ReadDouble()
{
    double value;
    ReadBigEndian(&value, 8);
    return value;
}

// Call this before allocating for a length taken from the file, so that a false length fails here
// instead of reserving memory. With 100 bytes left, 1000 integers need 4000 and are refused. The
// product is formed in 64 bits to rule out overflow.
void MocReader::CheckLength(int32_t count, int32_t size)
{
    const int64_t left = int64_t(_stream->get_Length()) - _stream->get_Position();
    if (int64_t(count) * size > left)
        ThrowFormatError(Vocabulary::kLengthPastEnd, int64_t(count) * size, left);
}

String* MocReader::ReadString()
{
    // The length counts bytes, not characters, and is passed along explicitly, so a zero byte does
    // not end the text.
    const int32_t length = ReadNum();
    CheckLength(length, 1);
    if (length == 0)
        return StringEmpty();
    _bitPosition = 0;
    ByteArray* bytes = NewArray<uint8_t>(uintptr_t(length));
    _stream->Read(bytes->Data(), length);
    return StringNewWithLength(reinterpret_cast<const char*>(bytes->Data()), size_t(length));
}

IntArray* MocReader::ReadIntArray()
{
    const int32_t length = ReadNum();
    CheckLength(length, 4);
    IntArray* array = NewArray<int32_t>(uintptr_t(length));
    for (int32_t i = 0; i < length; ++i)
        array->Data()[i] = ReadInt32();
    return array;
}

FloatArray* MocReader::ReadFloatArray()
{
    const int32_t length = ReadNum();
    CheckLength(length, 4);
    FloatArray* array = NewArray<float>(uintptr_t(length));
    for (int32_t i = 0; i < length; ++i)
        array->Data()[i] = ReadFloat();
    return array;
}

DoubleArray* MocReader::ReadDoubleArray()
{
    const int32_t length = ReadNum();
    CheckLength(length, 8);
    DoubleArray* array = NewArray<double>(uintptr_t(length));
    for (int32_t i = 0; i < length; ++i)
        array->Data()[i] = ReadDouble();
    return array;
}

// ---- Objects ----

System::Object* MocReader::ReadObject()
{
    const int32_t classNumber = ReadNum();
    // A back reference returns a value read earlier, so several owners can share one object. Its
    // index is a four-byte integer, not a variable-length number, and the reference itself takes
    // no place in the table.
    if (classNumber == 33)
    {
        const int32_t index = ReadInt32();
        if (index < 0 || index >= _objects->get_Count())
            ThrowFormatError(Vocabulary::kBadBackReference);
        return _objects->get_Item(index);
    }
    // Bounds the recursion through lists and model classes, which would otherwise be as deep as
    // the file asks and could exhaust the stack.
    if (++_nesting > kMaxNesting)
        ThrowFormatError(Vocabulary::kNestingTooDeep, kMaxNesting);
    System::Object* value = ReadKnownObject(classNumber);
    --_nesting;
    // Added only after its contents are read, so children get lower indices than their parent: a
    // list of two new strings puts the strings at 0 and 1 and itself at 2. Nulls are added as
    // well; skipping them would shift every later back reference.
    _objects->Add(value);
    return value;
}

ObjectList* MocReader::ReadObjectList()
{
    const int32_t count = ReadNum();
    // Every element takes at least its class number's byte.
    CheckLength(count, 1);
    auto* list = New<ObjectList>(count);
    for (int32_t i = 0; i < count; ++i)
        list->Add(ReadObject());
    return list;
}

System::Object* MocReader::ReadKnownObject(int32_t classNumber)
{
    auto object = [](auto* value) { return reinterpret_cast<System::Object*>(value); };
    switch (classNumber)
    {
    case 0:
        return nullptr;
    case 1:
        return object(ReadString());
    case 10:
        return Box(ReadInt32());
    case 11:
    case 12:
    {
        auto* rect = New<RectF>();
        // Class 11 stores doubles, narrowed here, and class 12 floats: 32 against 16 bytes in the
        // same field order.
        float* fields[] = {&rect->x, &rect->y, &rect->width, &rect->height};
        for (float* field : fields)
            *field = classNumber == 11 ? float(ReadDouble()) : ReadFloat();
        return object(rect);
    }
    case 13:
    case 14:
    {
        auto* point = New<PointF>();
        // Separate statements fix the order, x before y.
        point->x = classNumber == 13 ? float(ReadDouble()) : ReadFloat();
        point->y = classNumber == 13 ? float(ReadDouble()) : ReadFloat();
        return object(point);
    }
    case 15:
        return object(ReadObjectList());
    case 16:
    case 25:
        return object(ReadIntArray());
    case 17:
    {
        // Read into an array first because C++ leaves the evaluation order of call arguments open;
        // reading inside the constructor call could swap elements.
        float m[6];
        for (float& value : m)
            value = float(ReadDouble());
        return object(New<AffineTransform2D>(m[0], m[1], m[2], m[3], m[4], m[5]));
    }
    case 21:
    {
        auto* rect = New<RectI>();
        rect->x = ReadInt32();
        rect->y = ReadInt32();
        rect->width = ReadInt32();
        rect->height = ReadInt32();
        return object(rect);
    }
    case 22:
    {
        auto* point = New<PointI>();
        point->x = ReadInt32();
        point->y = ReadInt32();
        return object(point);
    }
    case 26:
        return object(ReadDoubleArray());
    case 27:
        return object(ReadFloatArray());
    // The identifier's text is read directly, not through ReadObject, so only the identifier takes
    // an index in the object table.
    case 50:
        return object(DrawDataID::GetInstance(ReadString()));
    case 51:
        return object(DeformerID::GetInstance(ReadString()));
    case 60:
        return object(ParamID::GetInstance(ReadString()));
    case 134:
        return object(PartsID::GetInstance(ReadString()));
    case 23:
        ThrowFormatError(Vocabulary::kRefusedReservedClass);
    default:
        // Numbers from 48 up go to the factory, 29 to 47 are reserved (33 was already handled by
        // ReadObject), and the remaining low ones are refused: 49 becomes a logged null, 35 and 5
        // both throw.
        if (classNumber >= 48)
            return ReadClassObject(classNumber);
        if (classNumber >= 29)
            ThrowFormatError(Vocabulary::kRefusedClassRange, classNumber);
        ThrowFormatError(Vocabulary::kRefusedClass, classNumber);
    }
}

System::Object* MocReader::ReadClassObject(int32_t classNumber)
{
    System::Object* object = MocClassFactory::Create(classNumber);
    // An unknown class consumes nothing after its number, and the null still takes its place in
    // the object table.
    if (object == nullptr)
        return nullptr;
    Cast<IMocReadable>(object)->Read(this);
    return object;
}

void MocReader::Describe(ClassBuilder<MocReader>& c)
{
    using Self = MocReader;
    // The checking and dispatching helpers, such as CheckLength, NoteDrawOrder and
    // ReadKnownObject, are not registered here.
    c.Name("Marot2D", "MocReader")
        .RI2VAR_FIELD(_stream, kFieldPrivate)
        .RI2VAR_FIELD(_formatVersion, kFieldPrivate)
        .RI2VAR_FIELD(_bitPosition, kFieldPrivate)
        .RI2VAR_FIELD(_bitByte, kFieldPrivate)
        .RI2VAR_FIELD(_objects, kFieldPrivate)
        .RI2VAR_FIELD(_nesting, kFieldPrivate)
        .RI2VAR_FIELD(_drawOrderMin, kFieldPrivate)
        .RI2VAR_FIELD(_drawOrderMax, kFieldPrivate)
        .Constructor<&MocReader::Ctor>()
        .RI2VAR_METHOD(LoadModel)
        .RI2VAR_METHOD(get_FormatVersion)
        .RI2VAR_METHOD(set_FormatVersion)
        .RI2VAR_METHOD(ReadByte)
        .RI2VAR_METHOD(ReadBoolean)
        .RI2VAR_METHOD(ReadBit)
        .RI2VAR_METHOD(ReadNum)
        .RI2VAR_METHOD(ReadInt32)
        .RI2VAR_METHOD(ReadFloat)
        .RI2VAR_METHOD(ReadDouble)
        .RI2VAR_METHOD(ReadString)
        .RI2VAR_METHOD(ReadIntArray)
        .RI2VAR_METHOD(ReadFloatArray)
        .RI2VAR_METHOD(ReadDoubleArray)
        .RI2VAR_METHOD(ReadObject);
}

// ---- Class factory ----

System::Object* MocClassFactory::Create(int32_t classNumber)
{
    auto object = [](auto* value) { return reinterpret_cast<System::Object*>(value); };
    // Each class made here must implement IMocReadable, since ReadClassObject casts to it and
    // calls Read at once. A new number must be 48 or higher and must not be 50, 51, 60 or 134,
    // which ReadKnownObject takes as identifiers before the factory is asked.
    switch (classNumber)
    {
    case 65:
        return object(New<WarpDeformer>());
    case 66:
        return object(New<PivotManager>());
    case 67:
        return object(New<ParamPivots>());
    case 68:
        return object(New<RotationDeformer>());
    case 69:
        return object(New<AffineForm>());
    case 70:
        return object(New<MeshDrawData>());
    case 131:
        return object(New<ParamDef>());
    case 133:
        return object(New<PartsData>());
    case 136:
        return object(New<ModelRoot>());
    case 137:
        return object(New<ParamDefSet>());
    case 142:
        return object(New<PartsDataAlt>());
    default:
        Marot2DLog::Print(Vocabulary::kUnknownClass, classNumber);
        return nullptr;
    }
}

void MocClassFactory::Describe(ClassBuilder<MocClassFactory>& c)
{
    using Self = MocClassFactory;
    c.Name("Marot2D", "MocClassFactory").RI2VAR_METHOD(Create);
}
} // namespace Marot2D
