/*
 * Fills, searches and stores two lists of labels. The add methods go through the same search as
 * the check methods, so adding a known label changes nothing. Write and Read must keep the same
 * order, since the record names none of its parts.
 */
#include "Game/ADV/Save/AdvGallerySaveData.h"

#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
void AdvGallerySaveData::Ctor()
{
    _sceneLabels = New<StringList>();
    _cgLabels = New<StringList>();
}

void AdvGallerySaveData::AddCgLabel(String* label)
{
    if (!CheckCgLabel(label))
        _cgLabels->Add(label);
}

void AdvGallerySaveData::AddSceneLabel(String* label)
{
    if (!CheckSceneLabel(label))
        _sceneLabels->Add(label);
}

bool AdvGallerySaveData::Contains(StringList* labels, String* label)
{
    // A linear scan that stops at the first match; an empty list gives false.
    for (String* known : *labels)
        if (TextEquals(known, label))
            return true;
    return false;
}

void AdvGallerySaveData::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    WriteLabels(writer, _sceneLabels);
    WriteLabels(writer, _cgLabels);
}

void AdvGallerySaveData::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    // On a mismatch the reader stays just behind the version number, with the labels unread.
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    ReadLabels(reader, _sceneLabels);
    ReadLabels(reader, _cgLabels);
}

void AdvGallerySaveData::WriteLabels(BinaryWriter* writer, StringList* labels)
{
    writer->Write(labels->get_Count());
    for (String* label : *labels)
        writer->Write(label);
}

void AdvGallerySaveData::ReadLabels(BinaryReader* reader, StringList* labels)
{
    // Clearing first makes a read replace the list, not extend it. A count of zero or less leaves
    // it empty, and labels enter without a duplicate search.
    labels->Clear();
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
        labels->Add(reader->ReadString());
}

void AdvGallerySaveData::Describe(ClassBuilder<AdvGallerySaveData>& c)
{
    using Self = AdvGallerySaveData;
    c.Name("Zurad", "AdvGallerySaveData")
        .RI2VAR_FIELD(_sceneLabels, kFieldPrivate)
        .RI2VAR_FIELD(_cgLabels, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddCgLabel)
        .RI2VAR_METHOD(CheckCgLabel)
        .RI2VAR_METHOD(AddSceneLabel)
        .RI2VAR_METHOD(CheckSceneLabel)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}
} // namespace Zurad
