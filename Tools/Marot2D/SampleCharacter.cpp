#include "Tools/Marot2D/SampleCharacter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "Game/Marot2D/Marot2DVocabulary.h"

namespace marot2d
{
using Marot2D::Vocabulary::kModelFileSuffix;
using Marot2D::Vocabulary::kPoseVisibilityPrefix;

namespace
{
// ---- Layout (canvas pixels, y down) ----

constexpr int32_t kCanvas = 512;
// The body warp covers the figure (and the body mesh a little past the canvas
// edge); the head turns about the neck.
constexpr float kBodyLeft = 106, kBodyTop = 100, kBodyWidth = 300, kBodyHeight = 430;
constexpr float kNeckX = 256, kNeckY = 335;

struct Rect
{
    float x0, y0, x1, y1;
};

// A texture cell (quarter of the texture): column, row.
Rect Cell(int32_t column, int32_t row)
{
    return Rect{column * 0.5f, row * 0.5f, column * 0.5f + 0.5f, row * 0.5f + 0.5f};
}

Rect Centred(float cx, float cy, float width, float height)
{
    return Rect{cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

// Canvas to the body warp's unit square.
float BodyU(float x)
{
    return (x - kBodyLeft) / kBodyWidth;
}
float BodyV(float y)
{
    return (y - kBodyTop) / kBodyHeight;
}

// ---- Grid meshes ----

struct Grid
{
    int32_t columns, rows;
    int32_t PointCount() const { return (columns + 1) * (rows + 1); }

    std::vector<int32_t> Indices() const
    {
        std::vector<int32_t> indices;
        for (int32_t j = 0; j < rows; ++j)
            for (int32_t i = 0; i < columns; ++i)
            {
                const int32_t a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        return indices;
    }
    // The grid's points spread over the rectangle, row by row.
    std::vector<float> Points(const Rect& r) const
    {
        std::vector<float> points;
        for (int32_t j = 0; j <= rows; ++j)
            for (int32_t i = 0; i <= columns; ++i)
            {
                points.push_back(r.x0 + (r.x1 - r.x0) * float(i) / float(columns));
                points.push_back(r.y0 + (r.y1 - r.y0) * float(j) / float(rows));
            }
        return points;
    }
};

MeshShape GridMesh(const std::string& id, const std::string& target, const Grid& grid, int32_t texture, const Rect& cell,
                  int32_t drawOrder)
{
    MeshShape mesh;
    mesh.id = id;
    mesh.target = target;
    mesh.texture = texture;
    mesh.pointCount = grid.PointCount();
    mesh.indices = grid.Indices();
    mesh.uvs = grid.Points(cell);
    mesh.drawOrders = {drawOrder};
    return mesh;
}

// Keyforms over every pivot combination (parameter 0 fastest): the shape of
// each combination from its pivot values.
void AddKeyforms(MeshShape& mesh, const Grid& grid, const std::function<Rect(const std::vector<float>&)>& shape)
{
    std::vector<size_t> at(mesh.pivots.size(), 0);
    const size_t count = KeyformCount(mesh.pivots);
    mesh.keyforms.clear();
    for (size_t k = 0; k < count; ++k)
    {
        std::vector<float> values;
        size_t rest = k;
        for (const PivotShape& pivot : mesh.pivots)
        {
            values.push_back(pivot.values[rest % pivot.values.size()]);
            rest /= pivot.values.size();
        }
        mesh.keyforms.push_back(grid.Points(shape(values)));
    }
    mesh.drawOrders.assign(count, mesh.drawOrders.front());
    mesh.opacities.assign(count, 1.0f);
}

const std::vector<float> kTurn{-30, 0, 30};
const std::vector<float> kOpening{0, 1};
const std::vector<float> kSway{-1, 0, 1};

// ---- Deformers ----

DeformerShape BodyWarp()
{
    DeformerShape warp;
    warp.id = "BodyWarp";
    warp.rows = 2;
    warp.columns = 2;
    warp.pivots = {{"Breath", kOpening}};
    for (float breath : kOpening)
    {
        std::vector<float> grid;
        for (int32_t j = 0; j <= 2; ++j)
            for (int32_t i = 0; i <= 2; ++i)
            {
                // Breathing in lifts the chest and widens the shoulders a little.
                const float lift = breath * (j == 0 ? 6.0f : j == 1 ? 3.0f : 0.0f);
                const float widen = breath * (j == 1 ? 4.0f : 0.0f) * float(i - 1);
                grid.push_back(kBodyLeft + kBodyWidth * float(i) / 2 + widen);
                grid.push_back(kBodyTop + kBodyHeight * float(j) / 2 - lift);
            }
        warp.grids.push_back(grid);
    }
    return warp;
}

DeformerShape HeadRotation()
{
    DeformerShape rotation;
    rotation.id = "HeadRotation";
    rotation.target = "BodyWarp";
    rotation.pivots = {{"HeadTilt", kTurn}, {"HeadNod", kSway}};
    for (float nod : kSway)
        for (float tilt : kTurn)
            rotation.forms.push_back(FormShape{BodyU(kNeckX), BodyV(kNeckY + nod * 10.0f), 1, 1, tilt * 0.4f});
    return rotation;
}

DeformerShape HairWarp(const std::string& id, const Rect& area, float swing)
{
    DeformerShape warp;
    warp.id = id;
    warp.target = "HeadRotation";
    warp.rows = 2;
    warp.columns = 2;
    warp.pivots = {{"HairSway", kSway}};
    for (float sway : kSway)
    {
        std::vector<float> grid;
        for (int32_t j = 0; j <= 2; ++j)
            for (int32_t i = 0; i <= 2; ++i)
            {
                grid.push_back(area.x0 + (area.x1 - area.x0) * float(i) / 2 + sway * swing * float(j) / 2);
                grid.push_back(area.y0 + (area.y1 - area.y0) * float(j) / 2);
            }
        warp.grids.push_back(grid);
    }
    return warp;
}

// ---- Meshes (head meshes in the head's space: pixels from the neck) ----

MeshShape Body()
{
    const Grid grid{2, 2};
    MeshShape mesh = GridMesh("Body", "BodyWarp", grid, 0, Cell(1, 0), 480);
    mesh.keyforms = {grid.Points(Rect{BodyU(150), BodyV(318), BodyU(362), BodyV(520)})};
    mesh.opacities = {1.0f};
    return mesh;
}

MeshShape Face()
{
    const Grid grid{4, 4};
    MeshShape mesh = GridMesh("Face", "HeadRotation", grid, 0, Cell(0, 0), 500);
    mesh.pivots = {{"HeadTurn", kTurn}};
    AddKeyforms(mesh, grid, [](const std::vector<float>& v) { return Centred(v[0] * 0.1f, -120, 184, 204); });
    return mesh;
}

// A smile widens the mouth and lifts it a little.
MeshShape Mouth()
{
    const Grid grid{2, 2};
    MeshShape mesh = GridMesh("Mouth", "HeadRotation", grid, 0, Cell(0, 1), 520);
    mesh.pivots = {{kSampleMouthParam, kOpening}, {"HeadTurn", kTurn}, {kSampleSmileParam, kOpening}};
    AddKeyforms(mesh, grid,
                [](const std::vector<float>& v)
                {
                    return Centred(v[1] * 0.33f, -58 + v[0] * 6.0f - v[2] * 3.0f, 44 + v[2] * 30.0f,
                                   8 + v[0] * 28.0f + v[2] * 8.0f);
                });
    return mesh;
}

MeshShape EyeWhite(const std::string& id, const std::string& openParam, float x)
{
    const Grid grid{2, 2};
    MeshShape mesh = GridMesh(id, "HeadRotation", grid, 1, Cell(0, 1), 520);
    mesh.pivots = {{openParam, kOpening}, {"HeadTurn", kTurn}};
    AddKeyforms(mesh, grid,
                [x](const std::vector<float>& v) { return Centred(x + v[1] * 0.27f, -122, 46, 3 + v[0] * 27.0f); });
    return mesh;
}

MeshShape Pupil(const std::string& id, const std::string& eyeWhite, float x)
{
    const Grid grid{2, 2};
    MeshShape mesh = GridMesh(id, "HeadRotation", grid, 1, Cell(1, 1), 530);
    mesh.pivots = {{"HeadTurn", kTurn}};
    mesh.clip = eyeWhite;
    AddKeyforms(mesh, grid, [x](const std::vector<float>& v) { return Centred(x + v[0] * 0.4f, -122, 28, 28); });
    return mesh;
}

// An arm in its sleeve, on the body warp: hanging at the side, or raised to wave.
MeshShape Arm(const std::string& id, const Rect& canvas)
{
    const Grid grid{1, 2};
    MeshShape mesh = GridMesh(id, "BodyWarp", grid, 0, Rect{0.70f, 0.30f, 0.80f, 0.45f}, 490);
    mesh.keyforms = {grid.Points(Rect{BodyU(canvas.x0), BodyV(canvas.y0), BodyU(canvas.x1), BodyV(canvas.y1)})};
    mesh.opacities = {1.0f};
    return mesh;
}

MeshShape UnitMesh(const std::string& id, const std::string& warp, const Rect& cell, int32_t drawOrder)
{
    const Grid grid{4, 4};
    MeshShape mesh = GridMesh(id, warp, grid, 1, cell, drawOrder);
    mesh.keyforms = {grid.Points(Rect{0, 0, 1, 1})};
    mesh.opacities = {1.0f};
    return mesh;
}

// ---- Painting ----

struct Canvas
{
    SampleTexture texture;

    explicit Canvas(int32_t size)
    {
        texture.width = texture.height = size;
        texture.rgba.assign(size_t(size) * size * 4, 0);
    }

    // Blends the colour over the pixel with the coverage.
    void Blend(int32_t x, int32_t y, const uint8_t (&rgb)[3], float coverage)
    {
        if (x < 0 || y < 0 || x >= texture.width || y >= texture.height || coverage <= 0.0f)
            return;
        uint8_t* p = &texture.rgba[(size_t(y) * texture.width + x) * 4];
        const float a = std::min(coverage, 1.0f);
        const float under = p[3] / 255.0f;
        const float out = a + under * (1.0f - a);
        for (int32_t c = 0; c < 3; ++c)
            p[c] = uint8_t(std::lround((rgb[c] * a + p[c] * under * (1.0f - a)) / std::max(out, 1e-6f)));
        p[3] = uint8_t(std::lround(out * 255.0f));
    }

    // Fills where inside(x, y) > 0 within the box, four samples a pixel.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t (&rgb)[3],
              const std::function<bool(float, float)>& inside)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
            {
                int32_t hits = 0;
                for (float sy : {0.25f, 0.75f})
                    for (float sx : {0.25f, 0.75f})
                        hits += inside(float(x) + sx, float(y) + sy) ? 1 : 0;
                Blend(x, y, rgb, float(hits) / 4.0f);
            }
    }

    // Clears a frame of the width around every cell of the size: bilinear
    // sampling at a mesh's edge then never reaches into the next cell.
    void ClearCellBorders(int32_t cell, int32_t width)
    {
        for (int32_t y = 0; y < texture.height; ++y)
            for (int32_t x = 0; x < texture.width; ++x)
            {
                const int32_t cx = x % cell, cy = y % cell;
                if (cx < width || cy < width || cx >= cell - width || cy >= cell - width)
                    std::fill_n(&texture.rgba[(size_t(y) * texture.width + x) * 4], 4, uint8_t(0));
            }
    }

    void Ellipse(float cx, float cy, float rx, float ry, const uint8_t (&rgb)[3])
    {
        Fill(int32_t(cx - rx) - 1, int32_t(cy - ry) - 1, int32_t(cx + rx) + 2, int32_t(cy + ry) + 2, rgb,
             [=](float x, float y)
             {
                 const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                 return dx * dx + dy * dy <= 1.0f;
             });
    }
};

constexpr uint8_t kSkin[3] = {255, 224, 196};
constexpr uint8_t kBlush[3] = {250, 170, 165};
constexpr uint8_t kShirt[3] = {70, 110, 190};
constexpr uint8_t kCollar[3] = {235, 240, 250};
constexpr uint8_t kLips[3] = {150, 30, 50};
constexpr uint8_t kTongue[3] = {225, 95, 110};
constexpr uint8_t kHair[3] = {110, 70, 40};
constexpr uint8_t kHairLight[3] = {150, 100, 60};
constexpr uint8_t kEyeLine[3] = {45, 30, 30};
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kIris[3] = {60, 95, 175};
constexpr uint8_t kPupil[3] = {20, 25, 60};

SampleTexture SkinTexture()
{
    Canvas canvas(256);
    // Face, top left.
    canvas.Ellipse(64, 64, 60, 62, kSkin);
    canvas.Ellipse(34, 84, 11, 6, kBlush);
    canvas.Ellipse(94, 84, 11, 6, kBlush);
    // Body, top right: the neck over a shirt with a collar.
    canvas.Fill(128 + 50, 0, 128 + 78, 48, kSkin, [](float, float) { return true; });
    canvas.Fill(128, 36, 256, 128, kShirt,
                [](float x, float y)
                {
                    const float half = 34.0f + (y - 36.0f) * 0.75f;
                    return std::fabs(x - 192.0f) <= half;
                });
    canvas.Ellipse(192, 38, 20, 10, kCollar);
    canvas.Ellipse(192, 32, 14, 8, kSkin);
    // Mouth, bottom left.
    canvas.Ellipse(64, 192, 58, 58, kLips);
    canvas.Ellipse(64, 220, 36, 24, kTongue);
    canvas.ClearCellBorders(128, 2);
    return canvas.texture;
}

SampleTexture HairAndEyesTexture()
{
    Canvas canvas(256);
    // Hair at the back, top left.
    canvas.Ellipse(64, 58, 62, 56, kHair);
    canvas.Fill(2, 58, 126, 124, kHair,
                [](float x, float y)
                {
                    const float dx = (x - 64.0f) / 62.0f, dy = (y - 58.0f) / 66.0f;
                    return dx * dx + dy * dy <= 1.0f;
                });
    // Bangs, top right: a jagged lower edge.
    canvas.Fill(128, 0, 256, 128, kHair,
                [](float x, float y)
                {
                    const float dx = (x - 192.0f) / 62.0f, dy = (y - 64.0f) / 62.0f;
                    const float edge = 84.0f + 18.0f * std::fabs(std::sin((x - 128.0f) * 0.11f));
                    return dx * dx + dy * dy <= 1.0f && y < edge;
                });
    canvas.Ellipse(170, 40, 14, 6, kHairLight);
    // Eye white, bottom left, outlined.
    canvas.Ellipse(64, 192, 60, 40, kEyeLine);
    canvas.Ellipse(64, 192, 55, 35, kWhite);
    // Pupil, bottom right.
    canvas.Ellipse(192, 192, 56, 56, kIris);
    canvas.Ellipse(192, 192, 30, 30, kPupil);
    canvas.Ellipse(176, 176, 10, 10, kWhite);
    canvas.ClearCellBorders(128, 2);
    return canvas.texture;
}

// ---- Motions ----

std::string Track(const char* id, int32_t frames, const std::function<float(float)>& value)
{
    std::ostringstream line;
    line << id << '=';
    for (int32_t f = 0; f < frames; ++f)
        line << (f > 0 ? "," : "") << std::lround(value(float(f) / float(frames)) * 1000.0f) / 1000.0f;
    return line.str() + "\n";
}
} // namespace

ModelShape SampleCharacterModel()
{
    ModelShape model;
    model.canvasWidth = kCanvas;
    model.canvasHeight = kCanvas;
    model.params = {
        {"HeadTurn", -30, 30, 0}, {"HeadTilt", -30, 30, 0},     {"HeadNod", -1, 1, 0},  {"EyeOpenL", 0, 1, 1},
        {"EyeOpenR", 0, 1, 1},    {kSampleMouthParam, 0, 1, 0}, {"HairSway", -1, 1, 0}, {"Breath", 0, 1, 0},
        {kSampleSmileParam, 0, 1, 0}, {"BodyTurn", -10, 10, 0}, {"BodyLean", -10, 10, 0},
    };
    PartShape body{"PartBody"};
    body.deformers = {BodyWarp()};
    body.meshes = {Body()};
    // The hair comes before the head it hangs on: its warps wait for the head rotation.
    PartShape hair{"PartHair"};
    hair.deformers = {HairWarp("HairBackWarp", Rect{-110, -240, 110, -30}, 8),
                      HairWarp("HairFrontWarp", Rect{-104, -244, 104, -130}, 10)};
    hair.meshes = {UnitMesh("HairBack", "HairBackWarp", Cell(0, 0), 450),
                   UnitMesh("HairFront", "HairFrontWarp", Cell(1, 0), 560)};
    PartShape head{"PartHead"};
    head.deformers = {HeadRotation()};
    head.meshes = {Face(), Mouth()};
    PartShape eyes{"PartEyes"};
    eyes.meshes = {EyeWhite("EyeWhiteL", "EyeOpenL", -40), EyeWhite("EyeWhiteR", "EyeOpenR", 40),
                   Pupil("PupilL", "EyeWhiteL", -40), Pupil("PupilR", "EyeWhiteR", 40)};
    // The two arm poses: the pose file shows one of them at a time.
    PartShape armDown{kSampleArmParts[0]};
    armDown.meshes = {Arm("ArmDown", Rect{326, 352, 356, 512})};
    PartShape armWave{kSampleArmParts[1]};
    armWave.meshes = {Arm("ArmWave", Rect{336, 196, 366, 364})};
    model.parts = {body, armDown, armWave, hair, head, eyes};
    return model;
}

std::vector<SampleTexture> SampleCharacterTextures()
{
    return {SkinTexture(), HairAndEyesTexture()};
}

std::vector<SampleMotion> SampleCharacterMotions()
{
    constexpr float kTau = 6.2831853f;
    const std::string idle = "# Idle: breathing, with the hair and the head swaying a little.\n$fps=30\n" +
                             Track("Breath", 90, [](float t) { return 0.5f - 0.5f * std::cos(kTau * t); }) +
                             Track("HairSway", 90, [](float t) { return 0.4f * std::sin(kTau * t); }) +
                             Track("HeadTilt", 90, [](float t) { return 3.0f * std::sin(kTau * t); });
    // The greeting nods twice with the arm raised: the pose's visibility
    // parameters choose the waving arm for the motion's length.
    const std::string greeting =
        "# Greeting: the head dips twice while the arm waves.\n$fps=30\n$fadein=200\n$fadeout=300\n" +
        Track("HeadNod", 36, [](float t) { return std::sin(2.0f * kTau * t) > 0 ? std::sin(2.0f * kTau * t) : 0.0f; }) +
        Track((std::string(kPoseVisibilityPrefix) + kSampleArmParts[0]).c_str(), 36, [](float) { return 0.0f; }) +
        Track((std::string(kPoseVisibilityPrefix) + kSampleArmParts[1]).c_str(), 36, [](float) { return 1.0f; });
    return {{"motions/idle.moc", idle}, {"motions/greeting.moc", greeting}};
}

namespace
{
std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The paths in the description lose the model-file suffix the reader adds back.
std::string WithoutSuffix(const std::string& path)
{
    return path.substr(0, path.size() - std::string(kModelFileSuffix).size());
}

std::string Description(const std::vector<SampleMotion>& motions)
{
    std::ostringstream json;
    json << "{\n  \"model\": \"character\",\n  \"textures\": [\"" << kSampleTextureFiles[0] << "\", \""
         << kSampleTextureFiles[1] << "\"],\n"
         << "  \"motions\": {\n    \"Idle\": [{\"file\": \"" << WithoutSuffix(motions[0].name) << "\"}],\n"
         << "    \"" << kSampleGreetingGroup << "\": [{\"file\": \"" << WithoutSuffix(motions[1].name)
         << "\", \"fadeIn\": 300, \"fadeOut\": \"400\"}]\n  },\n"
         << "  \"expressions\": [{\"name\": \"" << kSampleSmileExpression << "\", \"file\": \"smile.exp.json\"}],\n"
         << "  \"pose\": \"pose.json\",\n  \"physics\": \"physics.json\",\n"
         << "  \"hitAreas\": [{\"name\": \"Head\", \"id\": \"Face\"}, {\"name\": \"Body\", \"id\": \"Body\"}]\n}\n";
    return json.str();
}

// A smile: the mouth widened at once, the eyes narrowed a little.
const char* const kSmileExpression = R"({"fadeIn": 300, "fadeOut": 300, "params": [
  {"id": "MouthSmile", "value": 1, "calc": "set"},
  {"id": "EyeOpenL", "value": 0.8, "calc": "mult"},
  {"id": "EyeOpenR", "value": 0.8, "calc": "mult"}
]}
)";

