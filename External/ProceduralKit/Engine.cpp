/*
 * Evaluates linked packages of image graphs on the CPU and hands the finished outputs to the host
 * through callbacks. A handle owns the parsed package, one slot per input that was not fixed, and
 * the list of outputs to compute next. Callers push inputs and outputs, then call EngineCompute,
 * which takes the list, evaluates the nodes behind each output recursively as float pictures,
 * quantises them to bytes with a mip chain and delivers them. Graph outputs may stay in the handle
 * between computations, within the budget, until an input of their graph is pushed again.
 */
#include "External/ProceduralKit/PackageModel.h"
#include "External/ProceduralKit/ProceduralKit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace ProceduralKit
{
namespace
{
// An evaluated node: RGBA floats, row 0 first.
struct Picture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> texels;
    // Points at the four floats of one texel without a range check, so callers wrap or clamp
    // first. In a picture 256 wide, texel (2, 1) starts at float (256 + 2) * 4 = 1032.
    float* At(int32_t x, int32_t y) { return &texels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Both pointers lead into the handle's own program and are compared by address, so the program's
// graph and input lists must not change once slots exist.
struct InputSlot
{
    const GraphDef* graph;
    const InputDef* def;
    float value[4];
    // Only the description is held here. The pixels stay with whoever supplied them and must
    // remain readable for every computation that samples them.
    ImageDescription image{};
};

// Sizes are exponents of two: 12 allows sides of up to 4096 texels, and the default of 8 gives
// 256.
constexpr int32_t kMaxSizeLog2 = 12;
constexpr int32_t kDefaultSizeLog2 = 8;
// Every node of a graph keeps its picture during an evaluation: a graph may not
// ask for more texels than this in all.
constexpr int64_t kMaxGraphTexels = int64_t(1) << 26;

// A value as an integer: truncated, saturated, and 0 for NaN (a float outside
// the int32 range must not reach a plain conversion).
int32_t ToInt(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up would no longer fit an int32_t.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}
} // namespace

struct EngineContext
{
    // Read through the handle at each computation, so the context has to outlive its handles.
    EngineCallbacks callbacks;
};

struct EngineHandle
{
    EngineContext* context = nullptr;
    PackageDef program;
    std::vector<InputSlot> inputs; // the descriptors, fixed inputs left out
    std::vector<uint32_t> outputs; // of the next computation
    uint64_t budget = 0;           // 0: nothing is kept between computations
    // Graph outputs evaluated earlier, by UID; dropped when an input of their graph
    // changes or the budget cannot hold them.
    std::map<uint32_t, Picture> retained;

    const FixedInput* FindFixed(uint32_t identifier) const
    {
        for (const FixedInput& fixed : program.fixedInputs)
            if (fixed.identifier == identifier)
                return &fixed;
        return nullptr;
    }
    // Clearing the graph's own outputs is enough: shuffled outputs are put together anew each time
    // and have no entry under their own UID.
    void Forget(const GraphDef* graph)
    {
        for (const OutputDef& output : graph->outputs)
            retained.erase(output.uid);
    }
    size_t RetainedBytes() const
    {
        size_t bytes = 0;
        for (const auto& entry : retained)
            bytes += entry.second.texels.size() * sizeof(float);
        return bytes;
    }
};

namespace
{
// ---- Evaluation of one graph ----
class GraphEvaluator
{
public:
    // Reads the size once, as log2 width and height, from the input named "$outputsize". A value
    // of {9, 8} makes every node of the graph 512 x 256. Nothing is rejected here, so SizeValid
    // must pass before Width, Height or Evaluate is used.
    GraphEvaluator(EngineHandle& handle, const GraphDef& graph) : m_Handle(handle), m_Graph(graph)
    {
        float size[4] = {kDefaultSizeLog2, kDefaultSizeLog2, 0, 0};
        InputValue("$outputsize", size);
        m_Width = ToInt(size[0]);
        m_Height = ToInt(size[1]);
    }

    bool SizeValid() const
    {
        // The range checks come first because Width() and Height() shift by these numbers, which
        // is undefined for negative or too large exponents. At 4096 x 4096 (2^24 texels) a graph
        // may have four nodes, which meets the limit of 2^26 exactly.
        return m_Width >= 0 && m_Width <= kMaxSizeLog2 && m_Height >= 0 && m_Height <= kMaxSizeLog2 &&
               int64_t(m_Graph.nodes.size()) * Width() * Height() <= kMaxGraphTexels;
    }
    int32_t Width() const { return 1 << m_Width; }
    int32_t Height() const { return 1 << m_Height; }

    // Evaluates a node by name, its operands first through Operand, and remembers the picture, so
    // a node feeding several others runs once per evaluator. The result is a copy that callers may
    // alter without touching the remembered one.
    int Evaluate(const std::string& nodeName, Picture& result)
    {
        auto done = m_Done.find(nodeName);
        if (done != m_Done.end())
        {
            result = done->second;
            return kOk;
        }
        const NodeDef* node = nullptr;
        for (const NodeDef& n : m_Graph.nodes)
            if (n.name == nodeName)
                node = &n;
        if (!node)
            return kErrorBadPackage;
        result.width = Width();
        result.height = Height();
        // Starts at zero in all four channels, alpha included. Node kinds that return early with
        // kOk rely on this.
        result.texels.assign(size_t(result.width) * size_t(result.height) * 4, 0.0f);
        int code = Run(*node, result);
        // Only successes are remembered; a failed node would run again if asked for again.
        if (code == kOk)
            m_Done[nodeName] = result;
        return code;
    }

private:
    // The current value of a graph input by name (fixed constants win); false when
    // the graph has no such input.
    bool InputValue(const std::string& name, float value[4]) const
    {
        // Nodes refer to inputs by name, so identifiers can be renumbered without touching the
        // nodes. The value is left alone when no name matches.
        for (const InputDef& def : m_Graph.inputs)
        {
            if (def.name != name)
                continue;
            if (const FixedInput* fixed = m_Handle.FindFixed(def.identifier))
            {
                for (int i = 0; i < 4; ++i)
                    value[i] = float(fixed->value[i]);
                return true;
            }
            // Slots are matched by the address of the definition, since inputs of different graphs
            // may share a name.
            for (const InputSlot& slot : m_Handle.inputs)
                if (slot.def == &def)
                {
                    std::copy(slot.value, slot.value + 4, value);
                    return true;
                }
            std::copy(def.defaults, def.defaults + 4, value);
            return true;
        }
        return false;
    }

    // Settles a parameter in order of precedence: the graph input it refers to, then its literal
    // values, then the fallback when the node lacks the key. A reference that names no input also
    // falls back to the literal values.
    void Param(const NodeDef& node, const char* key, const float fallback[4], float value[4]) const
    {
        std::copy(fallback, fallback + 4, value);
        const ParamDef* param = node.Find(key);
        if (!param)
            return;
        if (param->reference.empty() || !InputValue(param->reference, value))
            std::copy(param->values, param->values + 4, value);
    }
    float Scalar(const NodeDef& node, const char* key, float fallback) const
    {
        float in[4] = {fallback, fallback, fallback, fallback}, out[4];
        Param(node, key, in, out);
        return out[0];
    }
    void Colour(const NodeDef& node, const char* key, float r, float g, float b, float a, float out[4]) const
    {
        float in[4] = {r, g, b, a};
        Param(node, key, in, out);
    }

    // Dispatches on the kind. The picture arrives sized and zeroed from Evaluate; an unknown kind
    // makes the whole output fail as a bad package.
    int Run(const NodeDef& node, Picture& out)
    {
        if (node.kind == "uniform")
            return Uniform(node, out);
        if (node.kind == "noise")
            return Noise(node, out);
        if (node.kind == "gradient")
            return Gradient(node, out);
        if (node.kind == "checker")
            return Checker(node, out);
        if (node.kind == "blend")
            return Blend(node, out);
        if (node.kind == "levels")
            return Levels(node, out);
        if (node.kind == "colourise")
            return Colourise(node, out);
        if (node.kind == "normal")
            return Normal(node, out);
        if (node.kind == "image")
            return Image(node, out);
        return kErrorBadPackage;
    }

    template <class F> static void ForEach(Picture& out, F&& f)
    {
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                f(x, y, out.At(x, y));
    }

    int Uniform(const NodeDef& node, Picture& out)
    {
        float colour[4];
        Colour(node, "colour", 0, 0, 0, 1, colour);
        ForEach(out, [&](int32_t, int32_t, float* t) { std::copy(colour, colour + 4, t); });
        return kOk;
    }

    // Mixes in unsigned arithmetic, where overflow wraps by definition. Changing any constant or
    // shift changes every noise picture already in use.
    static uint32_t Hash(int32_t x, int32_t y, uint32_t seed)
    {
        uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return h;
    }
    // Value noise on a lattice that wraps at the cell count, so outputs tile.
    static float Lattice(float u, float v, int32_t cells, uint32_t seed)
    {
        float fx = u * float(cells), fy = v * float(cells);
        // The cell comes from floor and the remainder is the position inside it. For u = 0.9 and 4
        // cells, fx is 3.6: cell 3, remainder 0.6, and the right-hand corner 4 wraps to 0.
        int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
        float tx = fx - float(x0), ty = fy - float(y0);
        // Smoothstep flattens the slope at the lattice points, so cell borders do not show as
        // creases.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto corner = [&](int32_t x, int32_t y) {
            // Adding the cell count before the second remainder keeps negative coordinates in
            // range, as % takes the sign of its left operand.
            x = ((x % cells) + cells) % cells;
            y = ((y % cells) + cells) % cells;
            return float(Hash(x, y, seed) & 0xFFFFu) / 65535.0f;
        };
        float a = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * tx;
        float b = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    }

    int Noise(const NodeDef& node, Picture& out)
    {
        uint32_t seed = uint32_t(ToInt(Scalar(node, "seed", 0)));
        // The clamps also bound the shift below: the finest octave has at most 256 << 7 = 32768
        // cells, so its coordinates fit an int32_t.
        int32_t octaves = std::clamp(ToInt(Scalar(node, "octaves", 4)), 1, 8);
        int32_t scale = std::clamp(ToInt(Scalar(node, "scale", 4)), 1, 256);
        // The lattice repeats every unit: only the fraction of the offset counts.
        float offset = Scalar(node, "offset", 0);
        // Infinity and NaN have no usable fraction and would reach the integer conversion in
        // Lattice, so they count as no offset.
        offset = std::isfinite(offset) ? offset - std::floor(offset) : 0.0f;
        ForEach(out, [&](int32_t x, int32_t y, float* t) {
            float u = (float(x) + 0.5f) / float(out.width) + offset, v = (float(y) + 0.5f) / float(out.height);
            float sum = 0, weight = 0.5f, total = 0;
            for (int32_t o = 0; o < octaves; ++o)
            {
                // Each octave doubles the cells, halves the weight and takes its own seed, so the
                // layers do not repeat one another. Cell counts stay whole, which keeps the sum
                // tiling.
                sum += Lattice(u, v, scale << o, seed + uint32_t(o)) * weight;
                total += weight;
                weight *= 0.5f;
            }
            // Dividing by the weights used brings the sum back to 0..1; four octaves add up to
            // 0.9375.
            t[0] = t[1] = t[2] = sum / total;
            t[3] = 1;
        });
        return kOk;
    }

    int Gradient(const NodeDef& node, Picture& out)
    {
        float a[4], b[4];
        Colour(node, "a", 0, 0, 0, 1, a);
        Colour(node, "b", 1, 1, 1, 1, b);
        bool vertical = Scalar(node, "vertical", 0) != 0;
        ForEach(out, [&](int32_t x, int32_t y, float* t) {
            // Samples texel centres, so the ends are approached but not reached: at width 256 the
            // first texel has s = 0.5 / 256, the last 255.5 / 256.
            float s = vertical ? (float(y) + 0.5f) / float(out.height) : (float(x) + 0.5f) / float(out.width);
            for (int c = 0; c < 4; ++c)
                t[c] = a[c] + (b[c] - a[c]) * s;
        });
        return kOk;
    }

    int Checker(const NodeDef& node, Picture& out)
    {
        float a[4], b[4];
        Colour(node, "a", 0, 0, 0, 1, a);
        Colour(node, "b", 1, 1, 1, 1, b);
        int32_t cells = std::clamp(ToInt(Scalar(node, "cells", 8)), 1, 4096);
        ForEach(out, [&](int32_t x, int32_t y, float* t) {
            // Maps texels to cells in whole numbers, with the product widened first. At width 256
            // and 8 cells, x = 31 is in cell 0 and x = 32 in cell 1.
            int32_t cx = int32_t(int64_t(x) * cells / out.width), cy = int32_t(int64_t(y) * cells / out.height);
            const float* c = ((cx + cy) & 1) ? b : a;
            std::copy(c, c + 4, t);
        });
        return kOk;
    }

    // For operands the reference names another node of the same graph, so the picture always has
    // this graph's size. A node without the key is a bad package.
    int Operand(const NodeDef& node, const char* key, Picture& picture)
    {
        const ParamDef* param = node.Find(key);
        return param ? Evaluate(param->reference, picture) : kErrorBadPackage;
    }

    // Combines two nodes of equal size float by float, alpha included. "mix" and any unlisted mode
    // take b as it is.
    int Blend(const NodeDef& node, Picture& out)
    {
        Picture a, b;
        int code = Operand(node, "a", a);
        if (code == kOk)
            code = Operand(node, "b", b);
        if (code != kOk)
            return code;
        const ParamDef* modeParam = node.Find("mode");
        std::string mode = modeParam ? modeParam->reference : "mix";
        float opacity = std::clamp(Scalar(node, "opacity", 1), 0.0f, 1.0f);
        for (size_t i = 0; i < out.texels.size(); ++i)
        {
            float x = a.texels[i], y = b.texels[i], r = y;
            if (mode == "multiply")
                r = x * y;
            else if (mode == "add")
                r = std::min(x + y, 1.0f);
            else if (mode == "subtract")
                r = std::max(x - y, 0.0f);
            else if (mode == "screen")
                r = 1 - (1 - x) * (1 - y);
            // Opacity fades from a to the mode's result. Multiplying 0.5 by 0.5 gives 0.25, which
            // at opacity 0.5 becomes 0.375.
            out.texels[i] = x + (r - x) * opacity;
        }
        return kOk;
    }

    int Levels(const NodeDef& node, Picture& out)
    {
        // The source is copied into the output and changed in place, which works as each texel
        // depends on itself alone.
        int code = Operand(node, "source", out);
        if (code != kOk)
            return code;
        float low = Scalar(node, "low", 0), high = Scalar(node, "high", 1);
        // Equal bounds would divide by zero; the tiny range turns them into a hard threshold. A
        // high below low inverts instead: with low 1 and high 0, 0.25 becomes -0.75 / -1 = 0.75.
        // Alpha is kept.
        float range = high - low == 0 ? 1e-6f : high - low;
        ForEach(out, [&](int32_t, int32_t, float* t) {
            for (int c = 0; c < 3; ++c)
                t[c] = std::clamp((t[c] - low) / range, 0.0f, 1.0f);
        });
        return kOk;
    }

    int Colourise(const NodeDef& node, Picture& out)
    {
        int code = Operand(node, "source", out);
        if (code != kOk)
            return code;
        float tint[4];
        Colour(node, "tint", 1, 1, 1, 1, tint);
        ForEach(out, [&](int32_t, int32_t, float* t) {
            // Rec. 601 luma weights; they add up to 1, so a grey source keeps its brightness under
            // a white tint. The source's alpha is dropped for the tint's.
            float luminance = t[0] * 0.299f + t[1] * 0.587f + t[2] * 0.114f;
            for (int c = 0; c < 3; ++c)
                t[c] = luminance * tint[c];
            t[3] = tint[3];
        });
        return kOk;
    }

    int Normal(const NodeDef& node, Picture& out)
    {
        // A separate picture is needed because each texel reads its four neighbours, which must
        // not be overwritten yet.
        Picture height;
        int code = Operand(node, "source", height);
        if (code != kOk)
            return code;
        float strength = Scalar(node, "strength", 1);
        ForEach(out, [&](int32_t x, int32_t y, float* t) {
            auto h = [&](int32_t px, int32_t py) {
                // Neighbours wrap around the edges so tiling heights give tiling normals: at width
                // 256, px = -1 becomes 255.
                px = (px + height.width) % height.width;
                py = (py + height.height) % height.height;
                return height.At(px, py)[0];
            };
            float dx = (h(x + 1, y) - h(x - 1, y)) * strength, dy = (h(x, y + 1) - h(x, y - 1)) * strength;
            // The vector (-dx, -dy, 1) is normalised and moved from -1..1 to 0..1. Flat ground
            // gives (0.5, 0.5, 1); the constant 1 also keeps the length from being zero.
            float length = std::sqrt(dx * dx + dy * dy + 1);
            t[0] = 0.5f - 0.5f * dx / length;
            t[1] = 0.5f - 0.5f * dy / length;
            t[2] = 0.5f + 0.5f / length;
            t[3] = 1;
        });
        return kOk;
    }

    // Samples a pushed image, or one the host supplies on request. Lacking pixels is no error: the
    // zeroed picture is returned as it stands.
    int Image(const NodeDef& node, Picture& out)
    {
        const ParamDef* param = node.Find("input");
        InputSlot* slot = nullptr;
        for (InputSlot& s : m_Handle.inputs)
            if (s.graph == &m_Graph && s.def->name == param->reference)
                slot = &s;
        if (!slot)
            return kOk; // an image nobody pushed stays black
        ImageDescription& image = slot->image;
        const EngineCallbacks& callbacks = m_Handle.context->callbacks;
        // The host is asked only while the slot has no pixels, and requestImage is optional. The
        // description is tested again afterwards because the callback may succeed and still leave
        // it empty.
        if (!image.pixels && callbacks.requestImage && !callbacks.requestImage(callbacks.user, &m_Handle, image))
            return kOk;
        if (!image.pixels || image.width == 0 || image.height == 0)
            return kOk;
        ForEach(out, [&](int32_t x, int32_t y, float* t) {
            // Nearest texel, rounded down: with an image 100 wide and an output 256 wide, x = 255
            // reads column 255 * 100 / 256 = 99, so the last column is not passed. Rows are taken
            // as tightly packed, four bytes a texel.
            size_t sx = size_t(int64_t(x) * image.width / out.width), sy = size_t(int64_t(y) * image.height / out.height);
            const uint8_t* p = image.pixels + (sy * image.width + sx) * 4;
            for (int c = 0; c < 4; ++c)
                t[c] = float(p[c]) / 255.0f;
        });
        return kOk;
    }

    EngineHandle& m_Handle;
    const GraphDef& m_Graph;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::map<std::string, Picture> m_Done;
};

uint8_t ToByte(float value)
{
    if (!(value > 0.0f)) // NaN too
        return 0;
    // Rounds to nearest: 0.5 gives 128, and 1 gives 255.5, truncated to 255.
    return uint8_t(std::min(value, 1.0f) * 255.0f + 0.5f);
}

// Counts levels down to 1 x 1, the longer side deciding: 256 x 64 has nine.
int32_t FullChain(int32_t width, int32_t height)
{
    int32_t count = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++count;
    }
    return count;
}

// Bytes for the levels WriteChain writes, packed without padding. A 4 x 2 picture with three
// levels needs 32 + 8 + 4 = 44. The halving here and there must stay the same, or the buffer no
// longer fits.
size_t ChainBytes(int32_t width, int32_t height, int32_t mips)
{
    size_t bytes = 0;
    for (int32_t level = 0; level < mips; ++level)
    {
        bytes += size_t(width) * size_t(height) * 4;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return bytes;
}

// Level 0 from the picture, every further level the rounded mean of 2 x 2 texels.
void WriteChain(const Picture& picture, int32_t mips, uint8_t* out)
{
    int32_t width = picture.width, height = picture.height;
    for (size_t i = 0; i < picture.texels.size(); ++i)
        out[i] = ToByte(picture.texels[i]);
    uint8_t* previous = out;
    for (int32_t level = 1; level < mips; ++level)
    {
        int32_t w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        uint8_t* next = previous + size_t(width) * size_t(height) * 4;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    auto texel = [&](int32_t px, int32_t py) {
                        // A side that is already 1 texel long has no second row or column;
                        // clamping counts the existing one twice.
                        px = std::min(px, width - 1);
                        py = std::min(py, height - 1);
                        return uint32_t(previous[(size_t(py) * size_t(width) + size_t(px)) * 4 + size_t(c)]);
                    };
                    uint32_t sum = texel(2 * x, 2 * y) + texel(2 * x + 1, 2 * y) + texel(2 * x, 2 * y + 1) +
                                   texel(2 * x + 1, 2 * y + 1);
                    // Averages bytes of the level above, not the floats. Adding 2 rounds: 10, 11,
                    // 11 and 11 sum to 43, and 45 / 4 gives 11.
                    next[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                }
        previous = next;
        width = w;
        height = h;
    }
}

const GraphDef* GraphOfOutput(const PackageDef& program, uint32_t uid, const OutputDef** output)
{
    for (const GraphDef& graph : program.graphs)
        for (const OutputDef& o : graph.outputs)
            if (o.uid == uid)
            {
                *output = &o;
                return &graph;
            }
    return nullptr;
}

// A graph output as floats, from the retained results when possible.
int EvaluateGraphOutput(EngineHandle& handle, uint32_t uid, std::map<const GraphDef*, GraphEvaluator>& evaluators,
                        Picture& picture)
{
    // Kept results need no evaluator and no size check; they passed both when first computed.
    auto kept = handle.retained.find(uid);
    if (kept != handle.retained.end())
    {
        picture = kept->second;
        return kOk;
    }
    const OutputDef* output = nullptr;
    const GraphDef* graph = GraphOfOutput(handle.program, uid, &output);
    if (!graph)
        return kErrorUnknownOutput;
    // One evaluator per graph for the whole computation, so outputs of a graph share their nodes.
    // It reads the size when constructed, which happens only if the graph has none yet.
    auto evaluator = evaluators.try_emplace(graph, handle, *graph).first;
    if (!evaluator->second.SizeValid())
        return kErrorBadSize;
    int code = evaluator->second.Evaluate(output->node, picture);
    // Stored whatever the budget is; EngineCompute enforces that at its end, so outputs and
    // channels can share the result until then.
    if (code == kOk)
        handle.retained[uid] = picture;
    return code;
}

// Created outputs are assembled from the graph outputs their channels name; other UIDs are graph
// outputs themselves. A mip count of 0 stands for the full chain, which graph outputs always get.
int BuildOutput(EngineHandle& handle, uint32_t uid, std::map<const GraphDef*, GraphEvaluator>& evaluators,
                Picture& picture, int32_t& mips)
{
    mips = 0;
    for (const ShuffleDef& shuffle : handle.program.shuffles)
    {
        if (shuffle.uid != uid)
            continue;
        mips = shuffle.mipCount;
        Picture sources[4];
        for (int c = 0; c < 4; ++c)
        {
            int code = EvaluateGraphOutput(handle, shuffle.channels[c].outputUID, evaluators, sources[c]);
            if (code != kOk)
                return code;
        }
        // Channels of differently sized graphs meet at the first channel's size.
        picture.width = sources[0].width;
        picture.height = sources[0].height;
        picture.texels.assign(sources[0].texels.size(), 0.0f);
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const ShuffleDef::Channel& channel = shuffle.channels[c];
                    Picture& source = sources[c];
                    // Nearest texel again: a 512 wide first channel reads column 255 of a 256 wide
                    // source at x = 511.
                    int32_t sx = int32_t(int64_t(x) * source.width / picture.width);
                    int32_t sy = int32_t(int64_t(y) * source.height / picture.height);
                    float v = source.At(sx, sy)[channel.component];
                    // Levels remap linearly, so 1 at zero and 0 at one invert the channel: 0.25
                    // becomes 0.75.
                    if (shuffle.levelsPresent)
                        v = channel.levelAtZero + (channel.levelAtOne - channel.levelAtZero) * v;
                    picture.At(x, y)[c] = v;
                }
        return kOk;
    }
    return EvaluateGraphOutput(handle, uid, evaluators, picture);
}

// Only outputs selected when the package was linked may be asked for, although unselected graph
// outputs are still there as channel sources.
bool IsDeliverable(const EngineHandle& handle, uint32_t uid)
{
    return std::find(handle.program.kept.begin(), handle.program.kept.end(), uid) != handle.program.kept.end();
}
} // namespace

