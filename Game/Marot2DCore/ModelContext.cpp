/*
 * Holds the running state of one model: parameter values, part opacities, and the deformers and
 * drawables with their contexts. Init flattens the parts of the loaded graph into parallel lists,
 * in which an item and its context share an index, and sorts the deformers so that each follows
 * its target. Update compares the parameters with their last values and, when something changed,
 * recomputes the deformers, then the drawables, and chains the drawables into one bucket per draw
 * order. PreDraw and Draw rely on those buckets, so the calls must run in the order Init, Update,
 * PreDraw, Draw.
 */
#include "Game/Marot2DCore/ModelContext.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Marot2DLibrary.h"
#include "Game/Marot2DCore/Model.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Marot2D
{
void PartsContext::Ctor(PartsData* parts)
{
    _partsData = parts;
    // The visible flag only sets the starting opacity; later changes go to the context and leave
    // the part's data as loaded.
    _partsOpacity = parts->_visible ? 1.0f : 0.0f;
}

void PartsContext::Describe(ClassBuilder<PartsContext>& c)
{
    using Self = PartsContext;
    c.Name("Marot2D", "PartsContext")
        .RI2VAR_FIELD(_partsData, kFieldPrivate)
        .RI2VAR_FIELD(_partsOpacity, kFieldPrivate)
        .Constructor<&Self::Ctor>();
}

void Marot2DModelContext::Ctor(Marot2DModelBase* model)
{
    _model = model;
    // Init counts up before anything else, so the first initialisation has version 0.
    _initVersion = -1;
    _needSetup = true;
    _paramIds = NewArray<ParamID*>(kInitialParamCapacity);
    _paramValues = NewArray<float>(kInitialParamCapacity);
    _lastParamValues = NewArray<float>(kInitialParamCapacity);
    _paramMins = NewArray<float>(kInitialParamCapacity);
    _paramMaxes = NewArray<float>(kInitialParamCapacity);
    _updatedFlags = NewArray<bool>(kInitialParamCapacity);
    _savedParamValues = NewArray<float>(kInitialParamCapacity);
    _parts = New<List<PartsData*>>();
    _partsContexts = New<List<PartsContext*>>();
    _deformers = New<List<DeformerBase*>>();
    _deformerContexts = New<List<DeformerContext*>>();
    _drawDataList = New<List<IDrawData*>>();
    _drawContexts = New<List<DrawDataContext*>>();
    _pivotTableIndices = NewArray<int16_t>(kMaxCombinations + 1);
    _pivotWeights = NewArray<float>(10);
    _combinationWeights = NewArray<float>(kMaxCombinations);
}

// ---- Parameters ----

int32_t Marot2DModelContext::GetParamIndex(ParamID* id)
{
    // Identifiers are compared by pointer, not by text: two ParamID objects with equal text would
    // count as two parameters. Only the first _paramCount slots are in use; the rest is spare
    // capacity.
    ParamID** ids = _paramIds->Data();
    for (int32_t i = 0; i < _paramCount; ++i)
        if (ids[i] == id)
            return i;
    // An unknown identifier becomes a new parameter with value 0 and the default range, so callers
    // always get a usable index.
    return AddFloatParam(id, 0.0f, kNewParamMin, kNewParamMax);
}

// Doubles the parameter arrays together, since one index addresses them all. The saved values are
// left out; SaveParam enlarges them when needed. Pointers taken from Data() before this call refer
// to the old arrays and must be fetched again.
void Marot2DModelContext::GrowParams()
{
    const uintptr_t capacity = _paramIds->Length() * 2;
    // The array is taken by reference to the field's pointer, so the last assignment replaces the
    // field itself.
    auto grow = [capacity](auto*& array)
    {
        using Element = std::remove_reference_t<decltype(array->Data()[0])>;
        auto* larger = NewArray<Element>(capacity);
        std::copy_n(array->Data(), array->Length(), larger->Data());
        array = larger;
    };
    grow(_paramIds);
    grow(_paramValues);
    grow(_lastParamValues);
    grow(_paramMins);
    grow(_paramMaxes);
    grow(_updatedFlags);
}

int32_t Marot2DModelContext::AddFloatParam(ParamID* id, float value, float minimum, float maximum)
{
    if (_paramCount == int32_t(_paramIds->Length()))
        GrowParams();
    const int32_t index = _paramCount++;
    _paramIds->Data()[index] = id;
    _paramValues->Data()[index] = value;
    _lastParamValues->Data()[index] = value;
    _paramMins->Data()[index] = minimum;
    _paramMaxes->Data()[index] = maximum;
    // The value and the last value start out equal, so the comparison in NoteChangedParams would
    // miss a new parameter; the flag makes the next Update take it into account.
    _updatedFlags->Data()[index] = true;
    return index;
}

void Marot2DModelContext::SetParamFloat(int32_t index, float value)
{
    // NaN would pass both range checks, as every comparison with it is false, and would differ
    // from its own last value in each frame. It becomes 0 first and is then clamped: in a range of
    // 1 to 5 the stored value is 1.
    float v = std::isnan(value) ? 0.0f : value;
    if (v < (*_paramMins)[index])
        v = (*_paramMins)[index];
    if (v > (*_paramMaxes)[index])
        v = (*_paramMaxes)[index];
    (*_paramValues)[index] = v;
}

void Marot2DModelContext::SaveParam()
{
    // The whole capacity is saved, not just the slots in use, so the lengths of the two arrays are
    // all that has to be compared.
    if (_savedParamValues->Length() < _paramValues->Length())
        _savedParamValues = NewArray<float>(_paramValues->Length());
    std::copy_n(_paramValues->Data(), _paramValues->Length(), _savedParamValues->Data());
}

void Marot2DModelContext::LoadParam()
{
    // The parameter arrays may have grown since the save; slots beyond the saved length keep their
    // current values. The update flags need no care here, because the next Update finds the
    // differences by comparing with the last values.
    std::copy_n(_savedParamValues->Data(), std::min(_savedParamValues->Length(), _paramValues->Length()),
                _paramValues->Data());
}

// ---- Lookups ----

int32_t Marot2DModelContext::GetDeformerIndex(DeformerID* id)
{
    // The search runs backwards, so of several deformers with the same identifier the last one in
    // the list is found. OrderDeformers also uses the -1 result to see that a target has not been
    // placed yet.
    for (int32_t i = _deformers->get_Count() - 1; i >= 0; --i)
    {
        DeformerBase* deformer = _deformers->get_Item(i);
        if (deformer != nullptr && deformer->GetId() == id)
            return i;
    }
    return -1;
}

int32_t Marot2DModelContext::GetDrawDataIndex(DrawDataID* id)
{
    for (int32_t i = _drawDataList->get_Count() - 1; i >= 0; --i)
    {
        IDrawData* drawData = _drawDataList->get_Item(i);
        if (drawData != nullptr && drawData->GetDrawDataID() == id)
            return i;
    }
    return -1;
}

int32_t Marot2DModelContext::GetPartsDataIndex(PartsID* id)
{
    for (int32_t i = _parts->get_Count() - 1; i >= 0; --i)
        if (_parts->get_Item(i)->_partsId == id)
            return i;
    return -1;
}

// ---- Initialisation ----

void Marot2DModelContext::Release()
{
    // Items and contexts are cleared together to keep the lists parallel. The parameter arrays
    // keep their size; a count of 0 lets AddFloatParam fill them again from the start.
    _parts->Clear();
    _partsContexts->Clear();
    _deformers->Clear();
    _deformerContexts->Clear();
    _drawDataList->Clear();
    _drawContexts->Clear();
    std::fill_n(_paramIds->Data(), _paramIds->Length(), nullptr);
    _paramCount = 0;
}

void Marot2DModelContext::Init()
{
    ++_initVersion;
    // A filled part list means that an earlier Init has run; its contents must go, or the parts
    // would be added twice and the part indices would be off.
    if (_parts->get_Count() > 0)
        Release();
    ModelRoot* root = _model->get_ModelRoot();
    if (root == nullptr || root->_parts == nullptr)
        RaiseNullReference();
    // Deformers are gathered from all parts before any is placed, because a deformer may be
    // attached to one that belongs to a later part.
    auto* pendingDeformers = New<List<DeformerBase*>>();
    auto* pendingContexts = New<List<DeformerContext*>>();
    for (int32_t i = 0; i < root->_parts->get_Count(); ++i)
        AddPart(root->_parts->get_Item(i), i, pendingDeformers, pendingContexts);
    OrderDeformers(pendingDeformers, pendingContexts);
    MakeDrawDataIdsUnique();
    CheckDeformerIds();
    if (root->_paramDefSet == nullptr)
        RaiseNullReference();
    for (ParamDef* definition : *root->_paramDefSet->_paramDefs)
    {
        if (definition == nullptr)
            RaiseNullReference();
        AddFloatParam(definition->_paramId, definition->_defaultValue, definition->_minValue, definition->_maxValue);
    }
    _clipManager = New<ClipManager>();
    // Runs last, so that the clip manager receives complete drawable lists with their identifiers
    // already made unique.
    _clipManager->Init(this, _drawDataList, _drawContexts);
    // Makes the next Update do the full work even if no parameter differs from its last value.
    _needSetup = true;
}

void Marot2DModelContext::AddPart(PartsData* parts, int32_t partIndex, List<DeformerBase*>* pendingDeformers,
                                  List<DeformerContext*>* pendingContexts)
{
    if (parts == nullptr)
        RaiseNullReference();
    _parts->Add(parts);
    // The part and its context are added in step, which makes partIndex valid for both lists. Draw
    // relies on this when it fetches the part opacity through _partsIndex.
    _partsContexts->Add(New<PartsContext>(parts));
    for (DeformerBase* deformer : *parts->_deformers)
        pendingDeformers->Add(deformer);
    // Goes through the deformers in the same order as the loop above, so entry k of the pending
    // contexts belongs to entry k of the pending deformers.
    for (DeformerBase* deformer : *parts->_deformers)
    {
        DeformerContext* context = CallVirtual<&DeformerBase::CreateContext>(deformer, this);
        context->_partsIndex = partIndex;
        pendingContexts->Add(context);
    }
    for (IDrawData* drawData : *parts->_drawData)
    {
        // Every drawable the reader makes is a DrawDataBase, whose class table
        // the per-frame loops call through.
        if (drawData == nullptr)
            RaiseNullReference();
        Cast<DrawDataBase>(reinterpret_cast<System::Object*>(drawData));
        DrawDataContext* context = drawData->CreateContext(this);
        context->_partsIndex = partIndex;
        _drawDataList->Add(drawData);
        _drawContexts->Add(context);
    }
}

// Every deformer after the one it is attached to; a deformer whose target never
// appears stays out of the model.
void Marot2DModelContext::OrderDeformers(List<DeformerBase*>* pending, List<DeformerContext*>* pendingContexts)
{
    DeformerID* root = DeformerID::GetRootId();
    // Passes are repeated until one places nothing. If A is attached to B, B to the root, and A is
    // listed first, pass one skips A and places B, pass two places A, and pass three moves nothing
    // and ends the loop. Deformers attached to each other in a ring are never placed, and the loop
    // still ends.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (int32_t k = 0; k < pending->get_Count(); ++k)
        {
            DeformerBase* deformer = pending->get_Item(k);
            if (deformer == nullptr)
                continue;
            DeformerID* target = deformer->GetTargetId();
            // A deformer without a target, or attached to the root, can be placed at once; others
            // wait until their target is in the list.
            if (target != nullptr && target != root && GetDeformerIndex(target) < 0)
                continue;
            _deformers->Add(deformer);
            _deformerContexts->Add(pendingContexts->get_Item(k));
            // A placed entry is blanked instead of removed, so that the remaining indices still
            // match pendingContexts.
            pending->set_Item(k, nullptr);
            moved = true;
        }
    }
}