// One arm shows at a time; the hanging one first.
std::string Pose()
{
    return std::string(R"({"fadeIn": 300, "partsVisible": [{"group": [{"id": ")") + kSampleArmParts[0] +
           R"("}, {"id": ")" + kSampleArmParts[1] + "\"}]}]}\n";
}

// The hair hangs from the head like a pendulum: the tilt and the body's turn
// swing its anchor, its angle sways the hair.
const char* const kHairPhysics = R"({"items": [{
  "setup": {"length": 0.3, "resistance": 0.5, "mass": 1},
  "sources": [{"id": "HeadTilt", "type": "x", "scale": 0.02, "weight": 1},
              {"id": "BodyTurn", "type": "x", "scale": 0.01, "weight": 0.5}],
  "targets": [{"id": "HairSway", "type": "angle", "scale": 0.05, "weight": 1}]
}]}
)";

void Little16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}
void Little32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Little16(bytes, value & 0xFFFF);
    Little16(bytes, value >> 16);
}
} // namespace

std::vector<uint8_t> SampleVoiceWav()
{
    constexpr uint32_t kRate = 22050;
    constexpr float kTau = 6.2831853f;
    // Each syllable: seconds, the pitch at its start and end, its loudness.
    struct Syllable
    {
        float seconds, fromHz, toHz, peak;
    };
    const Syllable syllables[] = {{0.20f, 170, 240, 0.55f}, {0.16f, 240, 200, 0.45f},
                                  {0.24f, 200, 280, 0.6f},  {0.30f, 260, 150, 0.5f}};
    constexpr float kGap = 0.07f;
    std::vector<int16_t> samples(size_t(kRate * kGap), 0);
    for (const Syllable& syllable : syllables)
    {
        const size_t count = size_t(syllable.seconds * float(kRate));
        float phase = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const float t = float(i) / float(count);
            const float hz = syllable.fromHz + (syllable.toHz - syllable.fromHz) * t;
            phase += kTau * hz / float(kRate);
            // A vowel-like tone (a few harmonics) under a rise-and-fall envelope.
            const float tone = 0.6f * std::sin(phase) + 0.3f * std::sin(2.0f * phase) + 0.1f * std::sin(3.0f * phase);
            const float envelope = std::sin(3.14159265f * t);
            samples.push_back(int16_t(std::lround(tone * envelope * syllable.peak * 32767.0f)));
        }
        samples.insert(samples.end(), size_t(kRate * kGap), 0);
    }
    std::vector<uint8_t> wav;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    for (char c : std::string("RIFF"))
        wav.push_back(uint8_t(c));
    Little32(wav, 36 + dataBytes);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(uint8_t(c));
    Little32(wav, 16);
    Little16(wav, 1); // PCM
    Little16(wav, 1); // mono
    Little32(wav, kRate);
    Little32(wav, kRate * 2);
    Little16(wav, 2);
    Little16(wav, 16);
    for (char c : std::string("data"))
        wav.push_back(uint8_t(c));
    Little32(wav, dataBytes);
    for (int16_t sample : samples)
        Little16(wav, uint16_t(sample));
    return wav;
}

std::vector<SampleFile> SampleCharacterFiles(int32_t modelVersion)
{
    ModelWriteOptions options;
    options.version = modelVersion;
    std::vector<SampleFile> files{{"model", "character.moc", WriteModel(SampleCharacterModel(), options)}};
    const std::vector<SampleMotion> motions = SampleCharacterMotions();
    for (size_t i = 0; i < motions.size(); ++i)
        files.push_back({"motion" + std::to_string(i), motions[i].name, TextBytes(motions[i].text)});
    files.push_back({"expression", "smile.exp.json", TextBytes(kSmileExpression)});
    files.push_back({"pose", "pose.json", TextBytes(Pose())});
    files.push_back({"physics", "physics.json", TextBytes(kHairPhysics)});
    files.push_back({"description", kSampleDescriptionFile, TextBytes(Description(motions))});
    files.push_back({"voice", kSampleVoiceFile, SampleVoiceWav()});
    return files;
}
} // namespace marot2d
