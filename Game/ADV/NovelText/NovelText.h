#pragma once

// The UI text that shows a novel text: its mesh comes from the NovelTextGenerator
// beside it instead of the engine's text generator. The length of view is the
// typewriter control of the message windows; the end position of the last shown
// character lets a wait icon (NovelTextBrPageIcon) follow the text.

#include "Game/ADV/NovelText/NovelTextGenerator.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct NovelText : RovedEngine::UI::Text
{
    NovelTextGenerator* generatorCache;
    ri2var::Array<RovedEngine::UIVertex>* quad;
    bool verticesDirtied;
    RovedEngine::EventCallback* dirtyVerticesHandler;

    void Ctor();

    int32_t get_LengthOfView() { return get_TextGenerator()->get_LengthOfView(); }
    void set_LengthOfView(int32_t value);
    NovelTextGenerator* get_TextGenerator();
    RovedEngine::Vector3 get_EndPosition() { return get_TextGenerator()->get_EndPosition(); }
    RovedEngine::Vector3 get_CurrentEndPosition();
    int32_t GetLineHeight(int32_t fontSize);
    float get_preferredHeight();
    void OnPopulateMesh(RovedEngine::UI::VertexHelper* vh);
    void PadToPageSize(RovedEngine::UI::VertexHelper* vh, NovelTextGenerator* generator);
    void SetAllDirty();
    void Awake();
    void OnDirtyVertices();

    static void Describe(ri2var::ClassBuilder<NovelText>& c);
};

// A glyph icon that stands at the end of a NovelText's last shown character.
struct NovelTextBrPageIcon : RovedEngine::UI::Text
{
    NovelText* novelText;
    bool missingReported;

    NovelText* get_NovelText() { return novelText; }
    void set_NovelText(NovelText* value) { novelText = value; }
    // After the texts of the frame moved their end positions.
    void LateUpdate();

    static void Describe(ri2var::ClassBuilder<NovelTextBrPageIcon>& c);
};
} // namespace Zurad
