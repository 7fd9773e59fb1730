/*
 * Turns a line-based text into the constant data of an animator controller. The work runs in three
 * stages: the text is parsed into plain structs, the names in those structs are checked and clip
 * names become indices, and then the constant records are built from them. The building stage does
 * no checks of its own, so it must run only after the first two have succeeded. Errors come back
 * as text, nearly all with the number of the line they belong to. The records live in the arena of
 * the output object and die with it or with the next build into it. Parameters and states are
 * identified in the records by hashes of their names, with transitions naming their target by
 * state index.
 */
#include "Runtime/Animation/Controller/ControllerDescription.h"

#include "Runtime/Animation/vuzezuz/blend/BlendTree.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace vuzezuz;

// ---- Arena ----

ControllerArena::~ControllerArena()
{
    Clear();
}

// Remembers each block it hands out, because the records built in the arena are released together
// by Clear and not one by one.
void* ControllerArena::Allocate(uint64_t size, uint64_t alignment)
{
    void* block = m_Memory.Allocate(size, alignment);
    m_Blocks.push_back(block);
    return block;
}

// Frees the blocks without running destructors of what was built in them, so every pointer into
// the arena is dead afterwards.
void ControllerArena::Clear()
{
    for (void* block : m_Blocks)
        m_Memory.Deallocate(block);
    // Without this, a second Clear or the destructor would free the same blocks again.
    m_Blocks.clear();
}

// A CRC over the exact bytes of the name, without a terminator, so names differing only in case
// give separate inputs. Parameter entries, conditions, blend nodes and behaviour attachments must
// all hash through here, or their ids would stop matching.
uint32_t HashControllerName(const std::string& name)
{
    return CRCDone(CRCFeed(CRCBegin(), name.data(), name.size()));
}

