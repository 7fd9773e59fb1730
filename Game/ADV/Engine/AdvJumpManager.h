#pragma once

// Flow state of the scenario player: the open if blocks (which commands are
// skipped) and the jump reserved for the end of the page: a label, the return
// point of a subroutine, or a weighted random choice. The stack of open
// subroutine calls is the only part written into save data.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Param/Expression.h"

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct AdvParamManager;

struct AdvIfData : System::Object
{
    AdvIfData* _parent;
    bool _isSkip;
    bool _isBranchTaken;

    AdvIfData* get_Parent() { return _parent; }
    bool get_IsSkip() { return _isSkip; }
    static void Describe(ri2var::ClassBuilder<AdvIfData>& c);
};

struct AdvIfManager : System::Object
{
    bool _isMidLabelStart;
    AdvIfData* _currentIfData;

    bool get_IsMidLabelStart() { return _isMidLabelStart; }
    void set_IsMidLabelStart(bool value) { _isMidLabelStart = value; }
    AdvIfData* get_CurrentIfData() { return _currentIfData; }
    void set_CurrentIfData(AdvIfData* data) { _currentIfData = data; }

    void BeginIf(AdvParamManager* param, ExpressionParser* expression);
    void ElseIf(AdvParamManager* param, ExpressionParser* expression);
    void Else();
    void EndIf();
    bool CheckSkip(AdvCommand* command);
    void Clear() { _currentIfData = nullptr; }

    static void Describe(ri2var::ClassBuilder<AdvIfManager>& c);

private:
    // The current block; a fresh one (after the message, unless mid-label) when none is open.
    AdvIfData* CurrentOrFresh(int32_t missingIfMessage, String* argument);
};

// One subroutine call and where it returns to.
struct AdvSubroutineInfo : System::Object
{
    String* _jumpLabel; // the explicit return label, may be empty
    String* _calledLabel;
    int32_t _calledSubroutineCommandIndex;
    String* _returnLabel;
    int32_t _returnPageNo;
    AdvCommand* _returnCommand;

    void Ctor(AdvEngine* engine, String* jumpLabel, String* calledLabel, int32_t callOrdinal);
    // Null (after library message 2) for a record of another version.
    static AdvSubroutineInfo* Read(AdvEngine* engine, BinaryReader* reader);
    void Write(BinaryWriter* writer);

    String* get_ReturnLabel() { return _jumpLabel; }
    String* get_CallerLabel() { return _calledLabel; }
    int32_t get_CallIndex() { return _calledSubroutineCommandIndex; }
    String* get_ResumeLabel() { return _returnLabel; }
    int32_t get_ResumePage() { return _returnPageNo; }
    AdvCommand* get_ResumeCommand() { return _returnCommand; }

    static constexpr int32_t kVersion = 0;
    static void Describe(ri2var::ClassBuilder<AdvSubroutineInfo>& c);

private:
    void Init(AdvEngine* engine);
};
using AdvSubroutineInfoList = System::Collections::Generic::List<AdvSubroutineInfo*>;

struct AdvJumpRandomInfo : System::Object
{
    String* _label;
    float _rate;

    void Ctor(String* label, float rate)
    {
        _label = label;
        _rate = rate;
    }
    String* get_Label() { return _label; }
    float get_Rate() { return _rate; }
    static void Describe(ri2var::ClassBuilder<AdvJumpRandomInfo>& c);
};
using AdvJumpRandomInfoList = System::Collections::Generic::List<AdvJumpRandomInfo*>;

struct AdvJumpManager : System::Object
{
    // A candidate of a random jump: its label and its rate (the managed class is
    // nested in the jump manager).
    using RandomInfo = AdvJumpRandomInfo;

    AdvSubroutineInfoList* _subroutineStack; // innermost call last
    AdvJumpRandomInfoList* _randomInfoList;
    String* _label;
    AdvSubroutineInfo* _subroutineReturnInfo;

    static constexpr int32_t kVersion = 0;

    void Ctor();
    String* get_Label() { return _label; }
    void set_Label(String* label) { _label = label; }
    AdvSubroutineInfo* get_SubroutineReturnInfo() { return _subroutineReturnInfo; }
    void set_SubroutineReturnInfo(AdvSubroutineInfo* info) { _subroutineReturnInfo = info; }
    int32_t get_SubroutineDepth() { return _subroutineStack->get_Count(); }
    // The innermost open call, or null.
    AdvSubroutineInfo* PeekSubroutine();

    void ReserveLabel(String* label) { _label = label; }
    void ReserveSubroutine(String* label, AdvSubroutineInfo* info);
    void EndSubroutine();
    void AddRandom(String* label, float rate);
    void DoRandom();
    bool IsReserved() { return !String::IsNullOrEmpty(_label) || _subroutineReturnInfo != nullptr; }
    void ClearOnJump();
    void Clear();
    void Write(BinaryWriter* writer);
    void Read(AdvEngine* engine, BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvJumpManager>& c);
};
} // namespace Zurad
