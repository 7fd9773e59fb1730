#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSounds.h"

class FixtureFileBuilder;
class Texture2D;
struct SamplePicture;
struct SampleSound;
class MonoScript;
class Transform;
class Object;

// The sample application the main command runs: a bundle folder with the app's
// "Info.txt" and its "Data" folder, written from objects made in memory:
//
//   globalgamemanagers         the global managers the player loads at start-up
//                              (player, build, graphics, quality and time
//                              settings, input, tags, delayed calls, resources,
//                              start-up methods, the 3D and 2D physics
//                              settings, the script manager listing the sample
//                              script)
//   globalgamemanagers.assets  its preload data, the script asset of
//                              Sample.SampleBehaviour and the resource texts
//                              (SampleResourceTexts)
//   level0                     the scene: the game object "Sample" with its
//                              transform and the behaviour running that script
//                              (and, with its physics when asked, a die that
//                              falls onto a floor: Sample.Die)
//   resources.resource         the bytes of the resource sounds (the novel's
//                              bundle: its music, Ogg Vorbis, and its voice)
//   resources.assets           the resource pictures' files (the novel's
//                              bundle), read one at a time when asked for
//   sharedassets0.assets       the scene's (empty) preload data
//   roved default resources    the engine's built-in shaders
//   Raw/sample-movie.mkv       a short movie (SampleMovie.h)
//
// The engine's classes must be registered. Existing files are replaced. False
// with the reason in error when a file cannot be written.
bool WriteSampleBundle(const std::string& bundleFolder, std::string& error);
// Starts the app's scripts for the writer (once), so that behaviours' stored
// fields can be set on their managed instances.
void StartSampleWriterScripts();
// The sample's asset bundles and their manifest bundle, in <data folder>/Raw/bundles.
bool WriteSampleAssetBundles(const std::string& dataFolder, std::string& error);
// The visual-novel framework's sample files in <data folder>/Raw/adv: a server
// folder (plain and encoded files, paths.txt for roved-adv assets), a
// streaming-assets table and encoded texture, a bundle with its convert-file list.
bool WriteSampleAdvAssets(const std::string& dataFolder, std::string& error);
// The texts the sample's resource folders hold: (path without extension, text).
const std::vector<std::pair<std::string, std::string>>& SampleResourceTexts();

// The same bundle for any scene of scripts: one MonoScript per class of the one
// assembly (stored in the manager assets in the order given, and listed by the
// script manager), and the scene level0 that buildLevel fills; it gets the
// scripts in the order given and makes its objects with local IDs from 1.
struct BundleScript
{
    const char* nameSpace;
    const char* className;
    int32_t executionOrder = 0;
    // Another assembly than the bundle's (the script manager lists it too).
    const char* assembly = nullptr;
    // The assembly of a class the script's class derives from, when another: the
    // fields inherited from it are only read when the script manager lists it.
    const char* baseAssembly = nullptr;
};
using BundleLevelBuilder = std::function<void(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)>;
bool WriteScriptBundle(const std::string& bundleFolder, const char* assemblyName,
                       const std::vector<BundleScript>& scripts, const BundleLevelBuilder& buildLevel,
                       std::string& error);

// Objects the resource folders hold beside the texts, sounds and pictures (the
// app's prefabs), made in the manager assets while the scripts live: each root
// takes the ID nextResourceID gives just before it is made (the managers list the
// resources by them), its parts IDs of their own, away from those.
struct BundleResourceObject
{
    std::string path;
    Object* object;
};
using BundleResourceMaker =
    std::function<void(FixtureFileBuilder& managerAssets, const std::vector<MonoScript*>& scripts,
                       const std::function<int64_t()>& nextResourceID, std::vector<BundleResourceObject>& made)>;
void SetBundleResourceObjects(BundleResourceMaker maker);
// The bundle's identifier (Info.txt and the player settings; the player keeps the
// app's documents in a folder named for it). Empty: the sample's,
// kSampleBundleIdentifier.
void SetBundleIdentifier(std::string identifier);
inline constexpr const char kSampleBundleIdentifier[] = "com.example.roved.sample";
// The identifier of a novel of one's own, from its title: lower-case ASCII
// letters and digits kept, each run of other ASCII characters one "-", every
// other byte (a title in another script) in hexadecimal, so that novels with
// different titles keep different documents.
std::string NovelBundleIdentifier(const std::string& title);
// Whether the bundle's app runs in portrait (off: the sample turns to landscape).
void SetBundlePortrait(bool portrait);
// The texts (a model's files among them, their bytes as they are), the sounds
// and the picture files (a PNG's or JPEG's bytes) the resource folders hold
// (none when null), for the bundles written next; they must live until then.
void SetBundleResources(const std::vector<std::pair<std::string, std::string>>* texts,
                        const std::vector<SampleSound>* sounds,
                        const std::vector<std::pair<std::string, std::string>>* pictures);
// The scripts whose lines the player's terminal leaves to the log file (the
// bundle's Info.txt lists them, kLogFileOnlyScriptsInfoKey).
void SetBundleLogFileOnlyScripts(std::vector<std::string> scripts);