namespace
{
// ---- The text ----

struct ParameterText
{
    std::string name;
    uint32_t type = kParameterFloat;
    // The default is held as a float for every type and converted in BuildParameters; for a bool
    // or trigger, any non-zero number means set.
    float value = 0.0f;
    // Index within the value array of the parameter's type, assigned by BuildParameters.
    uint32_t slot = 0;
};

// One clip of a state. A 1D blend uses x as the threshold, a directional blend uses x and y as the
// position, and a direct blend uses the parameter; a single clip uses none of them.
struct ChildText
{
    std::string clip;
    float x = 0.0f, y = 0.0f;
    std::string parameter;
    // Stays -1 until CheckNames finds the clip in the caller's list, where it becomes an index
    // into that list.
    int32_t clipIndex = -1;
};

struct StateText
{
    // Kept because names are checked only after the whole text is read, when the parser's own line
    // count no longer points here.
    int line = 0;
    std::string name;
    uint32_t kind = kBlendInnerNode; // kBlendInnerNode: a single clip
    // Parameters of the blend: a 1D blend fills only the first, a directional blend both, a direct
    // blend or single clip neither. An empty name means not given.
    std::string first, second;
    bool normalize = false;
    std::vector<ChildText> children;
    float speed = 1.0f;
    std::string speedParameter;
    bool mirror = false;
    bool ikOnFeet = false;
    float cycle = 0.0f;
    // Stored inverted: keep gives writeDefaultValues 0, and leaving it out gives 1.
    bool keep = false;
    std::string tag;
};

struct ConditionText
{
    std::string parameter;
    // 1 is a bare parameter, 2 a negated one, 3 is >, 4 is <, 6 is == and 7 is !=. The parser sets
    // a threshold only for the four comparisons.
    uint32_t mode = 1;
    float threshold = 0.0f;
};

struct TransitionText
{
    int line = 0;
    std::string from, to;
    bool hasExit = false;
    // Meaningful only with hasExit, since 0 is also an exit time that can be written in the text.
    float exitTime = 0.0f;
    float duration = 0.0f;
    // Stored inverted as hasFixedDuration, so a duration is fixed unless the text says normalized.
    bool normalized = false;
    float offset = 0.0f;
    int32_t interruption = 0;
    bool ordered = false;
    bool self = false;
    std::vector<ConditionText> conditions;
};

struct BehaviourText
{
    int line = 0;
    std::string state;
    uint32_t index = 0;
};

struct LayerText
{
    std::string name;
    float weight = 1.0f;
    bool additive = false;
    bool ik = false;
    // Index into states, or -1 while the layer has no state.
    int32_t defaultState = -1;
    std::vector<StateText> states;
    std::vector<TransitionText> transitions;
    std::vector<BehaviourText> behaviours;
};

// The parsed text. It is not read-only after parsing: CheckNames writes the clip indices into it
// and BuildParameters the slots.
struct Description
{
    std::vector<ParameterText> parameters;
    std::vector<LayerText> layers;
};

std::string LineError(int line, const std::string& message)
{
    return "line " + std::to_string(line) + ": " + message;
}

// Accepts the word only if the number uses all of it, so "1.5x" fails, as do infinities, NaN and
// values too large for a float. The output may be overwritten even on failure.
bool ParseNumber(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(value);
}

// Reads the value after words[i]; advances i past it.
bool TakeNumber(const std::vector<std::string>& words, size_t& i, float& value)
{
    // The index moves only if a word follows, but it does move when that word is not a number.
    // After a success it rests on the number, so the caller's loop increment steps to the next
    // option.
    return i + 1 < words.size() && ParseNumber(words[++i], value);
}

// Like the other statement parsers, returns an empty string on success and otherwise a message
// without a line number, which ParseDescription adds.
std::string ParseParameter(const std::vector<std::string>& words, Description& d)
{
    if (words.size() < 3 || words.size() > 4)
        return "expected: parameter <float|int|bool|trigger> <name> [default]";
    ParameterText parameter;
    const std::string& type = words[1];
    if (type == "float")
        parameter.type = kParameterFloat;
    else if (type == "int")
        parameter.type = kParameterInt;
    else if (type == "bool")
        parameter.type = kParameterBool;
    else if (type == "trigger")
        parameter.type = kParameterTrigger;
    else
        return "unknown parameter type '" + type + "'";
    parameter.name = words[2];
    if (words.size() == 4 && !ParseNumber(words[3], parameter.value))
        return "the default of '" + parameter.name + "' is not a number";
    // An int keeps its default as an int: a whole number it can hold.
    const bool wholeInt = parameter.value == std::trunc(parameter.value) && parameter.value >= -2147483648.0f &&
                          parameter.value < 2147483648.0f;
    // Guards the cast to int32_t in BuildParameters, which is undefined for values out of range.
    // For example -3 passes and 7.5 is refused; the upper bound is exclusive because 2147483648 is
    // one more than an int32_t holds.
    if (parameter.type == kParameterInt && !wholeInt)
        return "the default of int '" + parameter.name + "' is not a whole number an int holds";
    // Names must be unique because FindParameter returns the first match and the built table
    // refers to parameters by name hash.
    for (const ParameterText& other : d.parameters)
        if (other.name == parameter.name)
            return "parameter '" + parameter.name + "' is declared twice";
    d.parameters.push_back(parameter);
    return {};
}

// clip@a[,b]: the clip and one or two values (or a parameter name for direct).
std::string ParseChild(const std::string& word, uint32_t kind, ChildText& child)
{
    // The first '@' splits the word, so a clip used in a blend cannot have one in its name.
    // "run@0,1" gives clip "run" with x 0 and y 1.
    const size_t at = word.find('@');
    if (at == std::string::npos || at == 0)
        return "expected <clip>@<value> in '" + word + "'";
    child.clip = word.substr(0, at);
    const std::string rest = word.substr(at + 1);
    if (kind == BlendKind::DirectWeights)
    {
        child.parameter = rest;
        return rest.empty() ? "a direct child needs a parameter" : std::string();
    }
    if (kind == BlendKind::Axis1D)
        return ParseNumber(rest, child.x) ? std::string() : "bad threshold in '" + word + "'";
    const size_t comma = rest.find(',');
    if (comma == std::string::npos || !ParseNumber(rest.substr(0, comma), child.x) ||
        !ParseNumber(rest.substr(comma + 1), child.y))
        return "expected <clip>@<x>,<y> in '" + word + "'";
    return {};
}

// Reads the words from i to the end, in any order. A word after tag or speed-parameter is taken as
// the name whatever it is, so "tag mirror" sets the tag "mirror" and does not mirror the state. If
// that name is absent, the option falls through to the unknown-option error.
std::string ParseStateOptions(const std::vector<std::string>& words, size_t i, StateText& state, bool& isDefault)
{
    for (; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (word == "default")
            isDefault = true;
        else if (word == "mirror")
            state.mirror = true;
        else if (word == "ik-feet")
            state.ikOnFeet = true;
        else if (word == "keep")
            state.keep = true;
        else if (word == "speed")
        {
            if (!TakeNumber(words, i, state.speed))
                return "speed needs a number";
        }
        else if (word == "cycle")
        {
            if (!TakeNumber(words, i, state.cycle))
                return "cycle needs a number";
        }
        else if (word == "speed-parameter" && i + 1 < words.size())
            state.speedParameter = words[++i];
        else if (word == "tag" && i + 1 < words.size())
            state.tag = words[++i];
        else
            return "unknown state option '" + word + "'";
    }
    return {};
}

std::string ParseState(const std::vector<std::string>& words, int line, LayerText& layer)
{
    // Four words are the least any motion needs, which also makes reading words[3] below valid for
    // every motion; directional reads one more and checks for it.
    if (words.size() < 4)
        return "expected: state <name> <clip|blend1d|directional|direct> ...";
    StateText state;
    state.line = line;
    state.name = words[1];
    for (const StateText& other : layer.states)
        if (other.name == state.name)
            return "state '" + state.name + "' is declared twice";
    const std::string& motion = words[2];
    size_t i = 3;
    if (motion == "clip")
    {
        // The word is the clip name as it stands; it is not split at '@' as blend children are.
        state.children.push_back(ChildText{words[3]});
        i = 4;
    }
    else
    {
        if (motion == "blend1d")
            state.kind = BlendKind::Axis1D, state.first = words[i++];
        else if (motion == "directional")
        {
            state.kind = BlendKind::SimpleDirectional;
            if (words.size() < 5)
                return "directional needs two parameters";
            state.first = words[i++];
            state.second = words[i++];
        }
        else if (motion == "direct")
        {
            state.kind = BlendKind::DirectWeights;
            if (words[i] == "normalize")
                state.normalize = true, ++i;
        }
        else
            return "unknown motion '" + motion + "'";
        // Children are recognised by their '@', so they must come directly after the blend's
        // parameters; the first word without one begins the state options.
        for (; i < words.size() && words[i].find('@') != std::string::npos; ++i)
        {
            ChildText child;
            const std::string error = ParseChild(words[i], state.kind, child);
            if (!error.empty())
                return error;
            state.children.push_back(child);
        }
        if (state.children.empty())
            return "a blend tree needs at least one child";
    }
    bool isDefault = false;
    const std::string error = ParseStateOptions(words, i, state, isDefault);
    if (!error.empty())
        return error;
    // The first state is the default until a state marked default replaces it, and the last marked
    // one wins. The index is the current size because the state is appended only afterwards.
    if (isDefault || layer.defaultState == -1)
        layer.defaultState = int32_t(layer.states.size());
    layer.states.push_back(state);
    return {};
}

// Leaves i on the last word of the condition so that the loop in ParseTransition steps past it. A
// bare parameter ends at "and" or when fewer than two words follow it; otherwise the next word
// must be a comparison.
std::string ParseCondition(const std::vector<std::string>& words, size_t& i, ConditionText& condition)
{
    const std::string& first = words[i];
    if (first[0] == '!')
    {
        // The '!' form takes no comparison: whatever follows is read by the caller as the next
        // option.
        condition.parameter = first.substr(1);
        condition.mode = 2;
        return condition.parameter.empty() ? "a condition needs a parameter" : std::string();
    }
    condition.parameter = first;
    if (i + 2 >= words.size() || words[i + 1] == "and")
        return {};
    static const struct
    {
        const char* op;
        uint32_t mode;
    } kOperators[] = {{">", 3}, {"<", 4}, {"==", 6}, {"!=", 7}};
    for (const auto& op : kOperators)
        if (words[i + 1] == op.op)
        {
            condition.mode = op.mode;
            i += 2;
            return ParseNumber(words[i], condition.threshold) ? std::string() : "a comparison needs a number";
        }
    return "unknown comparison '" + words[i + 1] + "'";
}

// The arrow must be a word of its own. In "transition Idle -> Run when Speed > 0.1 and Grounded",
// "when" reads Speed with mode 3 and threshold 0.1, and "and" reads Grounded with mode 1, giving
// two conditions in that order.
std::string ParseTransition(const std::vector<std::string>& words, int line, LayerText& layer)
{
    if (words.size() < 4 || words[2] != "->")
        return "expected: transition <from|any> -> <to> ...";
    TransitionText transition;
    transition.line = line;
    transition.from = words[1];
    transition.to = words[3];
    for (size_t i = 4; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        float value = 0.0f;
        // When the value is missing or out of range, the test fails and, as no later branch
        // matches the word, control reaches the error at the end, which names the option.
        if (word == "exit" && TakeNumber(words, i, value))
            transition.hasExit = true, transition.exitTime = value;
        else if (word == "duration" && TakeNumber(words, i, value) && value >= 0.0f)
            transition.duration = value;
        else if (word == "offset" && TakeNumber(words, i, value))
            transition.offset = value;
        else if (word == "interrupt" && TakeNumber(words, i, value) && value >= 0.0f && value <= 4.0f &&
                 value == std::floor(value))
            transition.interruption = int32_t(value);
        else if (word == "normalized")
            transition.normalized = true;
        else if (word == "ordered")
            transition.ordered = true;
        else if (word == "self")
            transition.self = true;
        else if (word == "when" || word == "and")
        {
            // "when" and "and" are handled alike: each adds one condition to the same list. The
            // check keeps ParseCondition from reading past the last word.
            if (++i >= words.size())
                return "'" + word + "' needs a condition";
            ConditionText condition;
            const std::string error = ParseCondition(words, i, condition);
            if (!error.empty())
                return error;
            transition.conditions.push_back(condition);
        }
        else
            return "bad transition option '" + word + "'";
    }
    layer.transitions.push_back(transition);
    return {};
}

// Starts a new layer; the state, transition and behaviour statements that follow go to it until
// the next layer statement.
std::string ParseLayer(const std::vector<std::string>& words, Description& d)
{
    if (words.size() < 2)
        return "expected: layer <name> [weight W] [additive] [ik]";
    LayerText layer;
    layer.name = words[1];
    for (size_t i = 2; i < words.size(); ++i)
    {
        if (words[i] == "additive")
            layer.additive = true;
        else if (words[i] == "ik")
            layer.ik = true;
        else if (words[i] != "weight" || !TakeNumber(words, i, layer.weight))
            return "bad layer option '" + words[i] + "'";
    }
    d.layers.push_back(layer);
    return {};
}

std::string ParseBehaviour(const std::vector<std::string>& words, int line, LayerText& layer)
{
    float index = 0.0f;
    size_t i = 1;
    // TakeNumber reads the word after i, so starting from 1 it reads words[2]. The test for
    // exactly three words comes first, which also makes words[1] valid below.
    if (words.size() != 3 || !TakeNumber(words, i, index) || index < 0.0f || index > 65535.0f ||
        index != std::floor(index))
        return "expected: behaviour <state> <index>";
    layer.behaviours.push_back(BehaviourText{line, words[1], uint32_t(index)});
    return {};
}

// Lets a text with a single layer leave out the layer statement: the first statement that needs a
// layer creates "Base" with weight 1. The reference is good only until another layer is added,
// since that may move the vector's elements.
LayerText& CurrentLayer(Description& d)
{
    if (d.layers.empty())
        d.layers.push_back(LayerText{"Base"});
    return d.layers.back();
}

// Stops at the first bad line. Names are not resolved here, so a transition may name a state and a
// state may name a parameter declared further down.
bool ParseDescription(const std::string& text, Description& d, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // A '#' begins a comment anywhere in the line, even inside a word, so no name can contain
        // one.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        std::string message;
        if (words[0] == "parameter")
            message = ParseParameter(words, d);
        else if (words[0] == "layer")
            message = ParseLayer(words, d);
        else if (words[0] == "state")
            message = ParseState(words, number, CurrentLayer(d));
        else if (words[0] == "transition")
            message = ParseTransition(words, number, CurrentLayer(d));
        else if (words[0] == "behaviour")
            message = ParseBehaviour(words, number, CurrentLayer(d));
        else
            message = "unknown statement '" + words[0] + "'";
        if (!message.empty())
        {
            error = LineError(number, message);
            return false;
        }
    }
    // Only the first layer is tested here; CheckNames refuses any other layer without states. The
    // reported line is the last one read, or 0 for an empty text.
    if (d.layers.empty() || d.layers[0].states.empty())
    {
        error = LineError(number, "the controller has no state");
        return false;
    }
    return true;
}

