#pragma once

#include <cstddef>
#include <cstdint>

// A small procedural-texture kit: a linker that combines packages of node graphs
// into one linked blob, and an engine that evaluates the outputs of a blob. The
// runtime reaches it only through the calls below; every call answers 0 on
// success and a non-zero error code otherwise.
//
// Packages are text (see docs/graphics.md, "Procedural materials"): named graphs with typed
// inputs, nodes and outputs numbered by package UIDs. Evaluation is plain
// single-threaded float arithmetic, so the same inputs give the same bytes.
namespace ProceduralKit
{
enum ErrorCode : int32_t
{
    kOk = 0,
    kErrorInvalidArgument = 1,
    kErrorBadPackage = 2,
    kErrorUnknownOutput = 3,
    kErrorUnknownInput = 4,
    kErrorNothingSelected = 5,
    kErrorOutOfMemory = 6,
    kErrorBadSize = 7,
    kErrorNoImage = 8,
};

// Input types, as the engine's input descriptors give them (the component count
// of each follows from it).
enum InputType : int32_t
{
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInt1 = 4,
    kInputImage = 5,
    kInputInt2 = 8,
    kInputInt3 = 9,
    kInputInt4 = 10,
};
// 0 for image inputs and unknown types.
int32_t GetInputComponentCount(int32_t type);
bool IsIntegerInput(int32_t type);

// ---- Linker ----
struct LinkerContext;
struct LinkerHandle;

constexpr uint32_t kLinkerVersion = 0x10001;
constexpr uint32_t kLinkerMode = 27;
constexpr int32_t kCallbackUIDChanged = 4;
// Kinds given to the UID callback.
constexpr uint32_t kUIDKindOutput = 0;
constexpr uint32_t kUIDKindInput = 1;
using UIDChangedCallback = void (*)(uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier);

// Selection modes.
constexpr int32_t kSelectAdd = 1;
constexpr int32_t kSelectClear = 2;

// How one channel of a created output is made from a component of an output.
struct ChannelSource
{
    uint32_t outputUID;
    uint32_t component; // 0..3
    float levelAtZero;
    float levelAtOne;
};
struct ChannelShuffle
{
    ChannelSource channels[4]; // R, G, B, A
    uint32_t levelsPresent;    // the levels apply only when not 0
};

int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t mode);
int LinkerContextRelease(LinkerContext* context);
int LinkerContextSetCallback(LinkerContext* context, int32_t kind, UIDChangedCallback callback);
int LinkerHandleCreate(LinkerHandle** handle, LinkerContext* context);
int LinkerHandleRelease(LinkerHandle* handle);
// Adds every graph of the package; output UIDs and input identifiers that are
// already taken in this handle are renumbered and reported through the callback.
int LinkerHandlePushPackage(LinkerHandle* handle, const void* bytes, uint32_t size);
int LinkerHandleSelectOutputs(LinkerHandle* handle, int32_t mode, uint32_t uid);
// A new output whose channels come from pushed outputs; mipCount 0 is the full
// chain; the constant is 2.
int LinkerHandleCreateOutput(LinkerHandle* handle, uint32_t* newUID, int32_t pixelFormat, int32_t mipCount,
                             int32_t constant, const ChannelShuffle* shuffle);
int LinkerHandleFixInput(LinkerHandle* handle, uint32_t identifier, const int32_t value[4]);
// The blob stays valid until the handle is released.
int LinkerHandleLink(LinkerHandle* handle, const void** blob, uint32_t* size);

// ---- Engine ----
struct EngineContext;
struct EngineHandle;

// One delivered output: the whole mip chain, level 0 first, RGBA8 rows.
struct OutputImage
{
    void* data;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat; // always 0 (RGBA8): no other format is produced
    uint8_t auxiliary;
    uint8_t mipCount; // 0: the full chain
};

// The image description pushed for an image input (32 bytes). Without pixels
// the engine asks the context's image callback to fill it when it needs them.
struct ImageDescription
{
    uint32_t width;
    uint32_t height;
    const uint8_t* pixels; // RGBA8, row 0 first
    int32_t textureID;     // what the image callback is asked for
    uint32_t reserved[3];
};
static_assert(sizeof(ImageDescription) == 32, "the image description is 32 bytes");

struct EngineCallbacks
{
    void* user = nullptr;
    // Storage of delivered images; null fails the computation.
    void* (*allocate)(void* user, size_t size, size_t alignment) = nullptr;
    // Hands one finished output over (its data now belongs to the receiver).
    void (*deliver)(void* user, EngineHandle* handle, uint32_t uid, const OutputImage& image) = nullptr;
    // Fills the description's pixels (and size); false leaves the input black.
    bool (*requestImage)(void* user, EngineHandle* handle, ImageDescription& description) = nullptr;
};

struct InputDescriptor
{
    uint32_t identifier;
    int32_t type;
    const char* name;
    float defaults[4];
};

// The resource record of the budget call (120 bytes): bytes 12-43 processor use
// (9 use, 1 do not), bytes 80-87 the memory budget in bytes.
constexpr size_t kResourceRecordSize = 120;

// Push-input flag that pushes a hint only.
constexpr uint32_t kPushHint = 2048;

int EngineContextCreate(EngineContext** context, const EngineCallbacks& callbacks);
int EngineContextRelease(EngineContext* context);
int EngineHandleCreate(EngineHandle** handle, EngineContext* context, const void* blob, uint32_t size,
                       void* reserved);
int EngineHandleRelease(EngineHandle* handle);
int EngineGetInputDescriptor(EngineHandle* handle, uint32_t index, InputDescriptor* descriptor);
// value: four floats for float inputs, four int32 for integer inputs, an
// ImageDescription for images; null with kPushHint.
int EnginePushInput(EngineHandle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value,
                    void* reserved);
// flags without kPushHint set the outputs of the next computation.
int EnginePushOutputs(EngineHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t reserved);
int EngineCompute(EngineHandle* handle, int32_t reserved);
int EngineEndPass(EngineHandle* handle);
// Intermediate results are kept between computations only within the budget.
int EngineSetMemoryBudget(EngineHandle* handle, int32_t reserved, const uint8_t* record, void* reserved2,
                          int32_t reserved3);
// Bytes of intermediate results kept by the handle (for tools and tests).
size_t EngineGetRetainedBytes(const EngineHandle* handle);

// ---- Packages ----
// Checks a package text; on failure the message names the line and the fault.
bool ValidatePackage(const void* bytes, size_t size, char* message, size_t messageSize);
// Names of the package's graphs and of their outputs, for tools: calls back once
// per output with (graph, output, uid). False when the package does not parse.
bool ListPackageOutputs(const void* bytes, size_t size,
                        void (*visit)(void* user, const char* graph, const char* output, uint32_t uid), void* user);
// The same for inputs: (graph, input, identifier, type, the four default values).
bool ListPackageInputs(const void* bytes, size_t size,
                       void (*visit)(void* user, const char* graph, const char* input, uint32_t identifier, int32_t type,
                                     const float defaults[4]),
                       void* user);
} // namespace ProceduralKit
