#pragma once

// Stand-ins for the parts of the engine that saves gather from: the running
// scenario, an application component's save part, and the records embedded in
// the system save.

#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Save/AdvSaveData.h"

namespace AdvTests
{
using Zurad::ByteArray;
using Zurad::String;

// A thumbnail as a slot holds one: a 1 x 1 PNG, grown to at least minimumBytes
// by a private chunk (every chunk with its checksum).
ByteArray* ThumbnailPng(size_t minimumBytes = 0);

// A scenario at a label and page; each buffer holds one byte naming it, and the
// buffers handed back are kept.
struct FakeSaveEngine : Zurad::IAdvSaveEngine
{
    String* _label;
    int32_t _pageNo;
    bool _isSavePoint;
    ri2var::Array<ByteArray*>* _restored;

    void Ctor(String* label, int32_t pageNo);
    String* get_ScenarioLabel() { return _label; }
    int32_t get_PageNo() { return _pageNo; }
    String* get_SceneGalleryLabel();
    String* get_PageText();
    bool get_IsSavePoint() { return _isSavePoint; }
    ByteArray* ToSaveBuffer(Zurad::AdvSaveBuffer buffer);
    void ReadSaveBuffer(Zurad::AdvSaveBuffer buffer, ByteArray* bytes) { (*_restored)[int32_t(buffer)] = bytes; }
    static void Describe(ri2var::ClassBuilder<FakeSaveEngine>& c);
};

// Saves one int under its key.
struct FakeSaveComponent : Zurad::IAdvSaveData
{
    String* _key;
    int32_t _value;

    void Ctor(String* key, int32_t value)
    {
        _key = key;
        _value = value;
    }
    String* get_SaveKey() { return _key; }
    void OnClear() { _value = 0; }
    void OnWrite(Zurad::BinaryWriter* writer) { writer->Write(_value); }
    void OnRead(Zurad::BinaryReader* reader) { _value = reader->ReadInt32(); }
    static void Describe(ri2var::ClassBuilder<FakeSaveComponent>& c);
};

} // namespace AdvTests
