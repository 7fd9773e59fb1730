/*
 * Tracks where the scenario goes next: which branch of an if block runs, and which jump is
 * pending. If blocks form a chain linked by parent with the innermost as current; commands open,
 * switch and close them, and CheckSkip reads the result. A jump is pending while a label or a
 * subroutine return is set, and ClearOnJump drops it together with the random candidates, while
 * open calls stay on their stack until they end or Clear runs. A random jump takes two stages:
 * candidates are added first, then DoRandom turns one of them into the reserved label.
 */
#include "Game/ADV/Engine/AdvJumpManager.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Random.h"

using namespace ri2var;

namespace Zurad
{
// ---- If blocks ----

void AdvIfData::Describe(ClassBuilder<AdvIfData>& c)
{
    using Self = AdvIfData;
    c.Name("Zurad", "AdvIfData")
        .RI2VAR_FIELD(_parent, kFieldPrivate)
        .RI2VAR_FIELD(_isSkip, kFieldPrivate)
        .RI2VAR_FIELD(_isBranchTaken, kFieldPrivate);
}

void AdvIfManager::BeginIf(AdvParamManager* param, ExpressionParser* expression)
{
    // The leniency for starting in the middle of a label ends at the first real if; after it, an
    // ElseIf, Else or EndIf with no open block is logged.
    _isMidLabelStart = false;
    auto* block = New<AdvIfData>();
    block->_parent = _currentIfData;
    _currentIfData = block;
    // The enclosing branch is not consulted: stored scenarios rely on a nested
    // block choosing its branch by its own condition, skipped outer branch or not.
    bool value = param->CalcExpressionBoolean(expression);
    block->_isBranchTaken = value;
    block->_isSkip = !value;
}

AdvIfData* AdvIfManager::CurrentOrFresh(int32_t missingIfMessage, String* argument)
{
    if (_currentIfData == nullptr)
    {
        if (!_isMidLabelStart)
            RovedEngine::Debug::LogError(LanguageAdvMessages::Format(LanguageAdvMessage(missingIfMessage), {argument}));
        // The new block has no parent and no branch taken, so an Else that meets it runs its
        // branch, and an EndIf that meets it leaves no block open.
        _currentIfData = New<AdvIfData>();
    }
    return _currentIfData;
}

void AdvIfManager::ElseIf(AdvParamManager* param, ExpressionParser* expression)
{
    AdvIfData* block = CurrentOrFresh(int32_t(LanguageAdvMessage::ElseIfWithoutIf),
                                      expression != nullptr ? expression->get_Exp() : nullptr);
    // Once a branch was taken, later conditions are not even evaluated. For an if and two else-ifs
    // that are false, true, true, the second branch runs and the third is skipped without a
    // calculation.
    if (block->_isBranchTaken)
    {
        block->_isSkip = true;
        return;
    }
    bool value = param->CalcExpressionBoolean(expression);
    block->_isBranchTaken = value;
    block->_isSkip = !value;
}

void AdvIfManager::Else()
{
    AdvIfData* block = CurrentOrFresh(int32_t(LanguageAdvMessage::ElseWithoutIf), nullptr);
    if (block->_isBranchTaken)
    {
        block->_isSkip = true;
        return;
    }
    block->_isBranchTaken = true;
    block->_isSkip = false;
}

void AdvIfManager::EndIf()
{
    AdvIfData* block = CurrentOrFresh(int32_t(LanguageAdvMessage::EndIfWithoutIf), nullptr);
    block->_isSkip = false;
    // The parent's own skip flag applies again from here, so a block nested in a skipped branch
    // hands back to skipping.
    _currentIfData = block->_parent;
}

bool AdvIfManager::CheckSkip(AdvCommand* command)
{
    // Only the innermost block is asked. If commands get through even while skipping; otherwise
    // the Else or EndIf that ends the skipping would never run.
    if (command == nullptr || _currentIfData == nullptr || !_currentIfData->_isSkip)
        return false;
    return !CallVirtual<&AdvCommand::IsIfCommand>(command);
}

void AdvIfManager::Describe(ClassBuilder<AdvIfManager>& c)
{
    using Self = AdvIfManager;
    c.Name("Zurad", "AdvIfManager")
        .RI2VAR_FIELD(_isMidLabelStart, kFieldPrivate)
        .RI2VAR_FIELD(_currentIfData, kFieldPrivate)
        .RI2VAR_METHOD(BeginIf)
        .RI2VAR_METHOD(ElseIf)
        .RI2VAR_METHOD(Else)
        .RI2VAR_METHOD(EndIf)
        .RI2VAR_METHOD(CheckSkip)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_IsMidLabelStart)
        .RI2VAR_METHOD(set_IsMidLabelStart);
}

