#pragma once

// Writes Marot2D model files ("moc", format versions 7 to 11) for graphs made in
// code: the tests' fixtures, the fuzz corpus and the sample character.
//
// MocWriter is the container and its encodings: every value class of the
// format, class objects opened and closed around their fields, and back
// references to values already complete (the object table counts values in the
// order they complete, children before their container). ModelShape describes a
// whole graph (parameters, parts, warp and rotation deformers, meshes) and
// WriteModel encodes it, fields in the order the reader reads them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace marot2d
{
// The identifier kinds with their class numbers.
enum class IdKind : int32_t
{
    DrawData = 50,
    Deformer = 51,
    Param = 60,
    Parts = 134,
};

class MocWriter
{
public:
    // The header: "moc" and the version byte.
    explicit MocWriter(int32_t formatVersion);

    int32_t Version() const { return m_Version; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

    // ---- Primitives (big-endian) ----
    void Byte(uint8_t value) { m_Bytes.push_back(value); }
    void Boolean(bool value) { Byte(value ? 1 : 0); }
    // One byte per eight bits, the first bit in the most significant place.
    void Bits(const std::vector<bool>& bits);
    // The variable-length number: 1 to 4 bytes, 0 to 2^28 - 1.
    void Num(uint32_t value);
    void Int32(int32_t value);
    void Float(float value);
    void Double(double value);
    void StringPayload(const std::string& text);
    void IntArrayPayload(const std::vector<int32_t>& values);
    void FloatArrayPayload(const std::vector<float>& values);
    void DoubleArrayPayload(const std::vector<double>& values);
    void EndMarker() { Int32(int32_t(0x88888888u)); }

    // ---- Values: each returns its index in the object table ----
    int32_t Null();
    int32_t String(const std::string& text);
    int32_t Integer(int32_t value);
    int32_t RectF(float x, float y, float width, float height, bool asDoubles = false);
    int32_t PointF(float x, float y, bool asDoubles = false);
    int32_t RectI(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t PointI(int32_t x, int32_t y);
    int32_t AffineTransform(const float (&m)[6]);
    int32_t IntArray(const std::vector<int32_t>& values, bool alternateClass = false);
    int32_t FloatArray(const std::vector<float>& values);
    int32_t DoubleArray(const std::vector<double>& values);
    // An identifier; with back references on, a text already written becomes a
    // back reference to it.
    int32_t Id(IdKind kind, const std::string& text);
    int32_t BackReference(int32_t index);

    // ---- Containers ----
    // A list of count values written between the two calls.
    void BeginList(uint32_t count);
    int32_t EndList();
    // A class object (class number, then its fields).
    void BeginObject(int32_t classNumber);
    int32_t EndObject();

    void SetBackReferencesForIds(bool on) { m_IdBackReferences = on; }

private:
    int32_t Complete() { return m_Completed++; }
    void Begin(int32_t classNumber);

    int32_t m_Version;
    std::vector<uint8_t> m_Bytes;
    int32_t m_Completed = 0;
    bool m_IdBackReferences = true;
    std::map<std::pair<int32_t, std::string>, int32_t> m_IdIndices;
};

// ---- Graphs ----

// The pivots of one parameter on a keyed object.
struct PivotShape
{
    std::string param;
    std::vector<float> values;
};

struct FormShape
{
    float originX = 0, originY = 0, scaleX = 1, scaleY = 1, angle = 0;
    bool reflectX = false, reflectY = false;
};

// A deformer: warp when forms is empty (grids of (columns + 1) x (rows + 1)
// points), rotation otherwise. An empty target attaches it to the canvas; an
// empty id writes a null in the part's list instead.
struct DeformerShape
{
    std::string id;
    std::string target;
    std::vector<PivotShape> pivots;
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<std::vector<float>> grids; // one per pivot combination
    std::vector<FormShape> forms;           // one per pivot combination
    std::vector<float> opacities;          // one per combination (version 10 and later); empty: all 1
};

struct MeshShape
{
    std::string id; // empty: a null in the part's list instead
    std::string target;
    std::vector<PivotShape> pivots;
    std::vector<int32_t> drawOrders; // one per combination
    std::vector<float> opacities;    // one per combination
    std::string clip;                // clip drawables, ","-separated (version 11)
    int32_t texture = 0;
    int32_t pointCount = 0;
    std::vector<int32_t> indices;             // three per triangle
    std::vector<std::vector<float>> keyforms; // x, y per point, one per combination
    std::vector<float> uvs;                   // u, v per point, v from the top
    int32_t optionFlags = 0;                  // version 8 and later
    int32_t optionValue = -1;                 // written when bit 1 of the flags is set
};

struct PartShape
{
    std::string id;
    bool locked = false;
    bool visible = true;
    bool alternate = false; // the flagless part record (class 142)
    std::vector<DeformerShape> deformers;
    std::vector<MeshShape> meshes;
};

struct ParamShape
{
    std::string id; // empty: a null in the model's list instead
    float minimum = 0, maximum = 1, defaultValue = 0;
};

struct ModelShape
{
    std::vector<ParamShape> params;
    std::vector<PartShape> parts;
    int32_t canvasWidth = 400;
    int32_t canvasHeight = 400;
};

struct ModelWriteOptions
{
    int32_t version = 11;
    bool idBackReferences = true;
    // Bytes after the root instead of the end marker (versions 8 and later write it otherwise).
    std::optional<std::vector<uint8_t>> afterRoot;
};

std::vector<uint8_t> WriteModel(const ModelShape& model, const ModelWriteOptions& options = {});

// The number of keyforms the pivots need (the product of their counts).
size_t KeyformCount(const std::vector<PivotShape>& pivots);
} // namespace marot2d