// ---- Names ----

const ParameterText* FindParameter(const Description& d, const std::string& name)
{
    for (const ParameterText& parameter : d.parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

// Gives the index that the built records use as state number, or -1. The order of states in the
// layer must therefore not change between checking and building.
int32_t FindState(const LayerText& layer, const std::string& name)
{
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name)
            return int32_t(i);
    return -1;
}

// Resolves every name before anything is built. BuildTree and BuildTransition cast the found
// indices to unsigned without testing them, so a -1 that slipped through would become 4294967295.
bool CheckNames(Description& d, const std::vector<std::string>& clipNames, std::string& error)
{
    // Returns true when the name is missing and the error has been set. An empty name counts as
    // not given and passes, which lets optional parameters be checked without a test at each call.
    const auto missingParameter = [&](int line, const std::string& name) {
        if (name.empty() || FindParameter(d, name) != nullptr)
            return false;
        error = LineError(line, "no parameter '" + name + "'");
        return true;
    };
    for (LayerText& layer : d.layers)
    {
        if (layer.states.empty())
        {
            error = "layer '" + layer.name + "' has no state";
            return false;
        }
        for (StateText& state : layer.states)
        {
            if (missingParameter(state.line, state.first) || missingParameter(state.line, state.second) ||
                missingParameter(state.line, state.speedParameter))
                return false;
            for (ChildText& child : state.children)
            {
                // The search ends at the first match, so if the caller's list has the same name
                // twice, the earlier index is used.
                for (size_t c = 0; c < clipNames.size() && child.clipIndex == -1; ++c)
                    if (clipNames[c] == child.clip)
                        child.clipIndex = int32_t(c);
                if (child.clipIndex == -1)
                {
                    error = LineError(state.line, "no clip '" + child.clip + "'");
                    return false;
                }
                if (missingParameter(state.line, child.parameter))
                    return false;
            }
        }
        for (const TransitionText& transition : layer.transitions)
        {
            // "any" is special only as a source. The comparison is by address, to tell which of
            // the two names is being looked at, so a destination "any" still needs a state with
            // that name.
            for (const std::string* name : {&transition.from, &transition.to})
                if ((name != &transition.from || *name != "any") && FindState(layer, *name) == -1)
                {
                    error = LineError(transition.line, "no state '" + *name + "' in layer '" + layer.name + "'");
                    return false;
                }
            for (const ConditionText& condition : transition.conditions)
                if (missingParameter(transition.line, condition.parameter))
                    return false;
        }
        for (const BehaviourText& behaviour : layer.behaviours)
            if (FindState(layer, behaviour.state) == -1)
            {
                error = LineError(behaviour.line, "no state '" + behaviour.state + "' in layer '" + layer.name + "'");
                return false;
            }
    }
    return true;
}

// ---- Building ----

template <class T> void AllocateArray(BlobArray<T>& array, uint32_t count, memory::Allocator& allocator)
{
    // The element count is stored beside the data; the alignment is raised to at least 8 bytes
    // even for smaller types.
    array.count = count;
    array.data = memory::NewArray<T>(allocator, count, alignof(T) > 8 ? alignof(T) : 8);
}

// Returns the table of parameters and hands back their default values through the reference, both
// allocated in the arena.
ParameterTable* BuildParameters(Description& d, memory::Allocator& arena, ParameterValueArray*& defaults)
{
    const uint32_t count = uint32_t(d.parameters.size());
    ParameterTable* table = CreateParameterTable(kParameterFloat, count, arena);
    uint32_t slots[10] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        ParameterText& parameter = d.parameters[i];
        // Triggers share the bool value array, so they must count in the same run. A bool, a float
        // and a trigger declared in that order get slots 0, 0 and 1; separate counts would put the
        // bool and the trigger both in slot 0.
        const uint32_t run = parameter.type == kParameterTrigger ? uint32_t(kParameterBool) : parameter.type;
        parameter.slot = slots[run]++;
        table->entries[i] = ParameterEntry{HashControllerName(parameter.name), 0, parameter.type, parameter.slot};
    }
    // The value array is made from the table, so the entries are filled in before this call.
    defaults = CreateParameterValueArray(table, arena);
    for (const ParameterText& parameter : d.parameters)
    {
        if (parameter.type == kParameterFloat)
            defaults->m_FloatValues[parameter.slot] = parameter.value;
        else if (parameter.type == kParameterInt)
            defaults->m_IntValues[parameter.slot] = int32_t(parameter.value);
        else
            defaults->m_BoolValues[parameter.slot] = parameter.value != 0.0f ? 1 : 0;
    }
    return table;
}