// ---- Subroutine calls ----

void AdvSubroutineInfo::Ctor(AdvEngine* engine, String* jumpLabel, String* calledLabel, int32_t callOrdinal)
{
    _jumpLabel = OrEmpty(jumpLabel);
    _calledLabel = calledLabel;
    _calledSubroutineCommandIndex = callOrdinal;
    Init(engine);
}

void AdvSubroutineInfo::Init(AdvEngine* engine)
{
    // An explicit return label wins: the return goes to its page 0, with no command to resume at.
    if (!String::IsNullOrEmpty(_jumpLabel))
    {
        _returnLabel = _jumpLabel;
        _returnPageNo = 0;
        _returnCommand = nullptr;
        return;
    }
    // Without one, the data manager finds the return point from the called label and the ordinal
    // of the call.
    engine->get_DataManager()->SetSubroutineReturnInfo(_calledLabel, _calledSubroutineCommandIndex, _returnLabel,
                                                       _returnPageNo, _returnCommand);
}

AdvSubroutineInfo* AdvSubroutineInfo::Read(AdvEngine* engine, BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return nullptr;
    }
    String* jumpLabel = reader->ReadString();
    String* calledLabel = reader->ReadString();
    int32_t ordinal = reader->ReadInt32();
    // The record holds no return point; the constructor works it out again, so without an explicit
    // return label the engine's scenario data must be in place before a load.
    return New<AdvSubroutineInfo>(engine, jumpLabel, calledLabel, ordinal);
}

void AdvSubroutineInfo::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(OrEmpty(_jumpLabel));
    writer->Write(OrEmpty(_calledLabel));
    writer->Write(_calledSubroutineCommandIndex);
}

void AdvSubroutineInfo::Describe(ClassBuilder<AdvSubroutineInfo>& c)
{
    using Self = AdvSubroutineInfo;
    c.Name("Zurad", "AdvSubroutineInfo")
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_calledLabel, kFieldPrivate)
        .RI2VAR_FIELD(_calledSubroutineCommandIndex, kFieldPrivate)
        .RI2VAR_FIELD(_returnLabel, kFieldPrivate)
        .RI2VAR_FIELD(_returnPageNo, kFieldPrivate)
        .RI2VAR_FIELD(_returnCommand, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init, kMethodPrivate)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(get_ReturnLabel)
        .RI2VAR_METHOD(get_CallerLabel)
        .RI2VAR_METHOD(get_CallIndex)
        .RI2VAR_METHOD(get_ResumeLabel)
        .RI2VAR_METHOD(get_ResumePage)
        .RI2VAR_METHOD(get_ResumeCommand);
}

void AdvJumpRandomInfo::Describe(ClassBuilder<AdvJumpRandomInfo>& c)
{
    using Self = AdvJumpRandomInfo;
    // Registered under the name RandomInfo, not the C++ name; AdvJumpManager::Describe attaches it
    // as a nested class.
    c.Name("Zurad", "RandomInfo").RI2VAR_FIELD(_label, kFieldPrivate).RI2VAR_FIELD(_rate, kFieldPrivate);
}

// ---- Jumps ----

void AdvJumpManager::Ctor()
{
    _subroutineStack = New<AdvSubroutineInfoList>();
    _randomInfoList = New<AdvJumpRandomInfoList>();
    _label = StringEmpty();
}

AdvSubroutineInfo* AdvJumpManager::PeekSubroutine()
{
    int32_t count = _subroutineStack->get_Count();
    return count == 0 ? nullptr : _subroutineStack->get_Item(count - 1);
}

void AdvJumpManager::ReserveSubroutine(String* label, AdvSubroutineInfo* info)
{
    // The call is pushed when the jump is reserved, not when it is carried out, and ClearOnJump
    // leaves it on the stack.
    _label = label;
    _subroutineStack->Add(info);
}

