/*
 * Reads sprites from serialized files, renders them as text or SVG, and builds the sample files
 * that exercise the reader. The read-only helpers work on a finished sprite's rectangle and shared
 * render data. The samples take two routes into a SerializedFileWriter: live objects are added
 * directly, while data that no live object holds in that form is first written to a byte buffer
 * and added raw, together with a type tree that describes it. Objects made for a sample file live
 * until that file is written.
 */
#include "Tools/Meshes/SpriteTools.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

std::vector<Sprite*> ReadSpritesOfFile(SerializedFile& file)
{
    std::vector<Sprite*> sprites;
    // Objects of other classes are skipped, so the result can be empty. The sprites keep the order
    // of the file's object list.
    for (const ObjectInfo& info : file.GetObjects())
    {
        if (info.classID != ClassID::Sprite)
            continue;
        auto* sprite =
            static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        if (sprite == nullptr)
            continue;
        const TypeTree* stored = nullptr;
        bool converted = false;
        file.ReadObject(info.localID, 0, false, &stored, &converted, *sprite);
        // Awakening comes after ReadObject because it works on the fields that were just read.
        sprite->AwakeAfterLoad(0);
        sprites.push_back(sprite);
    }
    return sprites;
}

std::string DescribeSprite(const Sprite& sprite)
{
    std::ostringstream out;
    const Rectf& rect = sprite.GetRect();
    const SpriteRenderData& rd = sprite.GetRenderData();
    const SharedSpriteRenderData& mesh = *rd.GetSharedData();
    out << "sprite '" << sprite.GetName() << "': rect (" << rect.x << ", " << rect.y << ", " << rect.width << ", "
        << rect.height << "), pivot offset (" << sprite.GetOffset().x << ", " << sprite.GetOffset().y << "), "
        << sprite.GetPixelsToUnits() << " pixels per unit" << (sprite.IsPolygon() ? ", polygon" : "") << "\n";
    const Vector4f& border = sprite.GetBorder();
    // std::hex stays in force on the stream until std::dec undoes it. Without that, the vertex
    // count printed next would be hexadecimal as well, with 10 vertices shown as "a".
    out << "  border (" << border.x << ", " << border.y << ", " << border.z << ", " << border.w << "), texture rect ("
        << rd.textureRect.x << ", " << rd.textureRect.y << ", " << rd.textureRect.width << ", "
        << rd.textureRect.height << "), settings 0x" << std::hex << rd.settingsRaw << std::dec
        << ((rd.settingsRaw & kSpriteMeshTypeTight) != 0 ? " (tight mesh)" : "") << "\n";
    // Three indices make one triangle, so the six of a plain quad print as 2 triangles.
    out << "  " << mesh.vertices.size() << " vertices, " << mesh.indices.size() / 3 << " triangles\n";
    for (const SpriteVertex& v : mesh.vertices)
        out << "    (" << v.pos.x << ", " << v.pos.y << ") uv (" << v.uv.x << ", " << v.uv.y << ")\n";
    return out.str();
}

std::string SpriteMeshToSvg(const Sprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    const SharedSpriteRenderData& mesh = *sprite.GetRenderData().GetSharedData();
    const float ppu = sprite.GetPixelsToUnits();
    // Mesh positions back to pixels of the rectangle; SVG rows run downward.
    const float pivotX = rect.width / 2 + sprite.GetOffset().x, pivotY = rect.height / 2 + sprite.GetOffset().y;
    // Scaling by pixels per unit and adding the pivot undoes the mesh's units, and py also flips
    // the row. For a 10 x 20 rectangle at 10 pixels per unit with offset (0, 0), the pivot is (5,
    // 10). The vertex (0.5, 1) then lands at x = 0.5 * 10 + 5 = 10 and y = 20 - (1 * 10 + 10) = 0,
    // the top right corner.
    const auto px = [&](const SpriteVertex& v) { return v.pos.x * ppu + pivotX; };
    const auto py = [&](const SpriteVertex& v) { return rect.height - (v.pos.y * ppu + pivotY); };
    std::ostringstream out;
    // The view box leaves a margin of 2 pixels on each side. The picture is drawn at four times
    // the rectangle's width but no narrower than 256: a width of 100 gives 400, a width of 10
    // gives 256.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-2 -2 " << rect.width + 4 << " " << rect.height + 4
        << "\" width=\"" << std::max(256.0f, rect.width * 4) << "\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << rect.width << "\" height=\"" << rect.height
        << "\" fill=\"#eee\" stroke=\"#999\" stroke-width=\"0.2\"/>\n";
    // Testing t + 2 keeps all three reads inside the list: 7 indices give triangles at 0 and 3 and
    // drop the last index. An empty list gives none, where size() - 2 would wrap around.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    {
        out << "<polygon fill=\"#4a8\" fill-opacity=\"0.5\" stroke=\"#063\" stroke-width=\"0.2\" points=\"";
        for (size_t k = 0; k < 3; ++k)
        {
            const uint16_t index = mesh.indices[t + k];
            // An index beyond the vertices is left out, so a damaged mesh yields a polygon with
            // fewer points instead of a read past the end.
            if (index < mesh.vertices.size())
                out << px(mesh.vertices[index]) << "," << py(mesh.vertices[index]) << " ";
        }
        out << "\"/>\n";
    }
    out << "</svg>\n";
    return out.str();
}