// Builds a flat tree: node 0 is the root and child j is node j + 1, so three clips make four
// nodes. A single clip needs no root, and its leaf is node 0 itself.
BlendTreeData* BuildTree(const Description& d, const StateText& state, memory::Allocator& arena)
{
    const uint32_t children = uint32_t(state.children.size());
    if (state.kind == kBlendInnerNode)
    {
        BlendTreeData* tree = CreateBlendTreeData(1, arena);
        BlendNodeData* leaf = CreateBlendNodeData(BlendKind::Axis1D, 0, arena);
        leaf->clipIndex = uint32_t(state.children[0].clipIndex);
        tree->nodes[0] = leaf;
        return tree;
    }
    BlendTreeData* tree = CreateBlendTreeData(children + 1, arena);
    BlendNodeData* root = CreateBlendNodeData(state.kind, children, arena);
    // A parameter that the blend does not have is stored as id 0 instead of a hash.
    root->firstParameterId = state.first.empty() ? 0 : HashControllerName(state.first);
    root->secondParameterId = state.second.empty() ? 0 : HashControllerName(state.second);
    tree->nodes[0] = root;
    for (uint32_t j = 0; j < children; ++j)
    {
        const ChildText& child = state.children[j];
        // Children are linked by index into the tree's nodes, not by pointer; the leaf stored
        // below at j + 1 must stay in step with this.
        root->children[j] = j + 1;
        if (state.kind == BlendKind::Axis1D)
            root->linear->thresholds[j] = child.x;
        else if (state.kind == BlendKind::DirectWeights)
            root->direct->parameterIds[j] = HashControllerName(child.parameter);
        else
            root->twoAxis->positions[j] = float2{child.x, child.y};
        // A leaf is a node with no children that carries a clip index.
        BlendNodeData* leaf = CreateBlendNodeData(state.kind, 0, arena);
        leaf->clipIndex = uint32_t(child.clipIndex);
        tree->nodes[j + 1] = leaf;
    }
    if (state.kind == BlendKind::DirectWeights)
        root->direct->normalize = state.normalize ? 1 : 0;
    (void)d;
    return tree;
}

