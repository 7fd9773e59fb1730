#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Text/TextData.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over the scenario engine's readers of outside data. The
// input's first byte chooses the reader, the rest is its input:
//   0 a parameter save buffer read into a manager of every parameter type,
//   1 an expression, created, evaluated and evaluated as a condition,
//   2 parameter sheets (the text as the plain sheet and as a structure sheet),
//   3 a scenario sheet, also given as a macro sheet, made into labels and pages,
//   4 a novel text, parsed with its tags and in parameter-only mode,
//   5 a jump manager's save buffer (the open subroutine calls),
//   6 a gallery record of the system save data (the pictures and scenes seen),
//   7 a graphic manager's save buffer (the event mode),
//   8 a selection manager's save buffer (the pending choices, clickable ones registered),
//   9 the backlog's record, 10 the GUI manager's record,
//   11 a whole system save record (its read history, chosen choices, configuration,
//      gallery and system parameters), read into an engine's records as a start reads it.
// Every reader must fail cleanly (a logged error, or a managed exception).

using namespace Zurad;

namespace
{
constexpr const char* kParamSheet = "Label\tType\tValue\tFileType\n"
                                    "n\tInt\t3\t\n"
                                    "s\tString\tab\t\n"
                                    "f\tFloat\t1.5\t\n"
                                    "b\tBool\tfalse\tSystem\n";
constexpr const char* kStructSheet = "\tcount\tname\n\tInt\tString\n\tSystem\t\nsword\t1\tSword\n";

StringGrid* Grid(const char* name, String* text)
{
    return ri2var::New<StringGrid>(Str(name), StringGridType::Tsv, text);
}

AdvSettingDataManager* Settings()
{
    auto* settings = ri2var::New<AdvSettingDataManager>();
    settings->get_DefaultParam()->ParseGrid(Grid("fuzz:Param", Str(kParamSheet)), nullptr);
    settings->get_DefaultParam()->ParseGrid(Grid("fuzz:Item{}", Str(kStructSheet)), nullptr);
    return settings;
}

// The engine object the choices are read for, made once: the reader creates the
// choices' expressions and registers clicks through it.
AdvSelectionManager* SelectionManager()
{
    static AdvSelectionManager* s_Manager = nullptr; // kept alive by its scene object
    if (s_Manager == nullptr)
    {
        auto* engineObject = ri2var::New<RovedEngine::GameObject>(Str("Engine"));
        engineObject->AddComponent<AdvEngine>();
        engineObject->AddComponent<AdvDataManager>();
        s_Manager = engineObject->AddComponent<AdvSelectionManager>();
    }
    return s_Manager;
}
// The backlog and GUI managers and the system save data (with the engine and
// configuration it reads into) whose records are read, made once.
RovedEngine::GameObject* SaveComponents()
{
    static RovedEngine::GameObject* s_Object = nullptr; // kept alive by the scene
    if (s_Object == nullptr)
    {
        s_Object = ri2var::New<RovedEngine::GameObject>(Str("SaveComponents"));
        s_Object->AddComponent<AdvBacklogManager>();
        s_Object->AddComponent<AdvGuiManager>();
        AdvEngine* engine = s_Object->AddComponent<AdvEngine>();
        s_Object->AddComponent<AdvConfig>();
        s_Object->AddComponent<AdvSystemSaveData>()->_engine = engine;
    }
    return s_Object;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartAdvTool("AdvScenarioFuzzer", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* bytes = ri2var::NewArray<uint8_t>(size - 1);
    if (size > 1)
        std::memcpy(bytes->Data(), data + 1, size - 1);
    try
    {
        AdvSettingDataManager* settings = Settings();
        AdvParamManager* params = settings->get_DefaultParam();
        String* text = System::Text::Encoding::get_UTF8()->GetString(bytes);
        switch (data[0] % 12)
        {
        case 0:
            params->ReadSaveBuffer(bytes);
            params->ToSaveBuffer();
            break;
        case 1:
        {
            ExpressionParser* expression = params->CreateExpression(text);
            params->CalcExpression(expression);
            params->CalcExpressionBoolean(expression);
            params->CalcExpressionInt(expression);
            break;
        }
        case 2:
        {
            auto* manager = ri2var::New<AdvParamManager>();
            manager->ParseGrid(Grid("fuzz:Param", text), nullptr);
            manager->ParseGrid(Grid("fuzz:Fuzz{}", text), nullptr);
            manager->ToSaveBuffer();
            break;
        }
        case 4:
        {
            auto* novel = ri2var::New<TextData>(text);
            novel->get_PlainText();
            TextParser::ExpandParameters(text);
            break;
        }
        case 5:
        {
            auto* engine = ri2var::New<AdvEngine>();
            engine->set_DataManager(ri2var::New<AdvDataManager>());
            auto* jumps = ri2var::New<AdvJumpManager>();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { jumps->Read(engine, reader); });
            BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { jumps->Write(writer); });
            break;
        }
        case 6:
        {
            auto* gallery = ri2var::New<AdvGallerySaveData>();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { gallery->Read(reader); });
            BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { gallery->Write(writer); });
            break;
        }
        case 7:
        {
            auto* graphics = ri2var::New<AdvGraphicManager>();
            graphics->ReadSaveBuffer(bytes);
            graphics->ToSaveBuffer();
            break;
        }
        case 8:
        {
            AdvSelectionManager* selection = SelectionManager();
            selection->ReadSaveBuffer(bytes);
            selection->ToSaveBuffer();
            for (AdvSelection* choice : *selection->get_SpriteSelections())
                selection->get_Engine()->get_GraphicManager()->ClickObject(choice->get_SpriteName());
            selection->Clear();
            break;
        }
        case 9:
        {
            AdvBacklogManager* backlog = SaveComponents()->GetComponent<AdvBacklogManager>();
            backlog->Clear();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { backlog->Read(reader); });
            BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { backlog->Write(writer); });
            break;
        }
        case 10:
        {
            AdvGuiManager* gui = SaveComponents()->GetComponent<AdvGuiManager>();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { gui->Read(reader); });
            BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { gui->Write(writer); });
            break;
        }
        case 11:
        {
            AdvSystemSaveData* system = SaveComponents()->GetComponent<AdvSystemSaveData>();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { system->Read(reader); });
            BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { system->Write(writer); });
            break;
        }
        case 3:
        {
            auto* macros = ri2var::New<AdvMacroManager>();
            macros->TryAddMacroSheet(Str("Macro"), Grid("fuzz:Macro", text));
            auto* scenario = ri2var::New<AdvScenarioData>(Str("Main"), Grid("fuzz:Main", text));
            scenario->Init(settings, macros);
            break;
        }
        }
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A clean refusal.
    }
    return 0;
}
