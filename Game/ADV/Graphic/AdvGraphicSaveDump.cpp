/*
 * Turns a graphic save buffer into indented text, reading it front to back and choosing the layout
 * by the version number at the start. The reads go through one bounds-checked reader that throws
 * when bytes run out, and the public entry point turns that throw into a closing error line. The
 * older layouts have a fixed shape and are read straight through. The current one is searched with
 * backtracking: reader position and text length are noted before a guess and restored when it
 * fails. Kind layouts must be added before a dump starts, because the search collects them at its
 * beginning.
 */
#include "Game/ADV/Graphic/AdvGraphicSaveDump.h"

#include "Game/ADV/Graphic/AdvGraphicManager.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

using namespace ri2var;

namespace Zurad::AdvGraphicSaveDump
{
namespace
{
// Reads with bounds checks of its own: a short buffer becomes an error line,
// never a read past the end.
class Reader
{
public:
    explicit Reader(ByteArray* buffer) : m_Data(buffer->Data()), m_Size(size_t(buffer->Length())) {}

    int32_t Int()
    {
        Need(4);
        // Built byte by byte, lowest first, so the result does not depend on the host's byte
        // order: 01 02 00 00 gives 513.
        uint32_t value = uint32_t(m_Data[m_At]) | uint32_t(m_Data[m_At + 1]) << 8 | uint32_t(m_Data[m_At + 2]) << 16 |
                         uint32_t(m_Data[m_At + 3]) << 24;
        m_At += 4;
        return int32_t(value);
    }
    float Float()
    {
        int32_t bits = Int();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    bool Bool()
    {
        Need(1);
        return m_Data[m_At++] != 0;
    }
    std::string Text()
    {
        // The length comes first, seven bits per byte with the lowest group first; a set high bit
        // means another byte follows. Bytes 85 01 (hex) give 5 + 128 = 133. An empty text still
        // takes its one length byte, which the minimum sizes passed to Count rely on.
        uint32_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            Need(1);
            uint8_t byte = m_Data[m_At++];
            // Five bytes (shifts 0 to 28) cover a 32-bit length. A sixth would shift by 35,
            // undefined for a 32-bit value, so the throw has to come before the shift.
            if (shift > 28)
                throw std::runtime_error("text length too long");
            length |= uint32_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        Need(length);
        std::string text(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return text;
    }
    // A count of records that each take at least the bytes given.
    int32_t Count(size_t bytesEach)
    {
        int32_t count = Int();
        // Stops a damaged count before a loop uses it: with 40 bytes left and 16 per record, a
        // count of 3 needs 48 and throws. The minimum may be below a record's real size; the reads
        // inside the record then find the shortage.
        if (count < 0 || size_t(count) * bytesEach > m_Size - m_At)
            throw std::runtime_error("count " + std::to_string(count) + " does not fit the buffer");
        return count;
    }
    bool AtEnd() const { return m_At >= m_Size; }
    size_t Position() const { return m_At; }
    size_t Left() const { return m_Size - m_At; }
    void Rewind(size_t position) { m_At = position; }

private:
    void Need(size_t bytes)
    {
        // Subtracting cannot overflow, while m_At + bytes could for a huge length. This needs m_At
        // never to pass m_Size, so check with Need before moving m_At, and rewind only to
        // positions taken earlier.
        if (m_Size - m_At < bytes)
            throw std::runtime_error("the buffer ends early");
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

std::string Number(float value)
{
    char text[32];
    // Six significant digits, without trailing zeros: 1.5 stays 1.5, but 1234567 prints as
    // 1.23457e+06, so two different floats can look alike here.
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Floats(Reader& reader, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : " ") + Number(reader.Float());
    return text;
}

void Tweens(Reader& reader, std::string& out, const std::string& indent)
{
    // A tween is four texts, so it takes at least four length bytes.
    int32_t count = reader.Count(4);
    out += indent + "tweens: " + std::to_string(count) + "\n";
    for (int32_t i = 0; i < count; ++i)
    {
        // Each text is read into its own local because C++ does not fix the order in which the
        // operands of a + chain are evaluated, and the reads must follow the buffer.
        std::string type = reader.Text();
        std::string arguments = reader.Text();
        std::string ease = reader.Text();
        std::string loop = reader.Text();
        out += indent + "  " + type + " \"" + arguments + "\" ease \"" + ease + "\" loop \"" + loop + "\"\n";
    }
}

void Transform(Reader& reader, std::string& out, const std::string& indent)
{
    out += indent + "position: " + Floats(reader, 3) + "\n";
    out += indent + "rotation: " + Floats(reader, 3) + "\n";
    out += indent + "scale: " + Floats(reader, 3) + "\n";
}

// The record up to its kind state, whose layout the kind decides.
void ObjectRecordBeforeKindState(Reader& reader, std::string& out)
{
    // Throwing on another version, here and for the colours below, makes the search drop this
    // reading instead of printing misread fields.
    int32_t version = reader.Int();
    if (version != 0)
        throw std::runtime_error("object record version " + std::to_string(version));
    Transform(reader, out, "    ");
    int32_t colorsVersion = reader.Int();
    if (colorsVersion != 0)
        throw std::runtime_error("colour record version " + std::to_string(colorsVersion));
    int32_t colors = reader.Count(16);
    for (int32_t i = 0; i < colors; ++i)
        out += "    colour " + std::to_string(i) + ": " + Floats(reader, 4) + "\n";
    out += "    product colour: " + Floats(reader, 4) + "\n";
    Tweens(reader, out, "    ");
}

// The sprite and model kinds write the version alone.
const KindStateLayout kVersionOnly{nullptr, {}};

std::vector<KindStateLayout>& AddedLayouts()
{
    // Created on first use, so a module can add its layout even from a static initialiser.
    static std::vector<KindStateLayout> layouts;
    return layouts;
}

void KindState(Reader& reader, std::string& out, const KindStateLayout& layout)
{
    // Each layout starts with this 0, so any other number fails the object under all of them.
    int32_t kindState = reader.Int();
    if (kindState != 0)
        throw std::runtime_error("kind state " + std::to_string(kindState) + " of a kind this reader does not know");
    if (layout.kind == nullptr)
    {
        out += "    kind state: 0\n";
        return;
    }
    out += std::string("    kind state: 0 (") + layout.kind + ")\n";
    for (const KindStateField& field : layout.fields)
    {
        std::string value = field.type == KindStateField::Type::kInt ? std::to_string(reader.Int())
                                                                     : "\"" + reader.Text() + "\"";
        out += std::string("      ") + field.name + ": " + value + "\n";
    }
}

// The objects of the current layout, each kind state read as every known kind
// in turn until the rest of the buffer reads to its end. A reading that failed
// from an object at an offset is never tried again, so the search stays within
// objects × offsets steps however many objects there are.
class CurrentLayoutReader
{
public:
    CurrentLayoutReader(Reader& reader, std::string& out) : m_Reader(reader), m_Out(out)
    {
        // Tried first, so where a version alone and an added layout would both fit the whole
        // buffer, the version alone is taken. The pointers pushed below aim into the added list,
        // which must not grow while this reader is in use.
        m_Layouts.push_back(&kVersionOnly);
        for (const KindStateLayout& layout : AddedLayouts())
            m_Layouts.push_back(&layout);
    }

    void Read()
    {
        m_Out += std::string("event mode: ") + (m_Reader.Bool() ? "on" : "off") + "\n";
        // An entry opens with four texts and a flag, at least five bytes.
        int32_t count = m_Reader.Count(5);
        m_Out += "objects: " + std::to_string(count) + "\n";
        if (!Objects(0, count))
        {
            // The search has cut its own text back by now, so the saved text of the best failed
            // reading replaces it.
            m_Out = m_Furthest.text;
            throw std::runtime_error(m_Furthest.error);
        }
    }

private:
    bool Objects(int32_t index, int32_t count)
    {
        if (index == count)
        {
            // Bytes left over mean that some earlier kind state was guessed wrongly; returning
            // false sends the search back to try the next layout there.
            if (m_Reader.AtEnd())
                return true;
            Failed(std::to_string(m_Reader.Left()) + " bytes after the last object", count);
            return false;
        }
        const size_t start = m_Reader.Position();
        const size_t written = m_Out.size();
        // A second arrival at the same object and offset means the first one failed, as a success
        // returns straight up through all the calls. Without this, two layouts that both read 20
        // objects could lead to 2^20 paths.
        if (!m_Tried.insert({index, start}).second)
            return false;
        if (Try(index, [&] { Entry(); }))
        {
            const size_t kindStart = m_Reader.Position();
            const size_t kindWritten = m_Out.size();
            for (const KindStateLayout* layout : m_Layouts)
            {
                m_Reader.Rewind(kindStart);
                m_Out.resize(kindWritten);
                // A guess counts only if the rest of the buffer also reads under it, so the
                // recursion is part of the test. A layout that reads this object but breaks a
                // later one is undone by the next round's Rewind and resize.
                if (Try(index, [&] { KindState(m_Reader, m_Out, *layout); }) && Objects(index + 1, count))
                    return true;
            }
        }
        m_Reader.Rewind(start);
        m_Out.resize(written);
        return false;
    }

    void Entry()
    {
        std::string name = m_Reader.Text();
        std::string layer = m_Reader.Text();
        std::string settingType = m_Reader.Text();
        std::string key = m_Reader.Text();
        bool current = m_Reader.Bool();
        m_Out += "  " + name + " in layer " + layer + (current ? " (current)" : "") + ": graphic " + settingType +
                 " " + key + "\n";
        ObjectRecordBeforeKindState(m_Reader, m_Out);
    }

    // A step of the object at index.
    template <class Step> bool Try(int32_t index, Step&& step)
    {
        try
        {
            step();
            return true;
        }
        catch (const std::runtime_error& error)
        {
            // Recorded before the caller rewinds, while position and text still show how far this
            // reading came.
            Failed(error.what(), index);
            return false;
        }
    }

    // When no reading holds, the one shown is the one that read the most objects
    // whole, and of those the one that got furthest into the buffer.
    void Failed(const std::string& error, int32_t objectsRead)
    {
        const std::pair<int32_t, size_t> progress{objectsRead, m_Reader.Position()};
        // Pairs compare by object count first, so (2, 90) beats (1, 300). Among equals the
        // earliest failure stays.
        if (m_Furthest.error.empty() || progress > m_Furthest.progress)
            m_Furthest = {progress, m_Out, error};
    }

    struct Failure
    {
        std::pair<int32_t, size_t> progress;
        std::string text;
        std::string error;
    };

    Reader& m_Reader;
    std::string& m_Out;
    std::vector<const KindStateLayout*> m_Layouts;
    // (object index, offset) pairs already read from.
    std::set<std::pair<int32_t, size_t>> m_Tried;
    Failure m_Furthest;
};

void OldLayout(int32_t version, Reader& reader, std::string& out)
{
    // Version 0 has no event mode flag; its layers follow the version directly.
    if (version == 1)
        out += std::string("event mode: ") + (reader.Bool() ? "on" : "off") + "\n";
    if (reader.AtEnd())
    {
        out += "layers: none recorded\n";
        return;
    }
    // The least a layer can take: one length byte for its name and 13 four-byte values, nine for
    // the transform and four for the colour. The sprites below start the same way.
    int32_t layers = reader.Count(1 + 13 * 4);
    out += "layers: " + std::to_string(layers) + "\n";
    for (int32_t i = 0; i < layers; ++i)
    {
        out += "  layer " + reader.Text() + "\n";
        Transform(reader, out, "    ");
        out += "    colour: " + Floats(reader, 4) + "\n";
        Tweens(reader, out, "    ");
        int32_t objects = reader.Count(1 + 13 * 4);
        for (int32_t j = 0; j < objects; ++j)
        {
            out += "    sprite " + reader.Text() + "\n";
            Transform(reader, out, "      ");
            out += "      colour: " + Floats(reader, 4) + "\n";
            Tweens(reader, out, "      ");
            out += "      file: " + reader.Text() + "\n";
        }
        out += "    current: " + reader.Text() + "\n";
    }
}
} // namespace

void AddKindStateLayout(const KindStateLayout& layout)
{
    AddedLayouts().push_back(layout);
}

std::string Describe(ByteArray* buffer)
{
    if (buffer == nullptr || buffer->Length() == 0)
        return "empty\n";
    Reader reader(buffer);
    std::string out;
    try
    {
        int32_t version = reader.Int();
        out += "version: " + std::to_string(version) + "\n";
        if (version == AdvGraphicManager::kSaveVersion)
            CurrentLayoutReader(reader, out).Read();
        else if (version == 0 || version == 1)
            OldLayout(version, reader, out);
        else
            out += "error: unknown version\n";
    }
    catch (const std::runtime_error& error)
    {
        // The text read before the failure is already in out, so the error line shows where
        // reading stopped.
        out += std::string("error: ") + error.what() + "\n";
    }
    return out;
}
} // namespace Zurad::AdvGraphicSaveDump