void Marot2DModelContext::MakeDrawDataIdsUnique()
{
    auto* seen = New<Dictionary<String*, bool>>();
    String* prefix = Str(Vocabulary::kUniquePrefix);
    for (IDrawData* drawData : *_drawDataList)
    {
        DrawDataID* id = drawData->GetDrawDataID();
        String* text = id != nullptr ? id->ToString() : StringEmpty();
        if (seen->ContainsKey(text))
        {
            String* original = text;
            // The prefix is added until the text is free: with a prefix P, three drawables named a
            // end up as a, Pa and PPa. New names are recorded as well, so a later drawable that
            // was called Pa from the start is renamed in turn.
            while (seen->ContainsKey(text))
                text = String::Concat(prefix, text);
            Marot2DLog::Print(Vocabulary::kDuplicateDrawable, original);
            drawData->SetDrawDataID(DrawDataID::GetInstance(text));
        }
        seen->Add(text, true);
    }
}

void Marot2DModelContext::CheckDeformerIds()
{
    auto* seen = New<Dictionary<String*, bool>>();
    for (DeformerBase* deformer : *_deformers)
    {
        String* text = deformer->GetId() != nullptr ? deformer->GetId()->ToString() : StringEmpty();
        // Duplicate deformers are only reported and keep their identifiers, since other items
        // refer to them by these; GetDeformerIndex then finds the last of them.
        if (!seen->TryAdd(text, true))
            Marot2DLog::Print(Vocabulary::kDuplicateDeformer, text);
    }
}

