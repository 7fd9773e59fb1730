#pragma once

// Every fixed text of the Marot2D runtime in one place: log lines and error
// messages, the shader and shader-property names the drawing and the shaders
// share, the words of motion files and the text form of JSON values. Format
// texts take composite-format items ({0}, {1}); the runtime, the shaders under
// Shaders/, the tools and the tests all take their texts from here.

#include <array>
#include <string_view>

namespace Marot2D::Vocabulary
{
// ---- Library ----

inline constexpr const char* kVersion = "1.0.0";
// Written once by Marot2DLibrary::Init with the product name, the version and an empty text.
inline constexpr const char* kBannerFormat = "{0} version {1} {2}";
inline constexpr const char* kProductName = "Marot2D";
// Appended to the format by Marot2DLog::PrintLine.
inline constexpr const char* kLineEnd = "\n";

// ---- Model file ----

inline constexpr const char* kWrongMagic = "Marot2D model: not a model file (the magic is not \"moc\")";
inline constexpr const char* kNumberTooLong = "Marot2D model: a variable-length number runs past four bytes";
inline constexpr const char* kBadBackReference = "Marot2D model: a back reference names no value read before it";
inline constexpr const char* kRefusedClass = "Marot2D model: class number {0} is not a value of the format";
inline constexpr const char* kRefusedReservedClass = "Marot2D model: class number 23 is reserved";
inline constexpr const char* kRefusedClassRange = "Marot2D model: class number {0} lies in the reserved range 29-47";
inline constexpr const char* kUnknownClass = "Marot2D model: unknown class number {0}, read as null";
inline constexpr const char* kVersionTooNew = "Marot2D model: format version {1} is newer than the supported {0}";
inline constexpr const char* kEndMarkerMissing = "Marot2D model: the end marker is missing; the model is not loaded";
// What the reader refuses beyond the format itself: sizes the data cannot hold,
// nesting that would exhaust the stack, and graphs whose indices or keyforms do
// not fit together.
inline constexpr const char* kLengthPastEnd = "Marot2D model: a length of {0} runs past the {1} bytes left";
inline constexpr const char* kNestingTooDeep = "Marot2D model: values nested deeper than {0}";
inline constexpr const char* kIndexPastPoints = "Marot2D model: mesh {0} has a triangle index outside its {1} points";
inline constexpr const char* kKeyformsShort = "Marot2D model: {0} has fewer keyform values than its pivots need";
inline constexpr const char* kBadPivots = "Marot2D model: parameter {0} has a pivot count its values cannot hold";
inline constexpr const char* kBadPivotValues =
    "Marot2D model: parameter {0} has pivot values that are not numbers or not in ascending order";
inline constexpr const char* kBadParameterRange =
    "Marot2D model: parameter {0} has a minimum, maximum or default that is not a number, or a minimum above its maximum";
inline constexpr const char* kBadGrid = "Marot2D model: warp deformer {0} has a negative or oversized grid";
inline constexpr const char* kDrawOrderOutOfRange = "Marot2D model: draw order {0} lies outside -{1}..{1}";
// The name of the extra mesh option in a mesh's option dictionary.
inline constexpr const char* kExtraOptionKey = "option";
// Clip lists name several drawables separated by this text.
inline constexpr const char* kClipSeparator = ",";
// The deformer identifier that stands for the model canvas.
inline constexpr const char* kRootDeformerName = "Marot2D.CanvasRoot";

// ---- Interpolation and deformation ----

inline constexpr const char* kTooManyCombinationsRule = "Marot2D: ---- too many interpolated parameters ----";
inline constexpr const char* kTooManyCombinations = "Marot2D: {0} pivot combinations, at most 64";
inline constexpr const char* kTooManyCombinationsSkip = "Marot2D: the object keeps its last shape this frame";
inline constexpr const char* kWarpOutsidePoint = "Marot2D: warp point ({0}, {1}) falls outside a grid without cells";
inline constexpr const char* kMissingTargetDeformer = "Marot2D: drawable target deformer {0} not found";
inline constexpr const char* kDrawDataFailed = "Marot2D: setting up the drawable failed";

// ---- Model ----

inline constexpr const char* kDeformerUpdateFailed = "Marot2D: a deformer failed to update: {0}";
inline constexpr const char* kDrawableUpdateFailed = "Marot2D: a drawable failed to update: {0}";
inline constexpr const char* kDrawOrderOutsideBuckets =
    "Marot2D: draw order {0} of {1} lies outside the draw-order range";
inline constexpr const char* kDrawBeforeUpdate = "Marot2D: the model is drawn before its first update";
inline constexpr const char* kDuplicateDrawable = "Marot2D: drawable identifier {0} is used twice; renamed";
inline constexpr const char* kDuplicateDeformer = "Marot2D: deformer identifier {0} is used twice";
// Prepended to a repeated drawable identifier until it is unique.
inline constexpr const char* kUniquePrefix = "_";
inline constexpr const char* kDrawParamsDropped = "Marot2D: drawing parameters dropped for a new draw mode";
inline constexpr const char* kUnknownDrawMode = "Marot2D: unknown draw mode {0}; the mode stays {1}";
inline constexpr const char* kLayerNeedsMeshMode = "Marot2D: SetLayer needs draw mode 1 (mesh drawing)";

// ---- Drawing ----

// The drawing shaders by material slot: group (normal 0, additive 4, multiplied 8,
// option matrix 12, option texture 16) plus variant (1: the shader-variant flag,
// premultiplied alpha; 2: clipped by a mask).
inline constexpr std::array<const char*, 20> kShaderNames{{
    "Marot2D/Normal",
    "Marot2D/Normal Premultiplied",
    "Marot2D/Normal Clipped",
    "Marot2D/Normal Premultiplied Clipped",
    "Marot2D/Additive",
    "Marot2D/Additive Premultiplied",
    "Marot2D/Additive Clipped",
    "Marot2D/Additive Premultiplied Clipped",
    "Marot2D/Multiplied",
    "Marot2D/Multiplied Premultiplied",
    "Marot2D/Multiplied Clipped",
    "Marot2D/Multiplied Premultiplied Clipped",
    "Marot2D/Option Matrix",
    "Marot2D/Option Matrix Premultiplied",
    "Marot2D/Option Matrix Clipped",
    "Marot2D/Option Matrix Premultiplied Clipped",
    "Marot2D/Option Texture",
    "Marot2D/Option Texture Premultiplied",
    "Marot2D/Option Texture Clipped",
    "Marot2D/Option Texture Premultiplied Clipped",
}};
inline constexpr const char* kMaskShaderName = "Marot2D/Mask";

inline constexpr const char* kMainTextureProperty = "_MainTex";
inline constexpr const char* kMaskTextureProperty = "_ClipTex";
inline constexpr const char* kClipMatrixProperty = "_ClipMatrix";
inline constexpr const char* kChannelColorProperty = "_ChannelColor";
inline constexpr const char* kMaskMatrixProperty = "_MaskMatrix";
inline constexpr const char* kMaskRectProperty = "_MaskRect";
inline constexpr const char* kOptionTextureProperty = "_OptionTex";
inline constexpr const char* kOptionMatrixProperty = "_OptionMatrix";
inline constexpr const char* kOptionFloat1Property = "_OptionFloat1";
inline constexpr const char* kOptionFloat2Property = "_OptionFloat2";

// Immediate drawing belongs inside one of these callbacks of a behaviour.
inline constexpr std::array<const char*, 2> kImmediateDrawMethods{{"OnRenderObject", "OnPostRender"}};
inline constexpr const char* kImmediateDrawOutsideRendering =
    "Marot2D: immediate drawing (draw mode 0) must run from OnRenderObject or OnPostRender";
inline constexpr const char* kShaderNotFound = "Marot2D: shader {0} is not in the build; its drawables are not drawn";
inline constexpr const char* kMaskLayoutFull = "Marot2D: {0} clip groups on one mask channel, at most 9";
inline constexpr const char* kRenderTexturesUnsupported =
    "Marot2D: render textures are not supported; clipping masks are not drawn";

// ---- Motions ----

// A track whose key starts with the visibility prefix sets its parameter without
// weight; one with the layout prefix is one of the six layout values.
inline constexpr const char* kVisibilityPrefix = "VISIBLE:";
inline constexpr const char* kLayoutPrefix = "LAYOUT:";
static_assert(std::string_view("LAYOUT:").size() == 7);
// Tested in this order; the first four give kinds 102 to 105, the last two 100 and 101.
inline constexpr std::array<const char*, 6> kLayoutNames{{"ANCHOR_X", "ANCHOR_Y", "SCALE_X", "SCALE_Y", "X", "Y"}};
inline constexpr const char* kFpsKey = "fps";
inline constexpr const char* kFadeInKey = "fadein";
inline constexpr const char* kFadeOutKey = "fadeout";
inline constexpr const char* kMotionValueNotANumber = "Marot2D motion: track {0} has a value that is not a number";
inline constexpr const char* kMotionTrackEmpty = "Marot2D motion: track {0} has no values and is left out";
inline constexpr const char* kMotionStepFailed = "Marot2D motion: {0}";
inline constexpr const char* kMotionFadeOutLog = "Marot2D motion: fade out of {1} ({0} playing)";
inline constexpr const char* kMotionStartLog = "Marot2D motion: start {0}";
inline constexpr const char* kMotionRemoveLog = "Marot2D motion: end {0}";

// ---- JSON ----

inline constexpr const char* kJsonCommaForValue = "a comma where a value is expected";
inline constexpr const char* kJsonLiteralCut = "a literal is cut short";
inline constexpr const char* kJsonUnicodeEscape = "\\u escapes are not supported";
inline constexpr const char* kJsonBackslashAtEnd = "a backslash ends the text";
inline constexpr const char* kJsonStringNotClosed = "a string is not closed";
inline constexpr const char* kJsonArrayNotClosed = "an array is not closed";
inline constexpr const char* kJsonColonBeforeKey = "a ':' comes before a key";
inline constexpr const char* kJsonKeyWithoutColon = "a key has no ':'";
inline constexpr const char* kJsonObjectNotClosed = "an object is not closed";
inline constexpr const char* kJsonTooDeep = "values are nested deeper than 256";
// The wrapping message: prefix, the line count, separator, the caught message.
inline constexpr const char* kJsonErrorPrefix = "Marot2D JSON: line ";
inline constexpr const char* kJsonErrorSeparator = ": ";
// The text form of lists and maps.
inline constexpr const char* kJsonListOpen = "[";
inline constexpr const char* kJsonListClose = "]";
inline constexpr const char* kJsonMapOpen = "{";
inline constexpr const char* kJsonMapClose = "}";
inline constexpr const char* kJsonIndentStep = "  ";
inline constexpr const char* kJsonKeySeparator = " : ";
inline constexpr const char* kJsonLineEnd = "\n";

// ---- Framework files (JSON keys) ----

// One key text per role across the description, expression, pose and physics
// files: the fade-in key is also the pose's fade key, the id key names
// parameters, parts and drawables everywhere.
inline constexpr const char* kFadeInJsonKey = "fadeIn";
inline constexpr const char* kFadeOutJsonKey = "fadeOut";
inline constexpr const char* kIdJsonKey = "id";
inline constexpr const char* kFileJsonKey = "file";
inline constexpr const char* kNameJsonKey = "name";
inline constexpr const char* kValueJsonKey = "value";
// Model description.
inline constexpr const char* kModelJsonKey = "model";
inline constexpr const char* kTexturesJsonKey = "textures";
inline constexpr const char* kMotionsJsonKey = "motions";
inline constexpr const char* kSoundJsonKey = "sound";
inline constexpr const char* kHitAreasJsonKey = "hitAreas";
inline constexpr const char* kExpressionsJsonKey = "expressions";
inline constexpr const char* kPoseJsonKey = "pose";
inline constexpr const char* kPhysicsJsonKey = "physics";
inline constexpr const char* kInitParamsJsonKey = "initParams";
inline constexpr const char* kInitPartsJsonKey = "initPartsVisible";
// Expression file and expression sets.
inline constexpr const char* kParamsJsonKey = "params";
inline constexpr const char* kCalcJsonKey = "calc";
inline constexpr const char* kDefaultJsonKey = "default";
inline constexpr const char* kCalcAdd = "add";
inline constexpr const char* kCalcMultiply = "mult";
inline constexpr const char* kCalcSet = "set";
inline constexpr const char* kExpressionSetDefaultKey = "DEFAULT";
inline constexpr const char* kExpressionSetFadeInKey = "FADE_IN";
inline constexpr const char* kExpressionSetFadeOutKey = "FADE_OUT";
inline constexpr const char* kExpressionSetMissingDefault = "Marot2D expression: {0} has no neutral value";
// Pose file.
inline constexpr const char* kPartsVisibleJsonKey = "partsVisible";
inline constexpr const char* kGroupJsonKey = "group";
inline constexpr const char* kLinkJsonKey = "link";
// Physics file; the third source type and the first target type are one word.
inline constexpr const char* kPhysicsItemsJsonKey = "items";
inline constexpr const char* kSetupJsonKey = "setup";
inline constexpr const char* kLengthJsonKey = "length";
inline constexpr const char* kResistanceJsonKey = "resistance";
inline constexpr const char* kMassJsonKey = "mass";
inline constexpr const char* kSourcesJsonKey = "sources";
inline constexpr const char* kTargetsJsonKey = "targets";
inline constexpr const char* kTypeJsonKey = "type";
inline constexpr const char* kScaleJsonKey = "scale";
inline constexpr const char* kWeightJsonKey = "weight";
inline constexpr std::array<const char*, 3> kPhysicsSourceTypes{{"x", "y", "angle"}};
inline constexpr std::array<const char*, 2> kPhysicsTargetTypes{{"angle", "angularSpeed"}};
inline constexpr const char* kPhysicsUnknownType = "Marot2D physics: unknown type {0}, read as {1}";

// ---- Framework parameters ----

inline constexpr const char* kEyeParamLeft = "EyeOpenL";
inline constexpr const char* kEyeParamRight = "EyeOpenR";
inline constexpr const char* kMouthParam = "MouthOpen";
// Idle sway: four swaying parameters, then the breath.
inline constexpr std::array<const char*, 4> kSwayParams{{"HeadTurn", "HeadTilt", "BodyTurn", "BodyLean"}};
inline constexpr const char* kBreathParam = "Breath";
// A pose part's visibility parameter: this prefix and the part ID.
inline constexpr const char* kPoseVisibilityPrefix = "VISIBLE:";

// ---- Framework model ----

inline constexpr const char* kMatrixNumberFormat = "{0,10:F4}";
inline constexpr const char* kMatrixLineEnd = "\n";
inline constexpr const char* kLoadModelLog = "Marot2D framework: load model {0}";
inline constexpr const char* kLoadTextureLog = "Marot2D framework: load texture {0}";
inline constexpr const char* kLoadMotionLog = "Marot2D framework: load motion {0}";
inline constexpr const char* kLoadExpressionLog = "Marot2D framework: load expression {0}";
inline constexpr const char* kLoadPhysicsLog = "Marot2D framework: load physics {0}";
inline constexpr const char* kLoadPoseLog = "Marot2D framework: load pose {0}";
inline constexpr const char* kLoadModelFailed = "Marot2D framework: the model could not be loaded";

// ---- Lip-sync ----

// The kana of each vowel (hiragana and katakana), in the order a, i, u, e, o, n.
inline constexpr std::array<const char*, 6> kVowelMembers{{
    "あかさたなはまやらわがざだばぱぁゃアカサタナハマヤラワガザダバパァャ",
    "いきしちにひみりぎじぢびぴぃイキシチニヒミリギジヂビピィ",
    "うくすつぬふむゆるぐずづぶぷぅゅウクスツヌフムユルグズヅブプゥュヴ",
    "えけせてねへめれげぜでべぺぇエケセテネヘメレゲゼデベペェ",
    "おこそとのほもよろをごぞどぼぽぉょオコソトノホモヨロヲゴゾドボポォョ",
    "んン",
}};
inline constexpr std::array<char16_t, 6> kVowels{{u'\u3042', u'\u3044', u'\u3046', u'\u3048', u'\u304A', u'\u3093'}};

// ---- Characters in the story ----

// The model-file suffix added to model and motion paths of a description.
inline constexpr const char* kModelFileSuffix = ".moc";
// The file types of a Marot2D graphic (the primary one loads the description's
// files along), and the extensions of its files.
inline constexpr const char* kFileType = "Marot2D";
inline constexpr const char* kFileTypeAlternative = "Marot2DModel";
inline constexpr std::array<const char*, 4> kFileExtensions{{".moc", ".model.json", ".exp.json", ".mtn"}};
// The group a character plays when nothing else is asked, and the greeting.
inline constexpr const char* kDefaultGroup = "Idle";
// An expression name that removes every expression.
inline constexpr const char* kClearExpression = "clear";
inline constexpr const char* kRootObjectName = "Marot2DRoot";
// The seed of the characters' random generator (their blinks), set with the
// story's hook: a story repeats exactly, as headless runs do.
inline constexpr int32_t kStoryRandomSeed = 20260;
inline constexpr const char* kDescriptionErrorPrefix = "Marot2D description ";
inline constexpr const char* kDescriptionErrorSeparator = ": ";
inline constexpr const char* kPathRefused = "the path {0} leads outside the description's folder";
inline constexpr const char* kNoSubFiles = "Marot2D character: the description has no files loaded with it";
inline constexpr const char* kEmptyGroup = "Marot2D character: motion group {0} is empty";
inline constexpr const char* kNoHook = "Marot2D character: no Marot2DForZurad in the scene; {0} is not shown";
inline constexpr const char* kNotFloatParameter = "Marot2D character: parameter {1} of type {0} is not a number";
inline constexpr const char* kMotionNotFoundSuffix = ": no such Marot2D motion or group";
inline constexpr const char* kExpressionNotFoundSuffix = ": no such Marot2D expression";
} // namespace Marot2D::Vocabulary
