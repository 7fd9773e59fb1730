#pragma once

#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/parser/ShaderParserTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Parsing shader text and building the runtime shader from the result.

class StackAllocator;

namespace Shading
{
struct ShaderParseContext;

// Turns shader text into tokens. Its state lives in the object: several parses may
// run on different threads, each with its own scanner.
class ShaderTextScanner
{
public:
    explicit ShaderTextScanner(ShaderParseContext& context) : m_Context(context) {}
    ~ShaderTextScanner() { EndInput(); }
    ShaderTextScanner(const ShaderTextScanner&) = delete;
    ShaderTextScanner& operator=(const ShaderTextScanner&) = delete;
    // Copies the text (a NUL inside it ends the input there). No memory for the
    // copy ends the process: the scanner has no way to go on without its input.
    void BeginInput(const char* text, size_t length);
    // The next token kind (0 at the end of input); its value goes to `value`.
    int NextToken(ShaderTokenValue* value);
    void EndInput();
    int32_t GetLine() const { return m_Line; }

private:
    int SkipBlockComment();
    int ReadLineDirective();
    int ReadMessageDirective(bool warning);
    unsigned char Consume(bool countLines);
    int KeywordOrIdentifier(ShaderTokenValue* value);

    // A copy of the text followed by two NUL bytes.
    struct InputBuffer
    {
        unsigned char* bytes;
        size_t size;
    };
    void EnsureBufferStack();
    void PushInputBuffer(InputBuffer* buffer);

    ShaderParseContext& m_Context;
    InputBuffer** m_BufferStack = nullptr;
    size_t m_BufferStackDepth = 0;
    size_t m_BufferStackCapacity = 0;
    const unsigned char* m_Cursor = nullptr;
    const unsigned char* m_Marker = nullptr;
    const unsigned char* m_Token = nullptr;
    int m_Condition = 0;
    int32_t m_Line = 1;
    bool m_PreviousWasCR = false;
    bool m_Ended = false;
};

// One parse: the shader under construction, the error list, the state stack and
// the scratch the grammar's actions fill.
struct ShaderParseContext
{
    ShaderParseContext(ShaderErrors& errorList, int32_t rendererType);
    ~ShaderParseContext();
    ShaderParseContext(const ShaderParseContext&) = delete;
    ShaderParseContext& operator=(const ShaderParseContext&) = delete;

    // "Parse error: <message>" as an error at the current line.
    void ReportParseError(const char* message);
    void AddError(const std::string& message, bool warning, int32_t line);
    void AddErrorHere(const std::string& message, bool warning) { AddError(message, warning, scanner.GetLine()); }
    // Token texts live in the parse's string arena until an action has used them.
    const char* StoreText(const char* begin, size_t length);
    void ReleaseText(const char* text);
    ParserState& Top() { return stateStack.Top(); }
    void PushState() { stateStack.Push(); }
    void PopState() { stateStack.Pop(); }
    bool SkipsSubProgramPlatform(const char* platform) const;

    ShaderTextScanner scanner;
    std::unique_ptr<ParserShader> shader;
    ShaderErrors& errors;
    int32_t renderer;
    int32_t graphicsTier = 2;
    ParserStateStack stateStack;
    std::unique_ptr<StackAllocator> stringArena;
    // Texts too long for the arena's block, freed with the parse when no action gave them back.
    std::unordered_set<const char*> overflowTexts;

    // Scratch of the grammar's actions.
    std::vector<std::string> attributes;
    ParserProperty property;
    ShaderTagMap tags;
    ChannelBindings bindings;
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ParserProgramList programSlots[kProgramKindCount];
    bool slotFilled[kProgramKindCount] = {};
    ParserProgramList programList;
    std::unique_ptr<ParserSubProgram> subProgram;
    std::string subProgramSource;
    bool skipSubProgram = false;
    std::unique_ptr<ParserGrabPass> grabPass;
    std::vector<ParserTextureStage> stages;
    ParserTextureStage stage;
};

// Runs the grammar: 0 on success, 1 after a syntax error, 2 when its stack is full.
namespace ShaderParser
{
int Parse(ShaderParseContext& context);
}

// Null when the grammar failed; the errors are in the list either way.
std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int32_t rendererType, ShaderErrors& errors);

// Where shader names are found and the compiled program data of the shader being
// built; both may be empty.
struct ShaderBuildEnvironment
{
    ShaderFinder lookup;
    // The blob at an index of the shader asset's program data; false when absent.
    std::function<bool(int32_t index, std::vector<uint8_t>& blob)> programData;
    bool persistent = true;
    bool hasShaderObject = false;
    // Names the shader in messages when its text names none.
    std::string objectName;
    int32_t instanceID = 0;
};

std::unique_ptr<Shader> ParseAndCreateShader(const char* text, size_t length, std::unique_ptr<ParserShader>* parsed,
                                             ShaderErrors& errors, int32_t rendererType,
                                             const ShaderBuildEnvironment& environment);
std::unique_ptr<Shader> CreateShaderFromParsed(const ParserShader& parsed, ShaderErrors& errors,
                                               const ShaderBuildEnvironment& environment);
} // namespace Shading