// The layer is needed to turn the destination name into a state index, which is valid only within
// that layer's own state machine.
TransitionConstant* BuildTransition(const LayerText& layer, const TransitionText& text, memory::Allocator& arena)
{
    TransitionConstant* transition = memory::NewRecord<TransitionConstant>(arena);
    AllocateArray(transition->conditions, uint32_t(text.conditions.size()), arena);
    for (size_t c = 0; c < text.conditions.size(); ++c)
    {
        ConditionConstant* condition = memory::NewRecord<ConditionConstant>(arena);
        condition->mode = text.conditions[c].mode;
        condition->parameterId = HashControllerName(text.conditions[c].parameter);
        condition->threshold = text.conditions[c].threshold;
        transition->conditions[c] = condition;
    }
    transition->destinationState = uint32_t(FindState(layer, text.to));
    transition->duration = text.duration;
    transition->offset = text.offset;
    transition->exitTime = text.exitTime;
    transition->hasExitTime = text.hasExit ? 1 : 0;
    transition->hasFixedDuration = text.normalized ? 0 : 1;
    transition->interruptionSource = text.interruption;
    transition->orderedInterruption = text.ordered ? 1 : 0;
    transition->canTransitionToSelf = text.self ? 1 : 0;
    return transition;
}

StateMachineConstant* BuildStateMachine(const Description& d, const LayerText& layer, memory::Allocator& arena)
{
    const uint32_t stateCount = uint32_t(layer.states.size());
    // The record is created with a fixed number of transitions, so they are counted first. The
    // filling loop must use the same test as the counting loop, or it would leave entries empty or
    // write past the end.
    uint32_t anyCount = 0;
    for (const TransitionText& transition : layer.transitions)
        anyCount += transition.from == "any" ? 1u : 0u;
    StateMachineConstant* stateMachine = CreateStateMachineConstantRecord(stateCount, anyCount, 0, 1, arena);
    stateMachine->defaultState = uint32_t(layer.defaultState);
    uint32_t anyIndex = 0;
    for (const TransitionText& transition : layer.transitions)
        if (transition.from == "any")
            stateMachine->anyStateTransitions[anyIndex++] = BuildTransition(layer, transition, arena);
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        const StateText& text = layer.states[s];
        // Counted and then filled, as for the any-state transitions. Within a state, transitions
        // keep the order of the text.
        uint32_t outgoing = 0;
        for (const TransitionText& transition : layer.transitions)
            outgoing += transition.from == text.name ? 1u : 0u;
        StateConstant* state = CreateStateConstantRecord(outgoing, 1, arena);
        uint32_t t = 0;
        for (const TransitionText& transition : layer.transitions)
            if (transition.from == text.name)
                state->transitions[t++] = BuildTransition(layer, transition, arena);
        AllocateArray(state->blendTrees, 1, arena);
        state->blendTrees[0] = BuildTree(d, text, arena);
        state->blendTreeIndices[0] = 0;
        state->nameHash = HashControllerName(text.name);
        // Layer and state name joined by a dot, such as "Base.Idle". The description has no nested
        // state machines, so the full path is the same.
        state->pathHash = HashControllerName(layer.name + "." + text.name);
        state->fullPathHash = state->pathHash;
        state->tagHash = text.tag.empty() ? 0 : HashControllerName(text.tag);
        state->speedParameterId = text.speedParameter.empty() ? 0 : HashControllerName(text.speedParameter);
        state->speed = text.speed;
        state->cycleOffset = text.cycle;
        state->mirror = text.mirror ? 1 : 0;
        state->ikOnFeet = text.ikOnFeet ? 1 : 0;
        state->writeDefaultValues = text.keep ? 0 : 1;
        // The description has no option for this, so every state it builds loops.
        state->loop = 1;
        stateMachine->states[s] = state;
    }
    return stateMachine;
}
} // namespace