void AdvJumpManager::EndSubroutine()
{
    AdvSubroutineInfo* top = PeekSubroutine();
    if (top == nullptr)
    {
        // Nothing to return to: the scenario goes on after the command.
        RovedEngine::Debug::LogError(Str("End of a subroutine with no subroutine call open; ignored."));
        return;
    }
    // The ended call leaves the stack but stays as the pending return until ClearOnJump, so its
    // resume point must be read before that.
    _subroutineStack->RemoveAt(_subroutineStack->get_Count() - 1);
    _subroutineReturnInfo = top;
}

void AdvJumpManager::AddRandom(String* label, float rate)
{
    _randomInfoList->Add(New<AdvJumpRandomInfo>(label, rate));
}

void AdvJumpManager::DoRandom()
{
    float sum = 0;
    for (AdvJumpRandomInfo* info : *_randomInfoList)
        sum += info->_rate;
    // With no candidates, or rates adding up to zero or less, nothing is drawn, and a label
    // reserved earlier is dropped too.
    if (sum <= 0)
    {
        ClearOnJump();
        return;
    }
    // Each rate takes its share of the sum. With rates 1 and 3 the sum is 4; a draw of 2.5 becomes
    // 1.5 after the first and -1.5 after the second, which is chosen. The first wins for draws up
    // to 1, a quarter of the range.
    float r = RovedEngine::Random::Range(0.0f, sum);
    String* label = StringEmpty();
    for (AdvJumpRandomInfo* info : *_randomInfoList)
    {
        r -= info->_rate;
        if (r <= 0)
        {
            label = info->_label;
            break;
        }
    }
    // Clearing empties _label and the candidates, so the chosen label waits in a local and is
    // stored afterwards.
    ClearOnJump();
    _label = label;
}

void AdvJumpManager::ClearOnJump()
{
    _label = StringEmpty();
    _subroutineReturnInfo = nullptr;
    _randomInfoList->Clear();
}

void AdvJumpManager::Clear()
{
    ClearOnJump();
    _subroutineStack->Clear();
}

void AdvJumpManager::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_subroutineStack->get_Count());
    for (int32_t i = _subroutineStack->get_Count() - 1; i >= 0; --i)
        _subroutineStack->get_Item(i)->Write(writer);
}

void AdvJumpManager::Read(AdvEngine* engine, BinaryReader* reader)
{
    // Clearing comes before any check, so an empty stream or an unknown version leaves no jump or
    // open call from before the load.
    Clear();
    if (reader->get_BaseStream()->get_Length() == 0)
        return;
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    int32_t count = reader->ReadInt32();
    // Records are gathered apart from the stack, so one that cannot be read leaves the stack
    // empty, not half filled. A stack A, B, C is written as C, B, A, gathered in that order and
    // pushed back as A, B, C.
    auto* read = New<AdvSubroutineInfoList>();
    for (int32_t i = 0; i < count; ++i)
    {
        AdvSubroutineInfo* info = AdvSubroutineInfo::Read(engine, reader);
        if (info == nullptr)
            return; // a record of another version: nothing more of it can be read
        read->Add(info);
    }
    // The first record read is the innermost call: it goes on top.
    for (int32_t i = read->get_Count() - 1; i >= 0; --i)
        _subroutineStack->Add(read->get_Item(i));
}

void AdvJumpManager::Describe(ClassBuilder<AdvJumpManager>& c)
{
    using Self = AdvJumpManager;
    c.Name("Zurad", "AdvJumpManager")
        .Nested<AdvJumpRandomInfo>()
        .RI2VAR_FIELD(_subroutineStack, kFieldPrivate)
        .RI2VAR_FIELD(_randomInfoList, kFieldPrivate)
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_subroutineReturnInfo, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(ReserveLabel)
        .RI2VAR_METHOD(ReserveSubroutine)
        .RI2VAR_METHOD(EndSubroutine)
        .RI2VAR_METHOD(AddRandom)
        .RI2VAR_METHOD(DoRandom)
        .RI2VAR_METHOD(IsReserved)
        .RI2VAR_METHOD(ClearOnJump)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(get_Label)
        .RI2VAR_METHOD(set_Label);
}
} // namespace Zurad
