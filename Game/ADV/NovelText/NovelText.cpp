#include "Game/ADV/NovelText/NovelText.h"

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Game/ADV/Data/ObjectPool.h"

namespace Zurad
{
using namespace ri2var;
using RovedEngine::UIVertex;
using RovedEngine::Vector3;
using RovedEngine::UI::VertexHelper;

// ---- NovelText ----

void NovelText::Ctor()
{
    this->quad = NewArray<UIVertex>(4);
    RovedEngine::UI::Text::Ctor();
}

void NovelText::set_LengthOfView(int32_t value)
{
    NovelTextGenerator* generator = get_TextGenerator();
    if (generator->get_LengthOfView() == value)
        return;
    generator->set_LengthOfViewField(value);
    generator->SetVerticesDirty();
}

// The generator is required beside the text: it is added when missing.
NovelTextGenerator* NovelText::get_TextGenerator()
{
    if (generatorCache == nullptr)
    {
        generatorCache = GetComponent<NovelTextGenerator>();
        if (generatorCache == nullptr)
            generatorCache = get_gameObject()->AddComponent<NovelTextGenerator>();
    }
    return generatorCache;
}

Vector3 NovelText::get_CurrentEndPosition()
{
    NovelTextGenerator* generator = get_TextGenerator();
    generator->UpdateVisibility();
    return generator->get_EndPosition();
}

// Single precision, rounded up: 25 x 1.2 is 30.0000019 and gives 31.
int32_t NovelText::GetLineHeight(int32_t fontSize)
{
    const float height = float(fontSize) * (get_lineSpacing() + 0.2f);
    return RovedEngine::Mathf::CeilToInt(height);
}

float NovelText::get_preferredHeight()
{
    return get_TextGenerator()->get_PreferredHeight();
}

void NovelText::OnPopulateMesh(VertexHelper* vh)
{
    if (!RovedEngine::Object::op_Implicit(get_font()))
        return;
    NovelTextGenerator* generator = get_TextGenerator();
    // A font request can rebuild the font texture, whose handler fills the mesh
    // again while the first fill still runs: that inner fill is ignored.
    if (generator->get_IsRequestingCharacters())
        return;
    if (!verticesDirtied)
        generator->set_ForceRebuild(true);
    UIVertexList* list = generator->CreateVertexList();
    vh->Clear();
    UIVertex* quad = this->quad->Data();
    const UIVertex* vertices = list->begin();
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        quad[i & 3] = vertices[i];
        if ((i & 3) == 3)
            vh->AddUIVertexQuad(this->quad);
    }
    ListPool<UIVertex>::Release(list);
    PadToPageSize(vh, generator);
    verticesDirtied = false;
}

// The glyphs, ruby and strokes not shown yet as quads of no area on the last
// vertex shown (on the page's first when none is): nothing more is drawn, and
// the mesh keeps the page's whole size while the page is revealed, so that the
// buffers under it (the UI's mesh, the canvas's vertices and its GPU buffers) are
// sized once when the page starts instead of growing a glyph at a time.
void NovelText::PadToPageSize(VertexHelper* vh, NovelTextGenerator* generator)
{
    UIVertex first{};
    const int32_t pageVertices = generator->GetPageVertices(first);
    int32_t shown = vh->get_currentVertCount();
    if (shown >= pageVertices)
        return;
    UIVertex* corner = this->quad->Data();
    if (shown > 0)
        vh->PopulateUIVertex(corner[0], shown - 1);
    else
        corner[0] = first;
    corner[1] = corner[2] = corner[3] = corner[0];
    for (; shown + 4 <= pageVertices; shown += 4)
        vh->AddUIVertexQuad(this->quad);
}

void NovelText::SetAllDirty()
{
    get_TextGenerator()->SetAllDirty();
    RovedEngine::UI::Graphic::SetAllDirty();
}

void NovelText::Awake()
{
    RovedEngine::UI::Text::Awake();
    if (dirtyVerticesHandler == nullptr)
        dirtyVerticesHandler = MakeDelegate<RovedEngine::EventCallback, &NovelText::OnDirtyVertices>(this);
    AddDirtyVerticesListener(dirtyVerticesHandler);
}

void NovelText::OnDirtyVertices()
{
    get_TextGenerator()->SetAllDirty();
    verticesDirtied = true;
}

void NovelText::Describe(ClassBuilder<NovelText>& c)
{
    using Self = NovelText;
    c.Name("Zurad", "NovelText")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/NovelText")
        .ClassAttribute<RovedEngine::RequiresComponentsAttribute>(ri2var::TypeArgument<NovelTextGenerator>(), nullptr,
                                                                  nullptr)
        .Parent<RovedEngine::UI::Text>()
        .RI2VAR_FIELD(generatorCache, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(quad, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(verticesDirtied, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(dirtyVerticesHandler, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_LengthOfView)
        .RI2VAR_METHOD(set_LengthOfView)
        .RI2VAR_METHOD(get_TextGenerator)
        .RI2VAR_METHOD(get_EndPosition)
        .RI2VAR_METHOD(get_CurrentEndPosition)
        .RI2VAR_METHOD(GetLineHeight)
        .RI2VAR_OVERRIDE(get_preferredHeight)
        .Override<Overload<Self, void(VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily)
        .RI2VAR_METHOD(PadToPageSize, kMethodPrivate)
        .RI2VAR_OVERRIDE(SetAllDirty)
        .RI2VAR_OVERRIDE(Awake, kMethodFamily)
        .RI2VAR_METHOD(OnDirtyVertices, kMethodPrivate);
}

// ---- NovelTextBrPageIcon ----

void NovelTextBrPageIcon::LateUpdate()
{
    if (!RovedEngine::Object::op_Implicit(novelText))
    {
        // A set-up fault: reported once, then the icon stays where it is.
        if (!missingReported)
            RovedEngine::Debug::LogErrorWithContext(Str("NovelTextBrPageIcon: no NovelText to follow is set"), this);
        missingReported = true;
        return;
    }
    const Vector3 end = novelText->get_EndPosition();
    get_transform()->set_localPosition(Vector3{end.x, end.y, 0});
}

void NovelTextBrPageIcon::Describe(ClassBuilder<NovelTextBrPageIcon>& c)
{
    using Self = NovelTextBrPageIcon;
    c.Name("Zurad", "NovelTextBrPageIcon")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/NovelTextBrPageIcon")
        .Parent<RovedEngine::UI::Text>()
        .RI2VAR_FIELD(novelText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_novelText")
        .RI2VAR_FIELD(missingReported, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_NovelText)
        .RI2VAR_METHOD(set_NovelText)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate);
}
} // namespace Zurad
