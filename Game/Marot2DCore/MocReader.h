#pragma once

// The model file reader: the "moc" container (magic, format version, one root
// object, the end marker of versions 8 and later), its big-endian primitives, the
// object table with back references and the class switch. The classes of the
// graph read their own fields (IMocReadable, ModelData.h and beside it).
//
// Beyond the format, the reader refuses what would make it allocate or recurse
// without bound: every length is checked against the bytes left before anything
// is sized from it, values nest at most kMaxNesting deep, and a short read of a
// multi-byte value raises the end-of-data error.

#include "External/ManagedRuntime/IO.h"
#include "Game/Marot2DCore/Marot2DCommon.h"

namespace Marot2D
{
struct Marot2DModelBase;
struct MocReader;
using DoubleArray = ri2var::Array<double>;

// Implemented by every class the factory makes: reads the class's fields.
struct IMocReadable : System::Object
{
    void Read(MocReader* reader);
    static void Describe(ri2var::ClassBuilder<IMocReadable>& c);
};

// ---- Values the reader builds itself ----

struct RectF : System::Object
{
    float x, y, width, height;
    static void Describe(ri2var::ClassBuilder<RectF>& c);
};

struct PointF : System::Object
{
    float x, y;
    static void Describe(ri2var::ClassBuilder<PointF>& c);
};

struct RectI : System::Object
{
    int32_t x, y, width, height;
    static void Describe(ri2var::ClassBuilder<RectI>& c);
};

struct PointI : System::Object
{
    int32_t x, y;
    static void Describe(ri2var::ClassBuilder<PointI>& c);
};

// A 2D affine transform (m02, m12: translation) with its kind worked out from
// the six values: bit 0 translation, bit 1 scaling, bit 2 shear or rotation;
// type 0 identity, 1 translation only, -1 not classified.
struct AffineTransform2D : System::Object
{
    float m00, m10, m01, m11, m02, m12;
    int32_t _kind;
    int32_t _type;

    void Ctor(float a00, float a10, float a01, float a11, float a02, float a12);
    void UpdateKind();
    static void Describe(ri2var::ClassBuilder<AffineTransform2D>& c);
};

// ---- Reader ----

struct MocReader : System::Object
{
    static constexpr int32_t kMaxFormatVersion = 11;
    static constexpr int32_t kEndMarker = int32_t(0x88888888u);
    static constexpr int32_t kMaxNesting = 256;

    System::IO::MemoryStream* _stream;
    int32_t _formatVersion;
    int32_t _bitPosition;
    int32_t _bitByte;
    ObjectList* _objects;
    int32_t _nesting;
    // The draw orders of this file: the process-wide range widens by them only
    // once the load has succeeded.
    int32_t _drawOrderMin;
    int32_t _drawOrderMax;

    void Ctor(System::IO::MemoryStream* stream);

    // Reads the container into the model: see the format notes at the top.
    static void LoadModel(Marot2DModelBase* model, System::IO::MemoryStream* stream);

    int32_t get_FormatVersion() { return _formatVersion; }
    void set_FormatVersion(int32_t version) { _formatVersion = version; }

    uint8_t ReadByte();
    bool ReadBoolean() { return ReadByte() != 0; }
    bool ReadBit();
    int32_t ReadNum();
    int32_t ReadInt32();
    float ReadFloat();
    double ReadDouble();
    String* ReadString();
    IntArray* ReadIntArray();
    FloatArray* ReadFloatArray();
    DoubleArray* ReadDoubleArray();
    System::Object* ReadObject();

    // For the classes' reads: remembers a draw order of this file.
    void NoteDrawOrder(int32_t drawOrder);

    static void Describe(ri2var::ClassBuilder<MocReader>& c);

private:
    System::Object* ReadKnownObject(int32_t classNumber);
    System::Object* ReadClassObject(int32_t classNumber);
    ObjectList* ReadObjectList();
    // The bytes, big-endian, into value (4 or 8 bytes); a short read raises the
    // end-of-data error.
    void ReadBigEndian(void* value, int32_t size);
    // Raises the format error when count elements of size bytes cannot fit in what is left.
    void CheckLength(int32_t count, int32_t size);
};

// Makes the empty object of a class number (null, with a log line, for a number
// it does not know).
struct MocClassFactory : System::Object
{
    static System::Object* Create(int32_t classNumber);
    static void Describe(ri2var::ClassBuilder<MocClassFactory>& c);
};
} // namespace Marot2D