// ---- Update ----

bool Marot2DModelContext::NoteChangedParams()
{
    float* values = _paramValues->Data();
    float* last = _lastParamValues->Data();
    bool* updated = _updatedFlags->Data();
    bool any = false;
    // Runs over the full capacity, including the spare slots. Flags that were already set, as for
    // new parameters, count as changes too; clearing them is left to the end of Update.
    for (int32_t i = 0; i < int32_t(_paramValues->Length()); ++i)
    {
        if (values[i] != last[i])
        {
            updated[i] = true;
            last[i] = values[i];
        }
        any |= updated[i];
    }
    return any;
}

void Marot2DModelContext::Update()
{
    // The call stands first so that it is never short-circuited. With _needSetup in front, a setup
    // pass would skip the comparison, leave the flags unset and the last values old, and the next
    // Update would do the work again.
    const bool changed = NoteChangedParams() || _needSetup;
    const int32_t minimum = DrawDataBase::GetTotalMinOrder();
    const int32_t maximum = DrawDataBase::GetTotalMaxOrder();
    // The draw order range is shared by all models, so loading another one can move it. The
    // buckets are laid out from the minimum and must then be rebuilt, even if no parameter of this
    // model changed.
    if (!changed && _orderListFirst != nullptr && minimum == _orderMinimum && maximum == _orderMaximum)
        return;
    // The buckets must be emptied before UpdateDrawData links into them. The update flags stay set
    // through both passes and are cleared only after them.
    PrepareOrderBuckets(minimum, maximum);
    UpdateDeformers();
    UpdateDrawData(minimum);
    std::fill_n(_updatedFlags->Data(), _updatedFlags->Length(), false);
    _needSetup = false;
}