// On failure the output stays empty and error holds the reason. The previous contents are dropped
// at the start either way, so a caller must not keep using an earlier constant from the same
// object.
bool BuildControllerFromDescription(const std::string& text, const std::vector<std::string>& clipNames,
                                    DescribedController& out, std::string& error)
{
    out.arena.Clear();
    // The old constant pointed into the arena just cleared.
    out.constant = nullptr;
    out.layerNames.clear();
    out.stateNames.clear();
    out.behaviours.clear();
    Description d;
    // The order matters: CheckNames runs only on a text that parsed, and nothing is allocated in
    // the arena until both have passed.
    if (!ParseDescription(text, d, error) || !CheckNames(d, clipNames, error))
        return false;
    memory::Allocator& arena = out.arena;
    const uint32_t layerCount = uint32_t(d.layers.size());
    ControllerConstant* constant = CreateControllerConstantRecord(layerCount, layerCount, arena);
    ParameterValueArray* defaults = nullptr;
    constant->parameters = BuildParameters(d, arena, defaults);
    constant->defaultValues = defaults;
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        const LayerText& layerText = d.layers[l];
        constant->stateMachines[l] = BuildStateMachine(d, layerText, arena);
        LayerConstant* layer = memory::NewRecord<LayerConstant>(arena);
        // Each layer has a state machine of its own at the same index, so layers and state
        // machines are created in equal number.
        layer->stateMachineIndex = l;
        layer->motionSetIndex = 0;
        layer->bodyMask = HumanPoseMaskFull();
        layer->blendingMode = layerText.additive ? 1 : 0;
        layer->animatorFlag = layerText.ik ? 1 : 0;
        layer->defaultWeight = layerText.weight;
        constant->m_LayerArray[l] = layer;
        out.layerNames.push_back(layerText.name);
        std::vector<std::string> names;
        for (const StateText& state : layerText.states)
            names.push_back(state.name);
        out.stateNames.push_back(names);
        for (const BehaviourText& behaviour : layerText.behaviours)
            out.behaviours.push_back(DescribedController::BehaviourAttachment{
                HashControllerName(layerText.name + "." + behaviour.state), int32_t(l), behaviour.index,
                behaviour.line});
    }
    // Set last, so a non-null constant means that the whole controller was built.
    out.constant = constant;
    return true;
}