int EngineContextCreate(EngineContext** context, const EngineCallbacks& callbacks)
{
    // Both callbacks are called without a further test during a computation; requestImage may be
    // null.
    if (!context || !callbacks.allocate || !callbacks.deliver)
        return kErrorInvalidArgument;
    *context = new (std::nothrow) EngineContext();
    if (!*context)
        return kErrorOutOfMemory;
    (*context)->callbacks = callbacks;
    return kOk;
}

int EngineContextRelease(EngineContext* context)
{
    if (!context)
        return kErrorInvalidArgument;
    delete context;
    return kOk;
}

int EngineHandleCreate(EngineHandle** handle, EngineContext* context, const void* blob, uint32_t size, void*)
{
    if (!handle || !context || !blob)
        return kErrorInvalidArgument;
    auto* created = new (std::nothrow) EngineHandle();
    if (!created)
        return kErrorOutOfMemory;
    std::string error;
    // Takes only packages that went through the linker; an unlinked one is refused even if it
    // parses.
    if (!ParsePackage(static_cast<const char*>(blob), size, created->program, error) || !created->program.linked)
    {
        delete created;
        return kErrorBadPackage;
    }
    created->context = context;
    // Slot order, graph by graph, defines the index used by EngineGetInputDescriptor and
    // EnginePushInput. Fixed inputs get no slot and so no index. The pointers are taken from the
    // handle's own program, which is complete by now.
    for (const GraphDef& graph : created->program.graphs)
        for (const InputDef& input : graph.inputs)
            if (!created->FindFixed(input.identifier))
            {
                InputSlot slot{&graph, &input, {}, {}};
                std::copy(input.defaults, input.defaults + 4, slot.value);
                created->inputs.push_back(slot);
            }
    *handle = created;
    return kOk;
}