// Whether the scene level0 is written with type trees (off by default, as a
// player build writes it).
void SetSceneTypeTrees(bool typeTrees);

// The sample's camera and the quad its QuadDrawer script draws every frame with a
// material of a texture made in code.
void AddSampleQuadScene(FixtureFileBuilder& level, MonoScript& quadDrawerScript, MonoScript* skyTapsScript);
// A texture made in code, clamped, its pixels given row 0 at the bottom; null when
// it cannot be made.
Texture2D* AddPixelTexture(FixtureFileBuilder& level, int64_t id, const char* name, const SamplePicture& picture,
                           int32_t filterMode);
// The sample's background behind that scene: a sprite drawn by a SpriteRenderer.
void AddSampleSpriteBackground(FixtureFileBuilder& level, MonoScript* skyTapsScript);
// The text of a sample sprite shader of that name: the sprite's texture, times
// its vertex colour when tinted; opaque in the background queue, or blended
// over what lies behind it in the transparent queue. The sky's "Sample/Sprite"
// is opaque and untinted.
std::string SampleSpriteShaderText(const char* name, bool tinted, bool blended);
// The moon in that sky (SampleMoon.cpp; local IDs from 1500): a sprite with a
// legacy Animation that rises, calls Sample.Moon's OnMoonRisen and then glows.
void AddSampleMoon(FixtureFileBuilder& level, MonoScript& moonScript);
// Whether the sample is written with that scene (on by default), and whether its
// camera starts disabled (off by default; the benchmark's run without drawing).
void SetSampleQuadScene(bool withQuad);
void SetSampleCameraDisabled(bool disabled);
// Whether the bundle's cameras are written disabled (the novel's view camera too).
bool SampleCameraDisabled();
// Whether the quad hangs under "QuadRig", animated by its Animator's controller
// (off by default; SampleAnimatedQuad.cpp, local IDs from 2670).
void SetSampleAnimated(bool animated);
bool IsSampleAnimated();
void AddSampleQuadRig(FixtureFileBuilder& level, Transform& quad);
// Whether the scene has the skinned strip (off by default; SampleSkinnedStrip.cpp,
// local IDs from 2700): two bones skinning a quad that draws nothing.
void SetSampleSkinned(bool skinned);
bool IsSampleSkinned();
void AddSampleSkinnedStrip(FixtureFileBuilder& level);
// Whether the quad is lit (off by default): its material then takes the lit
// shader, and the scene gets a sun, a point light and three-colour ambient light.
void SetSampleLit(bool lit);
bool IsSampleLit();
const char* SampleLitShaderText();
void AddSampleLights(FixtureFileBuilder& level);
// The point light's game object AddSampleLights made last ("Lamp"), null before.
class GameObject;
GameObject* SampleLampObject();
// Whether the lit quad stands in the realtime GI room (off by default;
// SampleGIRoom.cpp, local IDs 60 and 61): the room is baked below the data folder
// (kSampleGIFolder, where the runtime looks for the sample scene's GI data), and
// the scene gets the lightmap settings with its GI mapping, realtime lightmaps on,
// and the light probes the quad takes its ambient light from.
inline constexpr const char kSampleGIFolder[] = "Assets/Scenes/GI/Sample";
void SetSampleGI(bool gi);
bool IsSampleGI();
bool WriteSampleGIData(const std::string& dataFolder, std::string& error);
void AddSampleGIRoom(FixtureFileBuilder& level);
// The Sample.GILamp behaviour on the lamp, which moves it and logs the GI figures.
void AddSampleGILamp(FixtureFileBuilder& level, MonoScript& lampScript);
// The sample's line of rich text in a dynamic font of its own, laid out and drawn
// by its TextDrawer script, and under it a novel text in the same font that its
// TextReveal script shows ten characters a second; false when the font file or
// a script of SampleTextLineScripts is missing.
const std::vector<BundleScript>& SampleTextLineScripts();
bool AddSampleTextLine(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts);
// Whether the sample's scene with the camera also shows that line (off by default).
void SetSampleTextLine(bool withText);

// The sample's GUI (SampleGuiOverlay.cpp), over the quad scene when asked: the
// OnGUI script Sample.GuiOverlay, and the camera's GUI layer showing a dark band
// (a GUITexture) and a GUIText.
void SetSampleGuiOverlay(bool withGui);
bool SampleGuiOverlayWanted();
void AddSampleGuiOverlay(FixtureFileBuilder& level, MonoScript& guiOverlayScript);
// The sample's dropped die and its floor (SampleDie.cpp; local IDs from 600), with
// the Sample.Die script; the sample drops it when asked (off by default).
void SetSamplePhysics(bool withPhysics);
void AddSampleDieScene(FixtureFileBuilder& level, MonoScript& dieScript);

