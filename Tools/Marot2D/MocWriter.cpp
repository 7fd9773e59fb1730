/*
 * Encodes a model graph as moc bytes in one forward pass: output is appended and not patched
 * afterwards, so a list's count has to be known before its elements. WriteModel creates the
 * MocWriter, lets GraphWriter walk parameters, parts, deformers and meshes through it, then
 * appends what follows the root. A value opens with its class number and, unless it is a back
 * reference, takes the next table index when it completes, so children get lower indices than
 * their container. Back references rely on that count; an extra or missing completion would shift
 * the later indices. Primitives and bare payloads take no index.
 */
#include "Tools/Marot2D/MocWriter.h"

#include <cstring>
#include <stdexcept>

namespace marot2d
{
namespace
{
// Class numbers of the format.
constexpr int32_t kNull = 0;
constexpr int32_t kString = 1;
constexpr int32_t kInteger = 10;
constexpr int32_t kRectDouble = 11;
constexpr int32_t kRectFloat = 12;
constexpr int32_t kPointDouble = 13;
constexpr int32_t kPointFloat = 14;
constexpr int32_t kList = 15;
constexpr int32_t kIntArray = 16;
constexpr int32_t kAffine = 17;
constexpr int32_t kRectInt = 21;
constexpr int32_t kPointInt = 22;
constexpr int32_t kIntArrayAlternate = 25;
constexpr int32_t kDoubleArray = 26;
constexpr int32_t kFloatArray = 27;
constexpr int32_t kBackReference = 33;
constexpr int32_t kWarpDeformer = 65;
constexpr int32_t kPivotManager = 66;
constexpr int32_t kParamPivots = 67;
constexpr int32_t kRotationDeformer = 68;
constexpr int32_t kAffineForm = 69;
constexpr int32_t kMesh = 70;
constexpr int32_t kParamDef = 131;
constexpr int32_t kParts = 133;
constexpr int32_t kModelRoot = 136;
constexpr int32_t kParamDefSet = 137;
constexpr int32_t kPartsAlternate = 142;

// Appends the value's bytes from last to first. This gives big-endian output on a host that stores
// the low byte first: 0x01020304 lies in memory as 04 03 02 01 and is written as 01 02 03 04.
template <typename T> void BigEndian(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The test runs before the decrement, so the unsigned index visits 3, 2, 1, 0 for a four-byte
    // value and stops without wrapping.
    for (size_t i = sizeof(T); i-- > 0;)
        out.push_back(bytes[i]);
}
} // namespace

// ---- Writer ----

MocWriter::MocWriter(int32_t formatVersion) : m_Version(formatVersion)
{
    // The version is cut to one byte here, while m_Version keeps the full number for the version
    // checks. WriteModel relies on this header being exactly four bytes.
    m_Bytes = {'m', 'o', 'c', uint8_t(formatVersion)};
}

// Unused low bits of the last byte stay 0, and an empty vector writes nothing. The two bits
// {false, true} become 0x40.
void MocWriter::Bits(const std::vector<bool>& bits)
{
    for (size_t i = 0; i < bits.size(); i += 8)
    {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8 && i + k < bits.size(); ++k)
            byte |= uint8_t(bits[i + k] ? 0x80 >> k : 0);
        Byte(byte);
    }
}

// Seven bits a byte, highest group first, with 0x80 set on all but the last byte. 300 splits into
// 2 and 44 and is written as 82 2C; 0 still takes one byte.
void MocWriter::Num(uint32_t value)
{
    // Checked before a byte of the number is written. A negative class number, cast to unsigned by
    // Begin, also ends up here.
    if (value >= (1u << 28))
        throw std::out_of_range("a variable-length number holds at most 2^28 - 1");
    int32_t groups = 1;
    while (groups < 4 && (value >> (7 * groups)) != 0)
        ++groups;
    for (int32_t g = groups - 1; g >= 0; --g)
        Byte(uint8_t(((value >> (7 * g)) & 0x7F) | (g > 0 ? 0x80 : 0)));
}

void MocWriter::Int32(int32_t value)
{
    BigEndian(m_Bytes, value);
}

void MocWriter::Float(float value)
{
    BigEndian(m_Bytes, value);
}

void MocWriter::Double(double value)
{
    BigEndian(m_Bytes, value);
}