int EngineHandleRelease(EngineHandle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    delete handle;
    return kOk;
}

// Gives the defaults declared in the package, not the value pushed last. Callers can walk the
// indices from 0 until this returns an error.
int EngineGetInputDescriptor(EngineHandle* handle, uint32_t index, InputDescriptor* descriptor)
{
    if (!handle || !descriptor || index >= handle->inputs.size())
        return kErrorInvalidArgument;
    const InputDef& def = *handle->inputs[index].def;
    descriptor->identifier = def.identifier;
    descriptor->type = def.type;
    descriptor->name = def.name.c_str();
    std::copy(def.defaults, def.defaults + 4, descriptor->defaults);
    return kOk;
}

int EnginePushInput(EngineHandle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value, void*)
{
    if (!handle || index >= handle->inputs.size())
        return kErrorInvalidArgument;
    // A hint changes nothing and returns before the value and type are looked at.
    if (flags & kPushHint)
        return kOk;
    InputSlot& slot = handle->inputs[index];
    if (!value || type != slot.def->type)
        return kErrorInvalidArgument;
    if (type == kInputImage)
    {
        std::memcpy(&slot.image, value, sizeof(ImageDescription));
    }
    else if (IsIntegerInput(type))
    {
        // Four components are read whatever the type, so callers must supply 16 bytes even for a
        // scalar.
        const int32_t* ints = static_cast<const int32_t*>(value);
        for (int i = 0; i < 4; ++i)
            slot.value[i] = float(ints[i]);
    }
    else
    {
        std::memcpy(slot.value, value, sizeof(slot.value));
    }
    // Drops the graph's kept outputs even when the new value equals the old one.
    handle->Forget(slot.graph);
    return kOk;
}

