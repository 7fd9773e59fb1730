#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The parsed form of package and blob texts, shared by the linker and the engine.
namespace ProceduralKit
{
struct InputDef
{
    std::string name;
    uint32_t identifier = 0;
    int32_t type = 0;
    float defaults[4] = {0, 0, 0, 0};
};

// A node parameter: a node name (for node operands), an input name, a word
// (the blend mode) or constant numbers.
struct ParamDef
{
    std::string key;
    std::string reference; // node, input or word; empty for constants
    float values[4] = {0, 0, 0, 0};
};

struct NodeDef
{
    std::string name;
    std::string kind;
    std::vector<ParamDef> params;
    const ParamDef* Find(const std::string& key) const;
};

struct OutputDef
{
    std::string name;
    uint32_t uid = 0;
    std::string node;
};

struct GraphDef
{
    std::string name;
    std::vector<InputDef> inputs;
    std::vector<NodeDef> nodes;
    std::vector<OutputDef> outputs;
};

struct ShuffleDef
{
    uint32_t uid = 0;
    int32_t pixelFormat = 0;
    int32_t mipCount = 0;
    uint32_t levelsPresent = 0;
    struct Channel
    {
        uint32_t outputUID = 0;
        uint32_t component = 0;
        float levelAtZero = 0;
        float levelAtOne = 1;
    } channels[4];
};

struct FixedInput
{
    uint32_t identifier = 0;
    int32_t value[4] = {0, 0, 0, 0};
};

// A package, or a linked blob (which adds shuffles, fixed inputs and the kept
// outputs).
struct PackageDef
{
    bool linked = false;
    std::vector<GraphDef> graphs;
    std::vector<ShuffleDef> shuffles;
    std::vector<FixedInput> fixedInputs;
    std::vector<uint32_t> kept;
};

// Limits that keep a hostile text from asking for unbounded work.
constexpr size_t kMaxPackageBytes = 1 << 20;
constexpr size_t kMaxNodesPerGraph = 256;

bool ParsePackage(const char* text, size_t size, PackageDef& package, std::string& error);
std::string WritePackage(const PackageDef& package);
// The node kinds and which of their parameters name other nodes.
bool IsKnownNodeKind(const std::string& kind);
bool IsNodeOperand(const std::string& kind, const std::string& key);
} // namespace ProceduralKit
