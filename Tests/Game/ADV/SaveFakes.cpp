/*
 * Answers save-gathering code with canned values: texts built from the label given at creation,
 * one tagged byte per buffer, and an array that keeps the buffers handed back for a test to look
 * at. The Describe functions register both types, with their interfaces, fields and methods, with
 * the runtime.
 */
#include "Tests/Game/ADV/SaveFakes.h"

#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;

namespace AdvTests
{
void FakeSaveEngine::Ctor(String* label, int32_t pageNo)
{
    _label = label;
    _pageNo = pageNo;
    // ReadSaveBuffer indexes this array by the buffer's number, so a buffer numbered 5 or higher
    // needs a longer array here.
    _restored = ri2var::NewArray<ByteArray*>(5);
}

String* FakeSaveEngine::get_SceneGalleryLabel()
{
    return Str("gallery");
}

String* FakeSaveEngine::get_PageText()
{
    return Concat({Str("text of "), _label});
}

ByteArray* FakeSaveEngine::ToSaveBuffer(AdvSaveBuffer buffer)
{
    // Buffer 2 gives the byte 0xB2, so swapped buffers show.
    return Bytes(std::vector<uint8_t>{uint8_t(0xB0 + int32_t(buffer))});
}

void FakeSaveEngine::Describe(ri2var::ClassBuilder<FakeSaveEngine>& c)
{
    using Self = FakeSaveEngine;
    c.Name("AdvTests", "FakeSaveEngine")
        .Implements<IAdvSaveEngine>()
        .RI2VAR_FIELD(_label)
        .RI2VAR_FIELD(_pageNo)
        .RI2VAR_FIELD(_isSavePoint)
        .RI2VAR_FIELD(_restored)
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_PageNo)
        .RI2VAR_METHOD(get_SceneGalleryLabel)
        .RI2VAR_METHOD(get_PageText)
        .RI2VAR_METHOD(get_IsSavePoint)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}

void FakeSaveComponent::Describe(ri2var::ClassBuilder<FakeSaveComponent>& c)
{
    using Self = FakeSaveComponent;
    c.Name("AdvTests", "FakeSaveComponent")
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(_key)
        .RI2VAR_FIELD(_value)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead);
}
} // namespace AdvTests
