/*
 * Registers the UI library's types with the assembly builder in one function, grouped by feature;
 * a type's own Describe supplies its details.
 */
#include "Game/ADV/UILib/UiLibAssembly.h"

#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/UILib/BackgroundRaycaster.h"
#include "Game/ADV/UILib/DebugTools.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/Localize.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/ADV/UILib/UiCurveAnimation.h"
#include "Game/ADV/UILib/UiLayout.h"
#include "Game/ADV/UILib/UiView.h"

namespace Zurad
{
void DescribeUiLibrary(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<UiViewStatus>().Add<IUiViewTransition>().Add<UiView>().Add<UiViewCrossFade>();
    // The abstract bases are added along with the concrete groups, since the derived classes name
    // them as parents in their Describe functions.
    assembly.Add<UiLayoutBase>()
        .Add<AlignGroup>()
        .Add<HorizontalAlignGroup>()
        .Add<VerticalAlignGroup>()
        .Add<HorizontalAlignGroupScaleEffect>()
        .Add<VerticalAlignGroupScaleEffect>()
        .Add<SizeFitter>();
    // ToggleLink is nested in ToggledGroupIndexed but still needs its own entry.
    assembly.Add<ToggledGroupIndexedEvent>()
        .Add<ToggledGroupIndexed>()
        .Add<ToggledGroupIndexed::ToggleLink>()
        .Add<ListView>()
        .Add<GridPages>()
        .Add<CategoryGridPage>();
    // UiInputHelper is added with the dialogs although its header lives under Data.
    assembly.Add<DialogButtonInfo>()
        .Add<Dialog1Button>()
        .Add<Dialog2Button>()
        .Add<Dialog3Button>()
        .Add<IndicatorIcon>()
        .Add<SystemUi>()
        .Add<SystemUiDialog>()
        .Add<UiInputHelper>();
    assembly.Add<LetterBoxAnchor>().Add<LetterBoxCamera>().Add<LetterBoxCanvasScaler>();
    assembly.Add<LocalizeBase>()
        .Add<Localize>()
        .Add<LocalizeRectTransformSetting>()
        .Add<LocalizeRectTransform>()
        .Add<LocalizeTextSettingEntry>()
        .Add<LocalizeTextSetting>();
    // The enum gets an entry too, as it is the type of a UiCurveAnimation field. Their base,
    // CurveAnimation, comes from the Data headers and is not added here.
    assembly.Add<UiAnimationType>().Add<UiCurveAnimation>().Add<UiAlphaAnimation>();
    assembly.Add<LoadRawImageSizeSetting>()
        .Add<LoadRawImage>()
        .Add<FadeTextureStreamItem>()
        .Add<FadeTextureStream>();
    assembly.Add<DebugPrint>().Add<DebugMenu>().Add<DebugPauseEditor>();
    assembly.Add<BackgroundRaycaster>().Add<BackgroundRaycastReciever>().Add<IgnoreRaycaster>().Add<ButtonSe>();
}
} // namespace Zurad