void Marot2DModelContext::PrepareOrderBuckets(int32_t minimum, int32_t maximum)
{
    const int32_t span = maximum - minimum;
    _orderMinimum = minimum;
    _orderMaximum = maximum;
    // One bucket is needed for each order from minimum to maximum, both included: 300 to 700 has a
    // span of 400 and takes 401 entries, so an array of length 400 is too short and one of 401 is
    // kept.
    if (_orderListFirst == nullptr || int32_t(_orderListFirst->Length()) <= span)
    {
        _orderListFirst = NewArray<int16_t>(uintptr_t(span) + 1);
        _orderListLast = NewArray<int16_t>(uintptr_t(span) + 1);
    }
    std::fill_n(_orderListFirst->Data(), span + 1, int16_t(-1));
    std::fill_n(_orderListLast->Data(), span + 1, int16_t(-1));
    const int32_t drawCount = _drawDataList->get_Count();
    if (_nextList == nullptr || int32_t(_nextList->Length()) < drawCount)
        _nextList = NewArray<int16_t>(uintptr_t(drawCount));
    // An entry holds the index of the next drawable in the same bucket; -1 ends the chain.
    std::fill_n(_nextList->Data(), _nextList->Length(), int16_t(-1));
}

void Marot2DModelContext::UpdateDeformers()
{
    System::Exception* first = nullptr;
    for (int32_t i = 0; i < _deformers->get_Count(); ++i)
    {
        DeformerBase* deformer = _deformers->get_Item(i);
        DeformerContext* context = _deformerContexts->get_Item(i);
        // Each deformer has its own try block, so a failing one does not keep the others from
        // being updated. Only the first message is logged, after the loop, which limits the log to
        // one line per Update.
        try
        {
            CallVirtual<&DeformerBase::SetupInterpolate>(deformer, this, context);
            CallVirtual<&DeformerBase::SetupTransform>(deformer, this, context);
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            if (first == nullptr)
                first = wrapper.GetException();
        }
    }
    if (first != nullptr)
        Marot2DLog::Print(Vocabulary::kDeformerUpdateFailed, first->get_Message());
}