// The length counts bytes, not characters, and no terminator follows.
void MocWriter::StringPayload(const std::string& text)
{
    Num(uint32_t(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
}

// The bare form, without class number or table index, for arrays stored directly as an object's
// field; IntArray wraps the same bytes as a value.
void MocWriter::IntArrayPayload(const std::vector<int32_t>& values)
{
    Num(uint32_t(values.size()));
    for (int32_t value : values)
        Int32(value);
}

void MocWriter::FloatArrayPayload(const std::vector<float>& values)
{
    Num(uint32_t(values.size()));
    for (float value : values)
        Float(value);
}

void MocWriter::DoubleArrayPayload(const std::vector<double>& values)
{
    Num(uint32_t(values.size()));
    for (double value : values)
        Double(value);
}

// Class numbers are variable-length too: 70 takes one byte, 131 takes two (81 03).
void MocWriter::Begin(int32_t classNumber)
{
    Num(uint32_t(classNumber));
}

// A null takes a table index like other values, so nulls in a list count towards later back
// references.
int32_t MocWriter::Null()
{
    Begin(kNull);
    return Complete();
}

int32_t MocWriter::String(const std::string& text)
{
    Begin(kString);
    StringPayload(text);
    return Complete();
}

int32_t MocWriter::Integer(int32_t value)
{
    Begin(kInteger);
    Int32(value);
    return Complete();
}

int32_t MocWriter::RectF(float x, float y, float width, float height, bool asDoubles)
{
    Begin(asDoubles ? kRectDouble : kRectFloat);
    // The same flag picks the class and the width, so the two agree. Widening a float to a double
    // adds bytes, not precision.
    for (float value : {x, y, width, height})
        asDoubles ? Double(value) : Float(value);
    return Complete();
}

int32_t MocWriter::PointF(float x, float y, bool asDoubles)
{
    Begin(asDoubles ? kPointDouble : kPointFloat);
    for (float value : {x, y})
        asDoubles ? Double(value) : Float(value);
    return Complete();
}

int32_t MocWriter::RectI(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Begin(kRectInt);
    for (int32_t value : {x, y, width, height})
        Int32(value);
    return Complete();
}

int32_t MocWriter::PointI(int32_t x, int32_t y)
{
    Begin(kPointInt);
    Int32(x);
    Int32(y);
    return Complete();
}

int32_t MocWriter::AffineTransform(const float (&m)[6])
{
    Begin(kAffine);
    for (float value : m)
        Double(value);
    return Complete();
}

int32_t MocWriter::IntArray(const std::vector<int32_t>& values, bool alternateClass)
{
    Begin(alternateClass ? kIntArrayAlternate : kIntArray);
    IntArrayPayload(values);
    return Complete();
}

int32_t MocWriter::FloatArray(const std::vector<float>& values)
{
    Begin(kFloatArray);
    FloatArrayPayload(values);
    return Complete();
}

int32_t MocWriter::DoubleArray(const std::vector<double>& values)
{
    Begin(kDoubleArray);
    DoubleArrayPayload(values);
    return Complete();
}

// The kind is part of the key, so the same text used as a parameter and as a mesh id gives two
// separate entries.
int32_t MocWriter::Id(IdKind kind, const std::string& text)
{
    const auto key = std::make_pair(int32_t(kind), text);
    if (m_IdBackReferences)
        if (auto found = m_IdIndices.find(key); found != m_IdIndices.end())
            return BackReference(found->second);
    Begin(int32_t(kind));
    StringPayload(text);
    const int32_t index = Complete();
    // Recorded even with back references off. A repeated text then takes a new index, but emplace
    // keeps the first one in the map.
    m_IdIndices.emplace(key, index);
    return index;
}

// Does not call Complete: a reference adds no table entry, and the result is the index of the
// value it points to.
int32_t MocWriter::BackReference(int32_t index)
{
    Begin(kBackReference);
    Int32(index);
    return index;
}

// The count is written as given, so the caller must follow it with exactly that many values, nulls
// included.
void MocWriter::BeginList(uint32_t count)
{
    Begin(kList);
    Num(count);
}

int32_t MocWriter::EndList()
{
    return Complete();
}

void MocWriter::BeginObject(int32_t classNumber)
{
    Begin(classNumber);
}

int32_t MocWriter::EndObject()
{
    return Complete();
}

// ---- Graphs ----

size_t KeyformCount(const std::vector<PivotShape>& pivots)
{
    // Starting at 1 gives an object without pivots one keyform. Pivots of 2, 3 and 2 values need
    // 12; a pivot without values makes the product 0.
    size_t count = 1;
    for (const PivotShape& pivot : pivots)
        count *= pivot.values.size();
    return count;
}

namespace
{
class GraphWriter
{
public:
    explicit GraphWriter(MocWriter& writer) : m_Out(writer) {}

    void Model(const ModelShape& model)
    {
        m_Out.BeginObject(kModelRoot);
        m_Out.BeginObject(kParamDefSet);
        m_Out.BeginList(uint32_t(model.params.size()));
        for (const ParamShape& param : model.params)
        {
            // The list's count includes this entry, so a null has to fill its place.
            if (param.id.empty())
            {
                m_Out.Null();
                continue;
            }
            m_Out.BeginObject(kParamDef);
            m_Out.Float(param.minimum);
            m_Out.Float(param.maximum);
            m_Out.Float(param.defaultValue);
            m_Out.Id(IdKind::Param, param.id);
            m_Out.EndObject();
        }
        m_Out.EndList();
        m_Out.EndObject();
        m_Out.BeginList(uint32_t(model.parts.size()));
        for (const PartShape& part : model.parts)
            Part(part);
        m_Out.EndList();
        m_Out.Int32(model.canvasWidth);
        m_Out.Int32(model.canvasHeight);
        m_Out.EndObject();
    }

private:
    // The two records differ in order as well as class: the normal one is flags, id, deformers,
    // meshes; the alternate one is id, meshes, deformers, with no flags.
    void Part(const PartShape& part)
    {
        m_Out.BeginObject(part.alternate ? kPartsAlternate : kParts);
        if (!part.alternate)
            m_Out.Bits({part.locked, part.visible});
        m_Out.Id(IdKind::Parts, part.id);
        if (part.alternate)
            Meshes(part.meshes);
        m_Out.BeginList(uint32_t(part.deformers.size()));
        for (const DeformerShape& deformer : part.deformers)
        {
            if (deformer.id.empty())
                m_Out.Null();
            else
                Deformer(deformer);
        }
        m_Out.EndList();
        if (!part.alternate)
            Meshes(part.meshes);
        m_Out.EndObject();
    }

    void Meshes(const std::vector<MeshShape>& meshes)
    {
        m_Out.BeginList(uint32_t(meshes.size()));
        for (const MeshShape& mesh : meshes)
        {
            if (mesh.id.empty())
                m_Out.Null();
            else
                Mesh(mesh);
        }
        m_Out.EndList();
    }

    // A target may be named before its deformer is written. The full identifier then stands here,
    // and the deformer's own id becomes the back reference.
    void Target(const std::string& target)
    {
        if (target.empty())
            m_Out.Null();
        else
            m_Out.Id(IdKind::Deformer, target);
    }

    void Pivots(const std::vector<PivotShape>& pivots)
    {
        m_Out.BeginObject(kPivotManager);
        m_Out.BeginList(uint32_t(pivots.size()));
        for (const PivotShape& pivot : pivots)
        {
            m_Out.BeginObject(kParamPivots);
            m_Out.Id(IdKind::Param, pivot.param);
            // The number of values appears twice: as a plain integer here and again as the length
            // inside the array value.
            m_Out.Int32(int32_t(pivot.values.size()));
            m_Out.FloatArray(pivot.values);
            m_Out.EndObject();
        }
        m_Out.EndList();
        m_Out.EndObject();
    }

    // Below version 10 nothing is written and the opacities given are dropped. A non-empty list
    // goes out as it is, without being matched to the keyform count.
    void Opacities(const std::vector<float>& opacities, size_t keyforms)
    {
        if (m_Out.Version() >= 10)
            m_Out.FloatArrayPayload(opacities.empty() ? std::vector<float>(keyforms, 1.0f) : opacities);
    }

    void Deformer(const DeformerShape& deformer)
    {
        // Forms decide the kind: if both forms and grids are filled, a rotation is written and the
        // grids are left out.
        const bool warp = deformer.forms.empty();
        m_Out.BeginObject(warp ? kWarpDeformer : kRotationDeformer);
        m_Out.Id(IdKind::Deformer, deformer.id);
        Target(deformer.target);
        if (warp)
        {
            m_Out.Int32(deformer.rows);
            m_Out.Int32(deformer.columns);
        }
        Pivots(deformer.pivots);
        if (warp)
        {
            m_Out.BeginList(uint32_t(deformer.grids.size()));
            for (const std::vector<float>& grid : deformer.grids)
                m_Out.FloatArray(grid);
            m_Out.EndList();
        }
        else
        {
            m_Out.BeginList(uint32_t(deformer.forms.size()));
            for (const FormShape& form : deformer.forms)
                Form(form);
            m_Out.EndList();
        }
        Opacities(deformer.opacities, KeyformCount(deformer.pivots));
        m_Out.EndObject();
    }

    void Form(const FormShape& form)
    {
        m_Out.BeginObject(kAffineForm);
        for (float value : {form.originX, form.originY, form.scaleX, form.scaleY, form.angle})
            m_Out.Float(value);
        if (m_Out.Version() >= 10)
        {
            m_Out.Boolean(form.reflectX);
            m_Out.Boolean(form.reflectY);
        }
        m_Out.EndObject();
    }

    void Mesh(const MeshShape& mesh)
    {
        const size_t keyforms = KeyformCount(mesh.pivots);
        m_Out.BeginObject(kMesh);
        m_Out.Id(IdKind::DrawData, mesh.id);
        Target(mesh.target);
        Pivots(mesh.pivots);
        const std::vector<int32_t> drawOrders =
            mesh.drawOrders.empty() ? std::vector<int32_t>(keyforms, 500) : mesh.drawOrders;
        // Summed in 64 bits, as many large orders could overflow 32.
        int64_t sum = 0;
        for (int32_t order : drawOrders)
            sum += order;
        // The mean order comes before the orders themselves, truncated by integer division: 500
        // and 501 give 500. The list can be empty here when a pivot has no values, and the fixed
        // 500 then avoids dividing by zero.
        m_Out.Int32(drawOrders.empty() ? 500 : int32_t(sum / int64_t(drawOrders.size())));
        m_Out.IntArrayPayload(drawOrders);
        m_Out.FloatArrayPayload(mesh.opacities.empty() ? std::vector<float>(keyforms, 1.0f) : mesh.opacities);
        if (m_Out.Version() >= 11)
        {
            if (mesh.clip.empty())
                m_Out.Null();
            else
                m_Out.Id(IdKind::DrawData, mesh.clip);
        }
        m_Out.Int32(mesh.texture);
        m_Out.Int32(mesh.pointCount);
        // A count of triangles, not indices: 6 indices give 2.
        m_Out.Int32(int32_t(mesh.indices.size() / 3));
        m_Out.IntArray(mesh.indices);
        m_Out.BeginList(uint32_t(mesh.keyforms.size()));
        for (const std::vector<float>& points : mesh.keyforms)
            m_Out.FloatArray(points);
        m_Out.EndList();
        m_Out.FloatArray(mesh.uvs);
        if (m_Out.Version() >= 8)
        {
            m_Out.Int32(mesh.optionFlags);
            // Tests the lowest bit: flags 1 and 3 add the value, flags 2 leaves the field out
            // altogether.
            if ((mesh.optionFlags & 1) != 0)
                m_Out.Int32(mesh.optionValue);
        }
        m_Out.EndObject();
    }

    // Not owned; the writer must outlive this object.
    MocWriter& m_Out;
};
} // namespace

std::vector<uint8_t> WriteModel(const ModelShape& model, const ModelWriteOptions& options)
{
    MocWriter writer(options.version);
    // Has to come before the graph is written, since Id reads the setting at each call.
    writer.SetBackReferencesForIds(options.idBackReferences);
    GraphWriter(writer).Model(model);
    std::vector<uint8_t> bytes = writer.Bytes();
    // Tests presence, not content: an empty vector still replaces the end marker, and given bytes
    // are appended at any version.
    if (options.afterRoot)
        bytes.insert(bytes.end(), options.afterRoot->begin(), options.afterRoot->end());
    else if (options.version >= 8)
    {
        // A scratch writer used to encode the marker; its own four header bytes are skipped when
        // copying.
        MocWriter marker(0);
        marker.EndMarker();
        bytes.insert(bytes.end(), marker.Bytes().begin() + 4, marker.Bytes().end());
    }
    return bytes;
}
} // namespace marot2d
