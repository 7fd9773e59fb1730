/*
 * Turns package and linked-blob text into a PackageDef and back. ParsePackage strips comments,
 * splits each line into words and hands them to one Parser, whose Line method fills the currently
 * open graph; Finish then checks the references that need the whole text. The first failure ends
 * the parse with a message and may leave the PackageDef partly filled. WritePackage emits the same
 * directives in an order the parser accepts. ValidatePackage and the two listing functions parse
 * into local objects that are gone when they return.
 */
#include "External/ProceduralKit/PackageModel.h"
#include "External/ProceduralKit/ProceduralKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace ProceduralKit
{
namespace
{
// One row of the kind table. The two lists are read differently: operands is searched by
// ContainsWord, required is split into words and each one looked up in the finished node.
struct NodeKind
{
    const char* name;
    const char* operands; // parameters naming nodes, space separated
    const char* required; // parameters that must be present
};

// The parser accepts exactly the kinds in this table. A parameter listed as an operand must name
// an earlier node; one not listed is read as a mode, an input or numbers.
const NodeKind kNodeKinds[] = {
    {"uniform", "", "colour"},
    {"noise", "", ""},
    {"gradient", "", ""},
    {"checker", "", ""},
    {"blend", " a b ", "a b"},
    {"levels", " source ", "source"},
    {"colourise", " source ", "source"},
    {"normal", " source ", "source"},
    {"image", "", "input"},
};

// The result points into the static table, so it stays valid and must not be freed; null means the
// kind is unknown.
const NodeKind* FindKind(const std::string& kind)
{
    for (const NodeKind& k : kNodeKinds)
        if (kind == k.name)
            return &k;
    return nullptr;
}

bool ContainsWord(const char* list, const std::string& word)
{
    // Spaces on both sides make the search match whole words: "source" is found in " source ",
    // while "our" is not, because no space surrounds it there.
    std::string padded = std::string(" ") + list + " ";
    return padded.find(" " + word + " ") != std::string::npos;
}

// Splits at runs of whitespace, so indentation and the carriage return of a CRLF line vanish. A
// blank line gives an empty vector.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

bool ParseUInt(const std::string& text, uint32_t& value)
{
    // Admitting digits only keeps out signs, which strtoull would accept and wrap for "-1". Ten
    // digits are enough for 4294967295 and too few to overflow the 64-bit result, so the range
    // test below is reliable: 4294967296 is refused there.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull)
        return false;
    value = uint32_t(v);
    return true;
}

bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    // The value is written even when the function returns false, so callers must go by the result.
    value = std::strtof(text.c_str(), &end);
    // The end pointer must reach the end of the text, which refuses "1.5x". The finite test
    // refuses "nan", "inf" and overflow such as "1e40".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Reads through ParseFloat, so "2.0" and "1e3" are accepted as integers.
bool ParseInt(const std::string& text, int32_t& value)
{
    float f;
    // 2147483520 is the largest float below 2^31. Testing the range before the cast matters
    // because converting an out-of-range float to int32_t is undefined.
    if (!ParseFloat(text, f) || f < -2147483648.0f || f > 2147483520.0f)
        return false;
    value = int32_t(f);
    // Converting back exposes a fraction: "2.5" becomes 2, and 2.0 differs from 2.5, so it is
    // refused.
    return float(value) == f;
}

// Up to four comma-separated numbers; count out.
bool ParseNumberList(const std::string& text, float values[4], int& count)
{
    count = 0;
    size_t start = 0;
    // The comparison includes the end of the text so that an empty last part is still parsed and
    // refused: "1," fails, as does an empty text.
    while (start <= text.size())
    {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The count is tested first, so a fifth number fails before it could be written past
        // values[3].
        if (count == 4 || !ParseFloat(part, values[count]))
            return false;
        ++count;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // One number stands for all four components.
    for (int i = count; i < 4; ++i)
        values[i] = count == 1 ? values[0] : (i == 3 ? 1.0f : 0.0f);
    return count > 0;
}

// Indexed by InputType, so the order must follow the enum. The empty names fill positions 6 and 7,
// which have no type, and ParseTypeName skips them.
const char* kTypeNames[] = {"float1", "float2", "float3", "float4", "int1", "image", "", "", "int2", "int3", "int4"};

bool ParseTypeName(const std::string& text, int32_t& type)
{
    for (int32_t i = 0; i < 11; ++i)
        if (kTypeNames[i][0] && text == kTypeNames[i])
        {
            type = i;
            return true;
        }
    return false;
}

// ---- One text, line by line ----
class Parser
{
public:
    Parser(PackageDef& package, std::string& error) : m_Package(package), m_Error(error) {}

    // Expects at least one word, since it reads words[0]; ParsePackage drops blank lines
    // beforehand. A false result means the error text is set and parsing must stop.
    bool Line(int number, const std::vector<std::string>& words)
    {
        m_Line = number;
        const std::string& head = words[0];
        if (head == "graph")
            return Graph(words);
        if (head == "input")
            return Input(words);
        if (head == "node")
            return Node(words);
        if (head == "output")
            return Output(words);
        if (head == "end")
            return End(words);
        // These three directives exist only in linked texts. In a plain package they fall through
        // to the unknown directive error.
        if (m_Package.linked && head == "shuffle")
            return Shuffle(words);
        if (m_Package.linked && head == "fixed")
            return Fixed(words);
        if (m_Package.linked && head == "keep")
            return Keep(words);
        return Fail("unknown directive '" + head + "'");
    }

    // Must run once after the last line. Shuffles, fixed inputs and kept outputs are resolved
    // here, so they may stand before the graphs they refer to. Errors raised through Fail carry
    // the number of the last line handled.
    bool Finish()
    {
        if (m_Graph)
            return Fail("graph '" + m_Graph->name + "' has no end");
        if (m_Package.graphs.empty())
        {
            m_Error = "no graph";
            return false;
        }
        // Starts as a copy of the graph output UIDs and then takes in the shuffle UIDs. A failed
        // insert therefore catches a clash with a graph output as well as with another shuffle.
        std::set<uint32_t> deliverable = m_OutputUIDs;
        for (const ShuffleDef& shuffle : m_Package.shuffles)
            if (!deliverable.insert(shuffle.uid).second)
                return Fail("shuffle " + std::to_string(shuffle.uid) + " reuses a UID");
        // Channels are looked up among graph outputs only, so a shuffle cannot read from another
        // shuffle. Kept UIDs further down may name either sort.
        for (const ShuffleDef& shuffle : m_Package.shuffles)
            for (const ShuffleDef::Channel& channel : shuffle.channels)
                if (!m_OutputUIDs.count(channel.outputUID) || channel.component > 3)
                    return Fail("shuffle " + std::to_string(shuffle.uid) + " reads an unknown output");
        for (const FixedInput& fixed : m_Package.fixedInputs)
            if (!m_Identifiers.count(fixed.identifier))
                return Fail("fixed input " + std::to_string(fixed.identifier) + " is unknown");
        for (uint32_t uid : m_Package.kept)
            if (!deliverable.count(uid))
                return Fail("kept output " + std::to_string(uid) + " is unknown");
        return true;
    }

    // Returns false in every case, so a caller can record the message and leave in one statement.
    bool Fail(const std::string& message)
    {
        m_Error = "line " + std::to_string(m_Line) + ": " + message;
        return false;
    }

private:
    bool Graph(const std::vector<std::string>& words)
    {
        if (m_Graph)
            return Fail("graph inside graph '" + m_Graph->name + "'");
        if (words.size() != 2)
            return Fail("graph takes one name");
        for (const GraphDef& graph : m_Package.graphs)
            if (graph.name == words[1])
                return Fail("graph '" + words[1] + "' defined twice");
        // Growing the vector may move the graphs already in it. That is harmless to m_Graph
        // because it is null here, and no further graph can be added until End clears it again.
        m_Package.graphs.emplace_back();
        m_Graph = &m_Package.graphs.back();
        m_Graph->name = words[1];
        return true;
    }

    bool Input(const std::vector<std::string>& words)
    {
        if (!m_Graph)
            return Fail("input outside a graph");
        InputDef input;
        if (words.size() < 4)
            return Fail("input takes a name, a type and an identifier");
        input.name = words[1];
        if (!ParseTypeName(words[2], input.type))
            return Fail("unknown input type '" + words[2] + "'");
        if (!ParseUInt(words[3], input.identifier) || input.identifier == 0)
            return Fail("bad input identifier '" + words[3] + "'");
        // Identifiers must be unique across the whole package, whereas the name test that follows
        // covers the open graph only.
        if (!m_Identifiers.insert(input.identifier).second)
            return Fail("input identifier " + words[3] + " used twice");
        if (FindInput(input.name))
            return Fail("input '" + input.name + "' defined twice");
        size_t components = size_t(GetInputComponentCount(input.type));
        // Defaults are given in full or not at all; left out, they stay 0. A float3 line has 4 or
        // 7 words. An image has no components, so only 4 words pass.
        if (words.size() != 4 && words.size() != 4 + components)
            return Fail("input '" + input.name + "' needs " + std::to_string(components) + " default values");
        for (size_t i = 0; i + 4 < words.size(); ++i)
            if (!ParseFloat(words[4 + i], input.defaults[i]))
                return Fail("bad default value '" + words[4 + i] + "'");
        m_Graph->inputs.push_back(input);
        return true;
    }

    bool Node(const std::vector<std::string>& words)
    {
        if (!m_Graph)
            return Fail("node outside a graph");
        if (words.size() < 3)
            return Fail("node takes a name and a kind");
        // Nodes are added one at a time, so testing for equality is enough to hold the limit.
        if (m_Graph->nodes.size() == kMaxNodesPerGraph)
            return Fail("too many nodes");
        NodeDef node;
        node.name = words[1];
        node.kind = words[2];
        const NodeKind* kind = FindKind(node.kind);
        if (!kind)
            return Fail("unknown node kind '" + node.kind + "'");
        if (FindNode(node.name))
            return Fail("node '" + node.name + "' defined twice");
        for (size_t i = 3; i < words.size(); ++i)
        {
            size_t equals = words[i].find('=');
            // An empty key has to stop here, because ContainsWord would find an empty word in any
            // operand list.
            if (equals == std::string::npos || equals == 0)
                return Fail("parameter '" + words[i] + "' is not key=value");
            ParamDef param;
            // Only the first equals sign splits the word; later ones stay in the value.
            param.key = words[i].substr(0, equals);
            std::string value = words[i].substr(equals + 1);
            if (!Param(node.kind, param, value))
                return false;
            node.params.push_back(param);
        }
        // Checked after all parameters are read, so they may come in any order.
        for (const std::string& required : SplitWords(kind->required))
            if (!node.Find(required))
                return Fail("node '" + node.name + "' needs '" + required + "'");
        // The node joins the graph only now, so its own parameters could not name it. Operands
        // thus point to earlier nodes, which rules out cycles and leaves the list in dependency
        // order.
        m_Graph->nodes.push_back(node);
        return true;
    }

    // Interprets a value by its key: operand, then "mode", then "input", then numbers or a value
    // input. An empty value is refused in every branch, so an empty reference reliably marks
    // constants.
    bool Param(const std::string& kind, ParamDef& param, const std::string& value)
    {
        if (IsNodeOperand(kind, param.key))
        {
            if (!FindNode(value))
                return Fail("node '" + value + "' is not defined before its use");
            param.reference = value;
            return true;
        }
        if (param.key == "mode")
        {
            if (value != "mix" && value != "multiply" && value != "add" && value != "subtract" && value != "screen")
                return Fail("unknown blend mode '" + value + "'");
            param.reference = value;
            return true;
        }
        if (param.key == "input")
        {
            const InputDef* input = FindInput(value);
            if (!input || input->type != kInputImage)
                return Fail("'" + value + "' is not an image input");
            param.reference = value;
            return true;
        }
        int count = 0;
        // Numbers are tried before names, so an input called "1" could not be referenced here. A
        // failed attempt may have changed the values, but the reference set below takes precedence
        // over them.
        if (ParseNumberList(value, param.values, count))
            return true;
        const InputDef* input = FindInput(value);
        if (!input || input->type == kInputImage)
            return Fail("'" + value + "' is neither numbers nor a value input");
        param.reference = value;
        return true;
    }

    bool Output(const std::vector<std::string>& words)
    {
        if (!m_Graph)
            return Fail("output outside a graph");
        if (words.size() != 4)
            return Fail("output takes a name, a UID and a node");
        OutputDef output;
        output.name = words[1];
        if (!ParseUInt(words[2], output.uid) || output.uid == 0)
            return Fail("bad output UID '" + words[2] + "'");
        // Output UIDs are unique across all graphs of the package, since shuffles and kept entries
        // refer to them without naming a graph.
        if (!m_OutputUIDs.insert(output.uid).second)
            return Fail("output UID " + words[2] + " used twice");
        if (!FindNode(words[3]))
            return Fail("node '" + words[3] + "' is not defined");
        output.node = words[3];
        m_Graph->outputs.push_back(output);
        return true;
    }

    // Closes the graph and lets the next one open. A graph without outputs is refused.
    bool End(const std::vector<std::string>& words)
    {
        if (!m_Graph || words.size() != 1)
            return Fail("end without a graph");
        if (m_Graph->outputs.empty())
            return Fail("graph '" + m_Graph->name + "' has no output");
        m_Graph = nullptr;
        return true;
    }

    // shuffle <uid> <format> <mips> <levels> then four times <uid> <component> <at 0> <at 1>
    bool Shuffle(const std::vector<std::string>& words)
    {
        // 21 words in all: the directive, four header fields and four channels of four fields. It
        // must stand outside any graph.
        if (m_Graph || words.size() != 5 + 16)
            return Fail("bad shuffle");
        ShuffleDef shuffle;
        if (!ParseUInt(words[1], shuffle.uid) || !ParseInt(words[2], shuffle.pixelFormat) ||
            !ParseInt(words[3], shuffle.mipCount) || !ParseUInt(words[4], shuffle.levelsPresent) ||
            shuffle.mipCount < 0 || shuffle.mipCount > 16)
            return Fail("bad shuffle header");
        for (int c = 0; c < 4; ++c)
        {
            ShuffleDef::Channel& channel = shuffle.channels[c];
            // Channel c starts at word 5 + 4c: channel 0 covers words 5 to 8 and channel 3 covers
            // 17 to 20, the last ones.
            const std::string* w = &words[5 + size_t(c) * 4];
            if (!ParseUInt(w[0], channel.outputUID) || !ParseUInt(w[1], channel.component) ||
                !ParseFloat(w[2], channel.levelAtZero) || !ParseFloat(w[3], channel.levelAtOne))
                return Fail("bad shuffle channel");
        }
        m_Package.shuffles.push_back(shuffle);
        return true;
    }

    bool Fixed(const std::vector<std::string>& words)
    {
        FixedInput fixed;
        if (m_Graph || words.size() != 6 || !ParseUInt(words[1], fixed.identifier))
            return Fail("bad fixed input");
        for (int i = 0; i < 4; ++i)
            if (!ParseInt(words[2 + size_t(i)], fixed.value[i]))
                return Fail("bad fixed value");
        m_Package.fixedInputs.push_back(fixed);
        return true;
    }

    bool Keep(const std::vector<std::string>& words)
    {
        uint32_t uid = 0;
        if (m_Graph || words.size() != 2 || !ParseUInt(words[1], uid))
            return Fail("bad keep");
        m_Package.kept.push_back(uid);
        return true;
    }

    // Reads through m_Graph without a test, so it may be called only while a graph is open. The
    // pointer it returns is good until the next input is added.
    const InputDef* FindInput(const std::string& name) const
    {
        for (const InputDef& input : m_Graph->inputs)
            if (input.name == name)
                return &input;
        return nullptr;
    }

    // Needs an open graph, like FindInput. It sees only nodes already added, which is what
    // enforces definition before use.
    const NodeDef* FindNode(const std::string& name) const
    {
        for (const NodeDef& node : m_Graph->nodes)
            if (node.name == name)
                return &node;
        return nullptr;
    }

    PackageDef& m_Package;
    std::string& m_Error;
    // The graph being filled, owned by m_Package; null between graphs. The directives test it to
    // decide whether they are allowed at this point.
    GraphDef* m_Graph = nullptr;
    int m_Line = 0;
    // These two sets last for the whole parse, so they catch duplicates across graphs and let
    // Finish resolve references.
    std::set<uint32_t> m_Identifiers;
    std::set<uint32_t> m_OutputUIDs;
};

std::string FormatFloat(float value)
{
    char buffer[32];
    // Nine significant digits are enough to read the same float back exactly, so constants survive
    // being written and parsed again.
    std::snprintf(buffer, sizeof(buffer), "%.9g", double(value));
    return buffer;
}
} // namespace

// When a key is repeated, the first occurrence is returned. The pointer is good while params stays
// unchanged.
const ParamDef* NodeDef::Find(const std::string& key) const
{
    for (const ParamDef& param : params)
        if (param.key == key)
            return &param;
    return nullptr;
}

bool IsKnownNodeKind(const std::string& kind)
{
    return FindKind(kind) != nullptr;
}

bool IsNodeOperand(const std::string& kind, const std::string& key)
{
    const NodeKind* k = FindKind(kind);
    return k && ContainsWord(k->operands, key);
}

// The parser and WritePackage both take the number of default values from here, which keeps the
// two in step.
int32_t GetInputComponentCount(int32_t type)
{
    switch (type)
    {
    case kInputFloat1: case kInputInt1: return 1;
    case kInputFloat2: case kInputInt2: return 2;
    case kInputFloat3: case kInputInt3: return 3;
    case kInputFloat4: case kInputInt4: return 4;
    default: return 0;
    }
}

bool IsIntegerInput(int32_t type)
{
    // Compared one by one because the integer types are not contiguous: a range from 4 to 10 would
    // take in kInputImage, which is 5.
    return type == kInputInt1 || type == kInputInt2 || type == kInputInt3 || type == kInputInt4;
}

// The text must not be null, even for size 0. The package is reset first, and error is written
// only on failure, so a caller that inspects it should pass an empty string.
bool ParsePackage(const char* text, size_t size, PackageDef& package, std::string& error)
{
    package = PackageDef();
    if (size > kMaxPackageBytes)
    {
        error = "package larger than " + std::to_string(kMaxPackageBytes) + " bytes";
        return false;
    }
    // Names are handed out as C strings by the listing functions, where a zero byte would cut them
    // short.
    if (std::memchr(text, 0, size))
    {
        error = "package holds a zero byte";
        return false;
    }
    Parser parser(package, error);
    std::istringstream stream(std::string(text, size));
    std::string line;
    int number = 0;
    bool first = true;
    while (std::getline(stream, line))
    {
        // Counted before blank lines are skipped, so messages give the line's position in the
        // original text.
        ++number;
        // A hash starts a comment anywhere in the line, so no name can contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        // "linked" is recognised only as the first line with content. It must be known before the
        // parser sees any directive, and later on it is an unknown directive.
        if (first)
        {
            first = false;
            if (words.size() == 1 && words[0] == "linked")
            {
                package.linked = true;
                continue;
            }
        }
        if (!parser.Line(number, words))
            return false;
    }
    return parser.Finish();
}

// Expects data as ParsePackage leaves it: input types must have a name in kTypeNames, and names
// must hold no whitespace or hash.
std::string WritePackage(const PackageDef& package)
{
    std::string text = package.linked ? "linked\n" : "";
    for (const GraphDef& graph : package.graphs)
    {
        text += "graph " + graph.name + "\n";
        // Inputs, nodes and outputs are written in this order because the parser accepts a
        // reference only to something already defined. Nodes keep their stored order for the same
        // reason.
        for (const InputDef& input : graph.inputs)
        {
            text += "input " + input.name + " " + kTypeNames[input.type] + " " + std::to_string(input.identifier);
            for (int i = 0; i < GetInputComponentCount(input.type); ++i)
                text += " " + FormatFloat(input.defaults[i]);
            text += "\n";
        }
        for (const NodeDef& node : graph.nodes)
        {
            text += "node " + node.name + " " + node.kind;
            for (const ParamDef& param : node.params)
            {
                text += " " + param.key + "=";
                // Constants are written with all four components, so "0.5" comes out as
                // "0.5,0.5,0.5,0.5" and reads back to the same values.
                if (!param.reference.empty())
                    text += param.reference;
                else
                    text += FormatFloat(param.values[0]) + "," + FormatFloat(param.values[1]) + "," +
                            FormatFloat(param.values[2]) + "," + FormatFloat(param.values[3]);
            }
            text += "\n";
        }
        for (const OutputDef& output : graph.outputs)
            text += "output " + output.name + " " + std::to_string(output.uid) + " " + output.node + "\n";
        text += "end\n";
    }
    // Shuffles, fixed inputs and kept UIDs follow the last "end" because the parser refuses them
    // inside a graph.
    for (const ShuffleDef& shuffle : package.shuffles)
    {
        text += "shuffle " + std::to_string(shuffle.uid) + " " + std::to_string(shuffle.pixelFormat) + " " +
                std::to_string(shuffle.mipCount) + " " + std::to_string(shuffle.levelsPresent);
        for (const ShuffleDef::Channel& channel : shuffle.channels)
            text += " " + std::to_string(channel.outputUID) + " " + std::to_string(channel.component) + " " +
                    FormatFloat(channel.levelAtZero) + " " + FormatFloat(channel.levelAtOne);
        text += "\n";
    }
    for (const FixedInput& fixed : package.fixedInputs)
        text += "fixed " + std::to_string(fixed.identifier) + " " + std::to_string(fixed.value[0]) + " " +
                std::to_string(fixed.value[1]) + " " + std::to_string(fixed.value[2]) + " " +
                std::to_string(fixed.value[3]) + "\n";
    for (uint32_t uid : package.kept)
        text += "keep " + std::to_string(uid) + "\n";
    return text;
}

bool ValidatePackage(const void* bytes, size_t size, char* message, size_t messageSize)
{
    PackageDef package;
    std::string error;
    // A linked blob parses but is not accepted as a package. It leaves error empty, as null bytes
    // do, and both then get the general message below.
    bool ok = bytes && ParsePackage(static_cast<const char*>(bytes), size, package, error) && !package.linked;
    if (!ok && error.empty())
        error = "not a package";
    // The buffer is optional. A long message is cut to fit and still terminated, and success
    // writes an empty string.
    if (message && messageSize)
        std::snprintf(message, messageSize, "%s", error.c_str());
    return ok;
}

bool ListPackageOutputs(const void* bytes, size_t size,
                        void (*visit)(void* user, const char* graph, const char* output, uint32_t uid), void* user)
{
    PackageDef package;
    std::string error;
    if (!bytes || !ParsePackage(static_cast<const char*>(bytes), size, package, error))
        return false;
    // The whole text has parsed by now, so a faulty one causes no calls at all. The strings belong
    // to the local package, so the visitor must copy what it wants to keep. Linked blobs are
    // accepted too, but their shuffles are not listed.
    for (const GraphDef& graph : package.graphs)
        for (const OutputDef& output : graph.outputs)
            visit(user, graph.name.c_str(), output.name.c_str(), output.uid);
    return true;
}

bool ListPackageInputs(const void* bytes, size_t size,
                       void (*visit)(void* user, const char* graph, const char* input, uint32_t identifier, int32_t type,
                                     const float defaults[4]),
                       void* user)
{
    PackageDef package;
    std::string error;
    if (!bytes || !ParsePackage(static_cast<const char*>(bytes), size, package, error))
        return false;
    // The names and the defaults pointer are valid only until this function returns. Image inputs
    // are reported with four zeros as defaults.
    for (const GraphDef& graph : package.graphs)
        for (const InputDef& input : graph.inputs)
            visit(user, graph.name.c_str(), input.name.c_str(), input.identifier, input.type, input.defaults);
    return true;
}
} // namespace ProceduralKit