void Marot2DModelContext::UpdateDrawData(int32_t minimum)
{
    System::Exception* first = nullptr;
    int16_t* firstInBucket = _orderListFirst->Data();
    int16_t* lastInBucket = _orderListLast->Data();
    const auto buckets = int32_t(_orderListFirst->Length());
    for (int32_t j = 0; j < _drawDataList->get_Count(); ++j)
    {
        auto* drawData = reinterpret_cast<DrawDataBase*>(_drawDataList->get_Item(j));
        DrawDataContext* context = _drawContexts->get_Item(j);
        try
        {
            CallVirtual<&DrawDataBase::SetupInterpolate>(drawData, this, context);
            // A drawable marked as outside gets no place in a bucket, so Draw does not reach it
            // until a later Update links it again.
            if ((*context->_outside)[0])
                continue;
            CallVirtual<&DrawDataBase::SetupTransform>(drawData, this, context);
            const int32_t drawOrder = drawData->GetDrawOrder(this, context);
            // Worked out in 64 bits because the difference of two 32-bit orders can overflow:
            // 2000000000 minus -1000000000 is 3000000000.
            const int64_t bucket = int64_t(drawOrder) - minimum;
            if (bucket < 0 || bucket >= buckets)
            {
                Marot2DLog::Print(Vocabulary::kDrawOrderOutsideBuckets, drawOrder, drawData->GetDrawDataID());
                continue;
            }
            // Appends j to the chain of its bucket. With minimum 300, drawables 2, 5 and 7 of
            // order 500 share bucket 200: first is 2, next[2] is 5, next[5] is 7 and last is 7. As
            // j only rises, drawables of equal order keep their list order. Linking comes last, so
            // a drawable that raised an exception is not in a chain.
            if (lastInBucket[bucket] == -1)
                firstInBucket[bucket] = int16_t(j);
            else
                (*_nextList)[lastInBucket[bucket]] = int16_t(j);
            lastInBucket[bucket] = int16_t(j);
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            if (first == nullptr)
            {
                first = wrapper.GetException();
                // The library error is set once per pass, for the first failure; the remaining
                // drawables are still updated.
                Marot2DLibrary::SetError(Marot2DLibrary::kDrawableUpdateError);
            }
        }
    }
    if (first != nullptr)
        Marot2DLog::Print(Vocabulary::kDrawableUpdateFailed, first->get_Message());
}

// ---- Drawing ----

void Marot2DModelContext::PreDraw(DrawParam* drawParam)
{
    // The bucket array is first made by Update, so null means that no Update has done its work
    // yet.
    if (_orderListFirst == nullptr)
    {
        Marot2DLog::Print(Vocabulary::kDrawBeforeUpdate);
        return;
    }
    if (_clipManager == nullptr)
        return;
    auto* param = Cast<RovedDrawParam>(reinterpret_cast<System::Object*>(drawParam));
    param->SetupDraw();
    _clipManager->SetupClip(this, param);
}

