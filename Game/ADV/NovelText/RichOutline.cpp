/*
 * Draws an outline by appending shifted, tinted copies of a graphic's triangles to its mesh.
 * ModifyMesh takes the vertex stream out of the helper, grows it with one ApplyShadow call per
 * copy and writes it back. The copy count it uses is set in Ctor and registered by Describe as a
 * serialized field.
 */
#include "Game/ADV/NovelText/RichOutline.h"

#include "Game/ADV/Data/ObjectPool.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Attributes.h"

#include <cmath>

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Color32;
using RovedEngine::UIVertex;
using RovedEngine::UI::VertexHelper;

void RichOutline::Ctor()
{
    copyCount = kDefaultCopyCount;
    RovedEngine::UI::Outline::Ctor();
}

// The copies lie on an ellipse, the first straight along y; the graphic's own
// triangles end up last, drawn on top.
void RichOutline::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive() || copyCount <= 0)
        return;
    // Borrowed from the framework's vertex-list pool for this rebuild only.
    struct Borrowed
    {
        // Taken by the initializer and given back by the destructor, so the list is released even
        // if a call below throws.
        ListPool<UIVertex>::ElementList* list = ListPool<UIVertex>::Get();
        ~Borrowed() { ListPool<UIVertex>::Release(list); }
        ListPool<UIVertex>::ElementList* get() const { return list; }
        ListPool<UIVertex>::ElementList* operator->() const { return list; }
    } list;
    vh->GetUIVertexStream(list.get());
    const int32_t count = list->get_Count();
    // Room for the original and the copies: 6 vertices with 16 copies need 6 * 17 = 102.
    if (list->get_Capacity() < count * (copyCount + 1))
        list->set_Capacity(count * (copyCount + 1));
    const Color32 color = Color32::op_ImplicitFromColor(get_effectColor());
    const RovedEngine::Vector2 distance = get_effectDistance();
    int32_t start = 0;
    for (int32_t i = 0; i < copyCount; ++i)
    {
        const float angle = float(i) * 6.2831855f / float(copyCount);
        const float dx = std::sin(angle) * distance.x;
        const float dy = std::cos(angle) * distance.y;
        // Read before the call adds vertices, so each pass works on the range appended by the one
        // before: with 6 vertices 0 to 6, then 6 to 12.
        const int32_t end = list->get_Count();
        ApplyShadow(list.get(), color, start, end, dx, dy);
        start = end;
    }
    vh->Clear();
    vh->AddUIVertexTriangleStream(list.get());
}

void RichOutline::Describe(ClassBuilder<RichOutline>& c)
{
    using Self = RichOutline;
    c.Name("Zurad", "RichOutline")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/RichOutline")
        .Parent<RovedEngine::UI::Outline>()
        .RI2VAR_FIELD(copyCount, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_copyCount")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_CopyCount)
        .RI2VAR_METHOD(set_CopyCount)
        .RI2VAR_OVERRIDE(ModifyMesh);
}
} // namespace Zurad