int EnginePushOutputs(EngineHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t)
{
    if (!handle || (count && !uids))
        return kErrorInvalidArgument;
    // All UIDs are checked before any is queued, so a refused call leaves the queue as it was.
    // Hints are checked too but queue nothing.
    for (uint32_t i = 0; i < count; ++i)
        if (!IsDeliverable(*handle, uids[i]))
            return kErrorUnknownOutput;
    if (flags & kPushHint)
        return kOk;
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(handle->outputs.begin(), handle->outputs.end(), uids[i]) == handle->outputs.end())
            handle->outputs.push_back(uids[i]);
    return kOk;
}

int EngineCompute(EngineHandle* handle, int32_t)
{
    if (!handle)
        return kErrorInvalidArgument;
    const EngineCallbacks& callbacks = handle->context->callbacks;
    std::map<const GraphDef*, GraphEvaluator> evaluators;
    std::vector<uint32_t> outputs;
    // Empties the queue before work starts. After an error the remaining outputs must be pushed
    // again, while those already delivered stay delivered.
    outputs.swap(handle->outputs);
    int result = kOk;
    for (uint32_t uid : outputs)
    {
        Picture picture;
        int32_t mips = 0;
        result = BuildOutput(*handle, uid, evaluators, picture, mips);
        if (result != kOk)
            break;
        // The requested count is cut to what the size allows: 12 levels of a 256 x 256 picture
        // become 9.
        int32_t chain = mips == 0 ? FullChain(picture.width, picture.height) : std::min(mips, FullChain(picture.width, picture.height));
        size_t bytes = ChainBytes(picture.width, picture.height, chain);
        void* data = callbacks.allocate(callbacks.user, bytes, 16);
        if (!data)
        {
            result = kErrorOutOfMemory;
            break;
        }
        // The buffer comes from the host and is not freed here; deliver passes it back. A mip
        // count of 0 in the image means the full chain was written.
        WriteChain(picture, chain, static_cast<uint8_t*>(data));
        OutputImage image{data, uint16_t(picture.width), uint16_t(picture.height), 0, 0,
                          uint8_t(mips == 0 ? 0 : chain)};
        callbacks.deliver(callbacks.user, handle, uid, image);
    }
    // All or nothing: one byte over the budget drops every kept result. A single 256 x 256 output
    // takes 256 * 256 * 16 = 1048576 bytes.
    if (handle->RetainedBytes() > handle->budget)
        handle->retained.clear();
    return result;
}

int EngineEndPass(EngineHandle* handle)
{
    return handle ? kOk : kErrorInvalidArgument;
}

int EngineSetMemoryBudget(EngineHandle* handle, int32_t, const uint8_t* record, void*, int32_t)
{
    if (!handle || !record)
        return kErrorInvalidArgument;
    uint64_t budget = 0;
    // Copies eight bytes from offset 80, so the record must be at least 88 bytes long; memcpy
    // spares it any alignment. The new budget takes effect at the end of the next computation.
    std::memcpy(&budget, record + 80, sizeof(budget));
    handle->budget = budget;
    return kOk;
}

size_t EngineGetRetainedBytes(const EngineHandle* handle)
{
    return handle ? handle->RetainedBytes() : 0;
}
} // namespace ProceduralKit