void Marot2DModelContext::Draw(DrawParam* drawParam)
{
    if (_orderListFirst == nullptr)
    {
        Marot2DLog::Print(Vocabulary::kDrawBeforeUpdate);
        return;
    }
    auto* param = Cast<RovedDrawParam>(reinterpret_cast<System::Object*>(drawParam));
    param->SetupDraw();
    const int16_t* next = _nextList->Data();
    // Buckets are visited from the lowest draw order to the highest, and an empty one holds -1,
    // which skips the inner loop.
    for (int16_t first : *_orderListFirst)
    {
        for (int32_t j = first; j != -1;)
        {
            DrawDataContext* context = _drawContexts->get_Item(j);
            if (context->IsAvailable())
            {
                auto* drawData = reinterpret_cast<DrawDataBase*>(_drawDataList->get_Item(j));
                // The opacity is copied at draw time, which is why changing a part's opacity does
                // not need the parameters to be evaluated again.
                context->_partsOpacity = _partsContexts->get_Item(context->_partsIndex)->_partsOpacity;
                drawData->PreDraw(param, this, context);
                CallVirtual<&DrawDataBase::Draw>(drawData, param, this, context);
            }
            const int32_t following = next[j];
            // Links always lead to a higher index, so one that does not rise is treated as the end
            // of the chain; this also keeps the loop finite.
            if (following == -1 || following <= j)
                break;
            j = following;
        }
    }
    // Called once, after the last drawable of all buckets has been handed over.
    CallVirtual<&RovedDrawParam::Flush>(param);
}

void Marot2DModelContext::Describe(ClassBuilder<Marot2DModelContext>& c)
{
    using Self = Marot2DModelContext;
    c.Name("Marot2D", "Marot2DModelContext")
        .RI2VAR_FIELD(_model, kFieldPrivate)
        .RI2VAR_FIELD(_initVersion, kFieldPrivate)
        .RI2VAR_FIELD(_needSetup, kFieldPrivate)
        .RI2VAR_FIELD(_paramIds, kFieldPrivate)
        .RI2VAR_FIELD(_paramValues, kFieldPrivate)
        .RI2VAR_FIELD(_lastParamValues, kFieldPrivate)
        .RI2VAR_FIELD(_paramMins, kFieldPrivate)
        .RI2VAR_FIELD(_paramMaxes, kFieldPrivate)
        .RI2VAR_FIELD(_updatedFlags, kFieldPrivate)
        .RI2VAR_FIELD(_paramCount, kFieldPrivate)
        .RI2VAR_FIELD(_savedParamValues, kFieldPrivate)
        .RI2VAR_FIELD(_parts, kFieldPrivate)
        .RI2VAR_FIELD(_partsContexts, kFieldPrivate)
        .RI2VAR_FIELD(_deformers, kFieldPrivate)
        .RI2VAR_FIELD(_deformerContexts, kFieldPrivate)
        .RI2VAR_FIELD(_drawDataList, kFieldPrivate)
        .RI2VAR_FIELD(_drawContexts, kFieldPrivate)
        .RI2VAR_FIELD(_orderListFirst, kFieldPrivate)
        .RI2VAR_FIELD(_orderListLast, kFieldPrivate)
        .RI2VAR_FIELD(_nextList, kFieldPrivate)
        .RI2VAR_FIELD(_orderMinimum, kFieldPrivate)
        .RI2VAR_FIELD(_orderMaximum, kFieldPrivate)
        .RI2VAR_FIELD(_clipManager, kFieldPrivate)
        .RI2VAR_FIELD(_pivotTableIndices, kFieldPrivate)
        .RI2VAR_FIELD(_pivotWeights, kFieldPrivate)
        .RI2VAR_FIELD(_combinationWeights, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetParamIndex)
        .RI2VAR_METHOD(AddFloatParam)
        .RI2VAR_METHOD(GetParamFloat)
        .RI2VAR_METHOD(SetParamFloat)
        .RI2VAR_METHOD(GetParamMin)
        .RI2VAR_METHOD(GetParamMax)
        .RI2VAR_METHOD(IsParamUpdated)
        .RI2VAR_METHOD(SaveParam)
        .RI2VAR_METHOD(LoadParam)
        .RI2VAR_METHOD(GetDeformerIndex)
        .RI2VAR_METHOD(GetDrawDataIndex)
        .RI2VAR_METHOD(GetPartsDataIndex)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(PreDraw)
        .RI2VAR_METHOD(Draw);
}
} // namespace Marot2D