// The sample's visual novel instead of the engine's sample (the main command
// asks): a bundle of its own (SampleNovelBundle.cpp) with the story's camera
// (local IDs 10 to 19), the scripts its scene uses (SampleNovel.cpp) and its
// objects in level0 (local IDs from 700). It is written as every novel is: the
// sample's novel is first written as an author's folder (WriteSampleNovelFolder),
// which is read as roved-novel reads one (AuthorFolder.h) into the bundle; the
// folder's input file of the taps that play it through goes into the bundle
// folder (Tools/run-player.sh passes it).
void SetSampleNovel(bool withNovel);
bool WriteSampleNovelBundle(const std::string& bundleFolder, std::string& error);

// What a novel's bundle holds besides its scene: the sheets and text files under
// the novel's folder (resource paths without extension), its sounds, its picture
// files (a PNG's or JPEG's bytes as they are), and what its manifest says.
inline constexpr const char kSampleNovelStartLabel[] = "*Start";
inline constexpr const char kSampleNovelTitle[] = "Roved Sample";
struct NovelSource
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<SampleSound> sounds;
    std::vector<std::pair<std::string, std::string>> pictures;
    // The name the title screen shows.
    std::string title = kSampleNovelTitle;
    // The label the title's New Game starts the story at.
    std::string startLabel = kSampleNovelStartLabel;
    // The screen the novel is made for, in pixels: the story's camera shows its
    // height, the views are laid out on it and the letter box fits it into the
    // device's screen (a screen higher than wide runs the app in portrait).
    int32_t screenWidth = kSampleNovelDesignWidth;
    int32_t screenHeight = kSampleNovelDesignHeight;
    // The seconds a choice waits for the reader before its first option is
    // taken (a countdown shows them); 0: choices wait as long as the reader does.
    float choiceTimeLimit = 0;
};
// The novel's bundle: the story's camera and scene, then the source's resources.
bool WriteNovelBundle(const NovelSource& source, const std::string& bundleFolder, std::string& error);
// The source the novel's scene is being written from (WriteNovelBundle sets it;
// a default source before).
const NovelSource& NovelSceneSource();
void SetNovelSceneSource(const NovelSource* source);
// The novel's folder under the resources, where the scene's launcher finds its chapter.
inline constexpr const char kNovelResourceFolder[] = "adv/novel";
inline constexpr const char kNovelChapterName[] = "novel";
const std::vector<BundleScript>& SampleNovelScripts();
// The story camera's object takes the raycasters of the story's taps.
void AddSampleNovelScene(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts, GameObject& storyCamera);
// The sample's novel as an author's folder: its manifest, its sheets (.tsv), its
// pictures (PNG), its music (Ogg Vorbis) and voice (WAV), the student's Marot2D
// files and the input file of its taps. False with the reason when a file
// cannot be written.
bool WriteSampleNovelFolder(const std::string& folder, std::string& error);
// The input file an author's folder may hold (taps by frame, as the player's
// --input-file reads them), and the name it takes in the sample's bundle folder.
inline constexpr const char kAuthorInputFile[] = "input.txt";
inline constexpr const char kSampleNovelInputFile[] = "NovelInput.txt";

// The app's screens instead of the sample (SampleApp.cpp; local IDs from 3000):
// the schedule (month pages that turn with a swipe, the entry form whose start
// field opens the native date wheel, the day-grouped entry list), the web page
// in the overlay between the top bars with the side menu that slides it, and the
// recycling list's sample; App.AppTranscript prints what they show. The bundle's
// web pages lie in its streaming assets, and the input file that plays the demo
// through is written into the bundle folder.
void SetSampleApp(bool withApp);
bool SampleAppWanted();
bool WriteSampleAppBundle(const std::string& bundleFolder, std::string& error);
inline constexpr const char kSampleAppInputFile[] = "AppInput.txt";

// The sample scene as the build settings list it, and its game object's name.
inline constexpr const char kSampleScenePath[] = "Assets/Scenes/Sample.roved";
inline constexpr const char kSampleGameObjectName[] = "Sample";

// The main of a bundle-writing tool: "<tool> <bundle folder>" starts the engine's
// classes, writes the bundle with write and answers the exit status (2 for a
// wrong command line, 1 when writing failed, with the reason on standard error).
using BundleWriter = bool (*)(const std::string& bundleFolder, std::string& error);
// What the usage text ("--help") says of the tool's own options: their synopsis
// before the common ones ("[--movie] ") and their lines.
struct BundleWriterUsage
{
    const char* options = "";
    const char* help = "";
};
// The graphics APIs the bundles' build settings list (engine renderer numbers:
// 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal); none by default. The tools take
// them as "--graphics-apis 16,11".
void SetBundleGraphicsAPIs(std::vector<int32_t> apis);
// What the bundles' player settings do when the app resigns active
// ("iosAppInBackgroundBehavior"): 0 pauses (the default), a negative value keeps
// running. The tools take it as "--background-behavior N".
void SetBundleBackgroundBehavior(int32_t behavior);
int RunBundleWriterTool(int argc, char** argv, BundleWriter write, const BundleWriterUsage& usage = {});
// What the tool runs: the engine started as for a tool, the writer called, the
// engine cleaned up; false with the writer's error.
bool WriteBundleWithEngine(const char* tool, const std::string& bundleFolder,
                           const std::function<bool(const std::string&, std::string&)>& write, std::string& error);
