#include "Tools/Marot2D/SampleCharacter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "Game/Marot2DCore/Marot2DVocabulary.h"

namespace marot2d
{
using Marot2D::Vocabulary::kModelFileSuffix;
using Marot2D::Vocabulary::kPoseVisibilityPrefix;

namespace
{
// ---- Layout (canvas pixels, y down) ----

constexpr int32_t kCanvas = 512;
// The body warp covers the figure; the body mesh goes on past the canvas's lower
// edge, down to the hips, so that a story can stand her with the screen's edge
// across her body. The head turns about the neck.
constexpr float kBodyLeft = 106, kBodyTop = 100, kBodyWidth = 300, kBodyHeight = 620;
constexpr float kNeckX = 256, kNeckY = 335;
// The body's mesh (its texture cell shows this canvas rectangle).
constexpr float kTorsoLeft = 150, kTorsoTop = 318, kTorsoRight = 362, kTorsoBottom = 710;
// The textures' side: a texel a canvas pixel or finer where a story draws her.
constexpr int32_t kTextureSize = 512;
constexpr int32_t kCellSize = kTextureSize / 2;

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
    mesh.keyforms = {grid.Points(Rect{BodyU(kTorsoLeft), BodyV(kTorsoTop), BodyU(kTorsoRight), BodyV(kTorsoBottom)})};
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

// ---- The arms ----
//
// An arm is a strip along its middle line, from the shoulder to the hand, one
// texture cell long (the sleeve, the cuff and the hand painted along it): the
// hanging one on the body warp, the waving one on a warp of its own that swings
// the forearm and the hand to and fro about the shoulder.

struct Point
{
    float x, y;
};

constexpr float kArmWidth = 48;
constexpr int32_t kArmRows = 4;
// The texture cell of the arm: texture 0, bottom right.
Rect ArmCell()
{
    return Cell(1, 1);
}

// The strip's points, row by row from the shoulder: the middle line's point at
// each row, and the arm's half width across it. `place` maps canvas pixels to
// the space of the deformer the mesh hangs on.
std::vector<float> ArmStrip(const std::vector<Point>& line, const std::function<Point(Point)>& place)
{
    std::vector<float> points;
    for (int32_t j = 0; j <= kArmRows; ++j)
    {
        // The point of the line at this fraction of its length.
        const float t = float(j) / float(kArmRows) * float(line.size() - 1);
        const size_t segment = std::min(size_t(t), line.size() - 2);
        const float f = t - float(segment);
        const Point a = line[segment], b = line[segment + 1];
        const Point at{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const Point across{-(b.y - a.y) / length * kArmWidth / 2, (b.x - a.x) / length * kArmWidth / 2};
        for (const Point side : {Point{at.x - across.x, at.y - across.y}, Point{at.x + across.x, at.y + across.y}})
        {
            const Point placed = place(side);
            points.push_back(placed.x);
            points.push_back(placed.y);
        }
    }
    return points;
}

MeshShape ArmMesh(const std::string& id, const std::string& target, const std::vector<float>& strip)
{
    const Grid grid{1, kArmRows};
    MeshShape mesh = GridMesh(id, target, grid, 0, ArmCell(), 490);
    mesh.keyforms = {strip};
    mesh.opacities = {1.0f};
    return mesh;
}

// Hanging by her side, the hand at the hip: her right arm (the canvas's left)
// always, her left one in the hanging pose.
MeshShape HangingArm(const std::string& id, float side)
{
    auto mirrored = [side](Point p) { return Point{BodyU(kNeckX + (p.x - kNeckX) * side), BodyV(p.y)}; };
    return ArmMesh(id, "BodyWarp", ArmStrip({{330, 364}, {352, 486}, {362, 604}}, mirrored));
}

// The waving arm's warp: its lowest row stays at the shoulder, the middle one
// follows the elbow a little and the top one swings the hand by ArmWave.
constexpr Rect kWaveArea{318, 130, 454, 410};
DeformerShape ArmWaveWarp()
{
    DeformerShape warp;
    warp.id = "ArmWaveWarp";
    warp.target = "BodyWarp";
    warp.rows = 2;
    warp.columns = 2;
    warp.pivots = {{kSampleArmWaveParam, kSway}};
    for (float wave : kSway)
    {
        std::vector<float> grid;
        for (int32_t j = 0; j <= 2; ++j)
            for (int32_t i = 0; i <= 2; ++i)
            {
                const float swing = wave * (j == 0 ? 44.0f : j == 1 ? 14.0f : 0.0f);
                grid.push_back(BodyU(kWaveArea.x0 + (kWaveArea.x1 - kWaveArea.x0) * float(i) / 2 + swing));
                grid.push_back(BodyV(kWaveArea.y0 + (kWaveArea.y1 - kWaveArea.y0) * float(j) / 2));
            }
        warp.grids.push_back(grid);
    }
    return warp;
}

// Raised to wave: up from the shoulder, bent at the elbow, the hand over it.
MeshShape ArmWave()
{
    return ArmMesh("ArmWave", "ArmWaveWarp",
                   ArmStrip({{334, 376}, {398, 296}, {394, 170}},
                            [](Point p)
                            {
                                return Point{(p.x - kWaveArea.x0) / (kWaveArea.x1 - kWaveArea.x0),
                                             (p.y - kWaveArea.y0) / (kWaveArea.y1 - kWaveArea.y0)};
                            }));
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
constexpr uint8_t kSkinShade[3] = {226, 180, 150};
constexpr uint8_t kShirt[3] = {70, 110, 190};
constexpr uint8_t kShirtShade[3] = {44, 72, 140};
constexpr uint8_t kCollar[3] = {235, 240, 250};
constexpr uint8_t kLips[3] = {150, 30, 50};
constexpr uint8_t kTongue[3] = {225, 95, 110};
constexpr uint8_t kHair[3] = {110, 70, 40};
constexpr uint8_t kHairLight[3] = {150, 100, 60};
constexpr uint8_t kEyeLine[3] = {45, 30, 30};
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kIris[3] = {60, 95, 175};
constexpr uint8_t kPupil[3] = {20, 25, 60};

// Painting in the 256-texel layout the cells were first drawn in, at the
// textures' own size.
constexpr float kPaint = float(kTextureSize) / 256.0f;

void PaintEllipse(Canvas& canvas, float cx, float cy, float rx, float ry, const uint8_t (&rgb)[3])
{
    canvas.Ellipse(cx * kPaint, cy * kPaint, rx * kPaint, ry * kPaint, rgb);
}

// Fills a cell's texels where inside(x, y) holds for the canvas point the texel
// shows, the cell showing the canvas rectangle.
void PaintCell(Canvas& canvas, int32_t column, int32_t row, const Rect& shown, const uint8_t (&rgb)[3],
               const std::function<bool(float, float)>& inside)
{
    const float x0 = float(column * kCellSize), y0 = float(row * kCellSize);
    canvas.Fill(int32_t(x0), int32_t(y0), int32_t(x0) + kCellSize, int32_t(y0) + kCellSize, rgb,
                [&](float x, float y)
                {
                    return inside(shown.x0 + (x - x0) / kCellSize * (shown.x1 - shown.x0),
                                  shown.y0 + (y - y0) / kCellSize * (shown.y1 - shown.y0));
                });
}

// The shirt's half width at a height of the canvas: round shoulders under the
// neck, then nearly straight sides down to the hips.
float ShirtHalfWidth(float y)
{
    if (y < 338)
        return -1;
    return y < 400 ? 42.0f + 58.0f * std::sqrt((y - 338.0f) / 62.0f) : 100.0f + (y - 400.0f) * 0.02f;
}

// The body cell: the neck over a shirt with a collar, shaded at its sides, as
// the body mesh shows it (canvas pixels).
void PaintBody(Canvas& canvas)
{
    const Rect torso{kTorsoLeft, kTorsoTop, kTorsoRight, kTorsoBottom};
    PaintCell(canvas, 1, 0, torso, kSkin, [](float x, float y) { return std::fabs(x - kNeckX) <= 19 && y < 366; });
    PaintCell(canvas, 1, 0, torso, kShirtShade,
              [](float x, float y) { return std::fabs(x - kNeckX) <= ShirtHalfWidth(y); });
    PaintCell(canvas, 1, 0, torso, kShirt,
              [](float x, float y) { return std::fabs(x - kNeckX) <= ShirtHalfWidth(y) - 7.0f; });
    PaintCell(canvas, 1, 0, torso, kCollar,
              [](float x, float y) { return std::hypot((x - kNeckX) / 31.0f, (y - 352.0f) / 13.0f) <= 1.0f; });
    PaintCell(canvas, 1, 0, torso, kSkin,
              [](float x, float y) { return std::hypot((x - kNeckX) / 20.0f, (y - 346.0f) / 9.0f) <= 1.0f; });
    // A placket of buttons down the front.
    for (float y : {420.0f, 490.0f, 560.0f, 630.0f})
        PaintCell(canvas, 1, 0, torso, kCollar,
                  [y](float px, float py) { return std::hypot(px - kNeckX, py - y) <= 4.5f; });
}

// The arm cell, along the arm from the shoulder (top) to the hand (bottom): a
// sleeve narrowing to a cuff, then the hand with its thumb.
void PaintArm(Canvas& canvas)
{
    // The cell across is the arm's width, down its length; in cell fractions.
    const Rect unit{0, 0, 1, 1};
    // The sleeve narrows toward the cuff; its top is rounded over the shoulder.
    auto sleeve = [](float x, float y, float inset)
    {
        const float half = 0.5f - 0.08f * y - inset;
        const float across = std::min(std::fabs(x - 0.5f) / 0.5f, 1.0f);
        return y < 0.78f && std::fabs(x - 0.5f) <= half && y >= 0.1f * (1.0f - std::sqrt(1.0f - across * across));
    };
    PaintCell(canvas, 1, 1, unit, kShirtShade, [&](float x, float y) { return sleeve(x, y, 0.0f); });
    PaintCell(canvas, 1, 1, unit, kShirt, [&](float x, float y) { return sleeve(x, y, 0.09f) && y > 0.02f; });
    PaintCell(canvas, 1, 1, unit, kCollar,
              [](float x, float y) { return y >= 0.72f && y < 0.8f && std::fabs(x - 0.5f) <= 0.44f - 0.08f * y; });
    PaintCell(canvas, 1, 1, unit, kSkinShade,
              [](float x, float y) { return std::hypot((x - 0.5f) / 0.36f, (y - 0.88f) / 0.11f) <= 1.0f; });
    PaintCell(canvas, 1, 1, unit, kSkin,
              [](float x, float y) { return std::hypot((x - 0.5f) / 0.31f, (y - 0.88f) / 0.095f) <= 1.0f; });
    PaintCell(canvas, 1, 1, unit, kSkin,
              [](float x, float y) { return std::hypot((x - 0.2f) / 0.1f, (y - 0.83f) / 0.06f) <= 1.0f; });
}

SampleTexture SkinTexture()
{
    Canvas canvas(kTextureSize);
    // Face, top left.
    PaintEllipse(canvas, 64, 64, 60, 62, kSkin);
    PaintEllipse(canvas, 34, 84, 11, 6, kBlush);
    PaintEllipse(canvas, 94, 84, 11, 6, kBlush);
    // Body, top right; arm, bottom right.
    PaintBody(canvas);
    PaintArm(canvas);
    // Mouth, bottom left.
    PaintEllipse(canvas, 64, 192, 58, 58, kLips);
    PaintEllipse(canvas, 64, 220, 36, 24, kTongue);
    canvas.ClearCellBorders(kCellSize, int32_t(2 * kPaint));
    return canvas.texture;
}

SampleTexture HairAndEyesTexture()
{
    Canvas canvas(kTextureSize);
    // Hair at the back, top left.
    PaintEllipse(canvas, 64, 58, 62, 56, kHair);
    canvas.Fill(int32_t(2 * kPaint), int32_t(58 * kPaint), int32_t(126 * kPaint), int32_t(124 * kPaint), kHair,
                [](float x, float y)
                {
                    const float dx = (x / kPaint - 64.0f) / 62.0f, dy = (y / kPaint - 58.0f) / 66.0f;
                    return dx * dx + dy * dy <= 1.0f;
                });
    // Bangs, top right: a jagged lower edge.
    canvas.Fill(kCellSize, 0, kTextureSize, kCellSize, kHair,
                [](float x, float y)
                {
                    x /= kPaint;
                    y /= kPaint;
                    const float dx = (x - 192.0f) / 62.0f, dy = (y - 64.0f) / 62.0f;
                    const float edge = 84.0f + 18.0f * std::fabs(std::sin((x - 128.0f) * 0.11f));
                    return dx * dx + dy * dy <= 1.0f && y < edge;
                });
    PaintEllipse(canvas, 170, 40, 14, 6, kHairLight);
    // Eye white, bottom left, outlined.
    PaintEllipse(canvas, 64, 192, 60, 40, kEyeLine);
    PaintEllipse(canvas, 64, 192, 55, 35, kWhite);
    // Pupil, bottom right.
    PaintEllipse(canvas, 192, 192, 56, 56, kIris);
    PaintEllipse(canvas, 192, 192, 30, 30, kPupil);
    PaintEllipse(canvas, 176, 176, 10, 10, kWhite);
    canvas.ClearCellBorders(kCellSize, int32_t(2 * kPaint));
    return canvas.texture;
}

// ---- Meshes fitted to their pictures ----
//
// A grid mesh over a texture cell draws every fragment of the cell, its
// transparent margins too. A fitted mesh is a fan over the convex hull of the
// cell's painted texels, each grown by kFitMargin texels: bilinear sampling of
// the texture and of its first smaller mipmap reads only texels of alpha 0
// outside the hull. Each keyform keeps the grid's mapping of the cell onto its
// rectangle, so under the affine head and hair deformers every texel lands
// where it did: the same picture, from fewer fragments.

constexpr int64_t kFitMargin = 2;

struct TexelPoint
{
    int64_t x, y;
};

int64_t Cross(const TexelPoint& o, const TexelPoint& a, const TexelPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise on the screen (y down), collinear points left out.
std::vector<TexelPoint> ConvexHull(std::vector<TexelPoint> points)
{
    const auto before = [](const TexelPoint& a, const TexelPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    const auto same = [](const TexelPoint& a, const TexelPoint& b) { return a.x == b.x && a.y == b.y; };
    std::sort(points.begin(), points.end(), before);
    points.erase(std::unique(points.begin(), points.end(), same), points.end());
    if (points.size() < 3)
        return points;
    std::vector<TexelPoint> hull(2 * points.size());
    size_t k = 0;
    for (const TexelPoint& p : points)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The corners of the cell's painted texels grown by the margin, clamped to the
// cell (texel-corner coordinates); per row only its first and last painted
// texel, which are all the hull can use.
std::vector<TexelPoint> PaintedCorners(const SampleTexture& texture, const Rect& cell)
{
    const int64_t x0 = std::lround(cell.x0 * float(texture.width)), x1 = std::lround(cell.x1 * float(texture.width));
    const int64_t y0 = std::lround(cell.y0 * float(texture.height)), y1 = std::lround(cell.y1 * float(texture.height));
    const auto painted = [&](int64_t x, int64_t y) { return texture.rgba[size_t(y * texture.width + x) * 4 + 3] != 0; };
    std::vector<TexelPoint> corners;
    for (int64_t y = y0; y < y1; ++y)
    {
        int64_t first = x1, last = x0 - 1;
        for (int64_t x = x0; x < x1; ++x)
            if (painted(x, y))
            {
                first = std::min(first, x);
                last = x;
            }
        if (last < first)
            continue;
        for (const int64_t x : {first - kFitMargin, last + 1 + kFitMargin})
            for (const int64_t cy : {y - kFitMargin, y + 1 + kFitMargin})
                corners.push_back(TexelPoint{std::clamp(x, x0, x1), std::clamp(cy, y0, y1)});
    }
    return corners;
}

// The rectangle a grid's points span (its first and last point).
Rect PointsRect(const std::vector<float>& points)
{
    return Rect{points[0], points[1], points[points.size() - 2], points[points.size() - 1]};
}

// Replaces a grid mesh over a texture cell, with rectangle keyforms, by the fan
// over its picture's hull; a cell with nothing painted keeps its grid.
void FitToPicture(MeshShape& mesh, const SampleTexture& texture)
{
    const Rect cell = PointsRect(mesh.uvs);
    const std::vector<TexelPoint> hull = ConvexHull(PaintedCorners(texture, cell));
    if (hull.size() < 3)
        return;
    std::vector<float> uvs;
    for (const TexelPoint& p : hull)
        uvs.insert(uvs.end(), {float(p.x) / float(texture.width), float(p.y) / float(texture.height)});
    for (std::vector<float>& keyform : mesh.keyforms)
    {
        const Rect shape = PointsRect(keyform);
        const float scaleX = (shape.x1 - shape.x0) / (cell.x1 - cell.x0);
        const float scaleY = (shape.y1 - shape.y0) / (cell.y1 - cell.y0);
        keyform.clear();
        for (size_t i = 0; i < uvs.size(); i += 2)
            keyform.insert(keyform.end(),
                           {shape.x0 + (uvs[i] - cell.x0) * scaleX, shape.y0 + (uvs[i + 1] - cell.y0) * scaleY});
    }
    mesh.uvs = uvs;
    mesh.pointCount = int32_t(hull.size());
    mesh.indices.clear();
    for (int32_t i = 1; i + 1 < mesh.pointCount; ++i)
        mesh.indices.insert(mesh.indices.end(), {0, i, i + 1});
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
        {kSampleArmWaveParam, -1, 1, 0},
    };
    PartShape body{"PartBody"};
    body.deformers = {BodyWarp()};
    body.meshes = {Body(), HangingArm("ArmRight", -1.0f)};
    // The hair comes before the head it hangs on: its warps wait for the head rotation.
    PartShape hair{"PartHair"};
    hair.deformers = {HairWarp("HairBackWarp", Rect{-110, -240, 110, -30}, 8),
                      HairWarp("HairFrontWarp", Rect{-104, -244, 104, -130}, 10)};
    hair.meshes = {UnitMesh("HairBack", "HairBackWarp", Cell(0, 0), 450),
                   UnitMesh("HairFront", "HairFrontWarp", Cell(1, 0), 560)};
    PartShape head{"PartHead"};
    head.deformers = {HeadRotation()};
    head.meshes = {Face(), Mouth()};
    // The face and the hair hang on affine deformers: fitted, they show the same
    // picture. The mouth stays a grid: squeezed to a line, it is drawn from small
    // mipmaps whose colours reach far past the hull.
    const std::vector<SampleTexture> textures = SampleCharacterTextures();
    for (MeshShape* mesh : {&hair.meshes[0], &hair.meshes[1], &head.meshes[0]})
        FitToPicture(*mesh, textures[size_t(mesh->texture)]);
    PartShape eyes{"PartEyes"};
    eyes.meshes = {EyeWhite("EyeWhiteL", "EyeOpenL", -40), EyeWhite("EyeWhiteR", "EyeOpenR", 40),
                   Pupil("PupilL", "EyeWhiteL", -40), Pupil("PupilR", "EyeWhiteR", 40)};
    // The two arm poses: the pose file shows one of them at a time.
    PartShape armDown{kSampleArmParts[0]};
    armDown.meshes = {HangingArm("ArmDown", 1.0f)};
    PartShape armWave{kSampleArmParts[1]};
    armWave.deformers = {ArmWaveWarp()};
    armWave.meshes = {ArmWave()};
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
    // The idle motion also lowers the arm again: the pose keeps whichever arm the
    // last motion chose.
    const std::string idle = "# Idle: breathing, with the hair and the head swaying a little, the arm down.\n$fps=30\n" +
                             Track("Breath", 90, [](float t) { return 0.5f - 0.5f * std::cos(kTau * t); }) +
                             Track("HairSway", 90, [](float t) { return 0.4f * std::sin(kTau * t); }) +
                             Track("HeadTilt", 90, [](float t) { return 3.0f * std::sin(kTau * t); }) +
                             Track((std::string(kPoseVisibilityPrefix) + kSampleArmParts[0]).c_str(), 90,
                                   [](float) { return 1.0f; }) +
                             Track((std::string(kPoseVisibilityPrefix) + kSampleArmParts[1]).c_str(), 90,
                                   [](float) { return 0.0f; });
    // The greeting nods twice with the arm raised and the hand waving to and
    // fro: the pose's visibility parameters choose the waving arm for the
    // motion's length.
    const std::string greeting =
        "# Greeting: the head dips twice while the hand waves.\n$fps=30\n$fadein=200\n$fadeout=300\n" +
        Track("HeadNod", 36, [](float t) { return std::sin(2.0f * kTau * t) > 0 ? std::sin(2.0f * kTau * t) : 0.0f; }) +
        Track(kSampleArmWaveParam, 36, [](float t) { return std::sin(2.0f * kTau * t); }) +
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

std::vector<int16_t> SampleVoiceSamples()
{
    constexpr float kRate = float(kSampleVoiceRate);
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
        const size_t count = size_t(syllable.seconds * kRate);
        float phase = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const float t = float(i) / float(count);
            const float hz = syllable.fromHz + (syllable.toHz - syllable.fromHz) * t;
            phase += kTau * hz / kRate;
            // A vowel-like tone (a few harmonics) under a rise-and-fall envelope.
            const float tone = 0.6f * std::sin(phase) + 0.3f * std::sin(2.0f * phase) + 0.1f * std::sin(3.0f * phase);
            const float envelope = std::sin(3.14159265f * t);
            samples.push_back(int16_t(std::lround(tone * envelope * syllable.peak * 32767.0f)));
        }
        samples.insert(samples.end(), size_t(kRate * kGap), 0);
    }
    return samples;
}

size_t SampleVoiceFrames()
{
    return SampleVoiceSamples().size();
}

std::vector<uint8_t> SampleVoiceWav()
{
    constexpr uint32_t kRate = kSampleVoiceRate;
    const std::vector<int16_t> samples = SampleVoiceSamples();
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
