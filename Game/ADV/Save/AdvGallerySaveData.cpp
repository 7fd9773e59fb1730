#include "Game/ADV/Save/AdvGallerySaveData.h"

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
    for (String* known : *labels)
        if (TextEquals(known, label))
            return true;
    return false;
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
        .RI2VAR_METHOD(CheckSceneLabel);
}
} // namespace Zurad