// ---- Sample files ----
namespace spritetools_detail
{
// The caller owns the sprite, which has default values and a name but no rectangle or mesh until
// Initialize is called.
Sprite* NewSampleSprite(const char* name)
{
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->ResetToDefaults();
    sprite->SetName(name);
    return sprite;
}

// A 64 x 64 texture holding an opaque ring.
Texture2D* NewRingTexture()
{
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    // The texture can be created unfilled because SetPixels32 below supplies all 64 * 64 pixels.
    texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateNoFill, 1, -1);
    std::vector<ColorRGBA8> pixels(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            // The centre 31.5 lies between pixels 31 and 32, which makes the ring symmetric. Pixel
            // (8, 31) is about 23.5 away and opaque; (31, 31) at 0.7 and (0, 0) at 44.5 are
            // transparent. The colour is white throughout, so the shape is in the alpha alone.
            const float d = std::hypot(x - 31.5f, y - 31.5f);
            pixels[size_t(y) * 64 + x] = ColorRGBA8(255, 255, 255, d < 30 && d > 18 ? 255 : 0);
        }
    texture->SetPixels32(0, pixels.data(), pixels.size());
    return texture;
}

// The first stored form of a sprite's render data: UVs beside the positions.
struct StoredVertexV1
{
    Vector3f pos;
    Vector2f uv;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class T> void Transfer(T& transfer)
    {
        // The order of these calls is the order of the stored bytes, and the names go into the
        // type tree, so changing either changes the sample's format.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

// Carries only a name, a rectangle and render data. Its one Transfer serves both the byte writer
// and the type tree, which keeps the two in agreement.
struct StoredSpriteV1
{
    struct RenderData
    {
        std::vector<StoredVertexV1> vertices;
        std::vector<uint16_t> indices;
        static const char* GetTypeString() { return "SpriteRenderData"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            // Indices take two bytes each, so an odd count would leave the data after them off a
            // four-byte boundary. The six used here fill 12 bytes and need no padding.
            transfer.Align();
        }
    };
    std::string name = "first stored form";
    Rectf rect{0, 0, 2, 2};
    RenderData rd;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(rd, "m_RD");
    }
};

void AddStoredSpriteV1(SerializedFileWriter& writer, int64_t localID)
{
    StoredSpriteV1 old;
    // A square from -1 to 1 whose UVs are (pos + 1) / 2, so (-1, 1) has the UV (0, 1). The two
    // triangles share the edge between vertices 1 and 2 and turn the same way.
    old.rd.vertices = {{{-1, 1, 0}, {0, 1}}, {{1, 1, 0}, {1, 1}}, {{-1, -1, 0}, {0, 0}}, {{1, -1, 0}, {1, 0}}};
    old.rd.indices = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer write(0);
    write.GetCursor().Init(sink);
    old.Transfer(write);
    // Complete ends the write and must come before the bytes are copied for the writer below.
    write.GetCursor().Complete();
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &old, int32_t(sizeof(old)));
    // StoredSpriteV1 has no type string of its own, so the root node is opened by hand and given
    // the type name Sprite.
    describe.BeginField("Base", "Sprite", &old, 0);
    old.Transfer(describe);
    describe.EndField();
    writer.AddRawObject(localID, ClassID::Sprite, std::vector<uint8_t>(bytes.begin(), bytes.end()), &tree);
}

bool WriteSpriteFile(const std::string& path, bool bigEndian, bool older)
{
    SerializedFileWriteSettings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    std::vector<Object*> made;
    // The older file holds just the one raw sprite and creates no live objects, so made stays
    // empty.
    if (older)
        AddStoredSpriteV1(writer, 1);
    else
    {
        Texture2D* texture = NewRingTexture();
        made.push_back(texture);
        Sprite* quad = NewSampleSprite("quad");
        quad->Initialize(texture, Rectf{8, 8, 16, 24}, Vector2f{0.25f, 0.5f}, 0, 0, Vector4f{2, 2, 2, 2}, 32, -1);
        Sprite* tight = NewSampleSprite("ring");
        tight->Initialize(texture, Rectf{0, 0, 64, 64}, Vector2f{0.5f, 0.5f}, 0, 1, Vector4f{}, 100, -1);
        made.insert(made.end(), {quad, tight});
        writer.AddObject(1, *quad);
        writer.AddObject(2, *tight);
        // A polygon sprite: its outline for colliders is its own mesh.
        Sprite* polygon = NewSampleSprite("polygon");
        polygon->Initialize(nullptr, Rectf{0, 0, 10, 20}, Vector2f{0.5f, 0.5f}, 0, 0, Vector4f{}, 10, -1);
        made.push_back(polygon);
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer write(0);
        write.GetCursor().Init(sink);
        polygon->TransferWrite(write);
        write.GetCursor().Complete();
        std::vector<uint8_t> stored(bytes.begin(), bytes.end());
        // Byte offset of the polygon flag: 4 for the name's length, 8 for the name with padding
        // and 48 for the fields between, 60 in all. It holds for this name and layout only: a name
        // of nine letters would take 12 bytes and move the flag to 64. The flag is set in the
        // stored copy, not in the sprite object.
        const size_t polygonFlagAt = 4 + 8 /* "polygon" and its padding */ + 48;
        stored[polygonFlagAt] = 1;
        TypeTree tree;
        GenerateTypeTree(*polygon, tree, 0);
        writer.AddRawObject(3, ClassID::Sprite, stored, &tree);
    }
    const bool written = writer.WriteFile(path);
    // Deleted only after WriteFile, since the writer was given the objects by reference, and in
    // reverse order so that the sprites go before the texture they were initialized with.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DeleteObject(*it);
    return written;
}
} // namespace spritetools_detail

bool WriteSpriteSampleFiles(const std::string& folder)
{
    using namespace spritetools_detail;
    // The && stops at the first file that fails: later ones are not attempted, and files already
    // written stay in the folder.
    return WriteSpriteFile(folder + "/sprites.assets", false, false) &&
           WriteSpriteFile(folder + "/sprites-big-endian.assets", true, false) &&
           WriteSpriteFile(folder + "/sprites-old.assets", false, true);
}
