#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a while (default
# 300 seconds each; Tools/run-fuzz.sh 60 for one minute each):
#   serialized-file  the serialized-file reader, from files of every readable format
#                    and the sample's scenes (a script component with stored fields,
#                    the GUI elements GUITexture and GUIText)
#   damaged-bundle   the player's loading of a bundle: the global managers, the
#                    first scene with the awake of its objects, a few frames on the
#                    null device; from
#                    the sample's data files (an input's first byte chooses the file
#                    it stands in for)
#   input-text       the headless input script and the keyboard's emoji test of
#                    typed bytes
#   bundle-stream    a bundle download fed through the stream operation in pieces
#                    (the first byte chooses their size); seeds from roved-bundle
#   adv-data         the visual-novel framework's readers: sheets, language sheets,
#                    the LZ decoder, save slot records, encoded files, asset cache
#                    tables, convert-file lists and the UI manager's record (an input's
#                    first byte chooses the reader)
#   adv-scenario     the scenario engine's readers: parameter save buffers and sheets,
#                    expressions, scenario and macro sheets, novel text, the jump
#                    manager's, the graphic manager's and the selection manager's save
#                    buffers, the gallery record and the whole system save record (the
#                    first byte chooses)
#   adv-settings     the setting tables: a chapter's setting sheets booted through the
#                    setting data manager, and tween requests (the first byte chooses)
#   tween-args       scenario tween cells parsed as tween requests, their argument
#                    tables run through the tween library's entry points for a few
#                    frames on an object with a colour
#   shader-text      the shader-text scanner and grammar and the build of the
#                    runtime shader, and the compiled program blob reader, from
#                    shader texts that use every construct
#   shader-asset     the Shader asset reader: its LZ4 program block with the
#                    table of programs, then the parse that loads them
#   web-text         raw response heads (as the platform's transfer judges them),
#                    response header text (as the transport and as scripts read it),
#                    the header checks and the URL and Q codec
#   cloud-data       the cloud services' readers: configuration and stored-value
#                    JSON, archived event files through pieces of several sizes,
#                    response heads with error texts, legacy user-id files (the
#                    first byte chooses)
#   image-decode     PNG and JPEG decoding into each output format, and the check
#                    a row at a time, which must take exactly what decodes
#   texture2d-reader the Texture2D reader in either byte order, then its pixel reads
#   procedural-data  procedural package texts (parsed, linked, evaluated small),
#                    output cache files and the stored forms of procedural materials
#                    and textures in either byte order (the first byte chooses);
#                    seeds from roved-procedural
#   block-decoder    the ETC, ETC2, PVRTC and ASTC software decoders
#   texture-kinds-reader the array and volume texture readers in either byte order,
#                    then mip rebuilds and blits of what was read
#   mesh-file        meshes in serialized files (plain, other byte order, older
#                    layouts through the converting read, compressed or raw) and
#                    what is done with a read mesh; seeds from roved-mesh-dump
#   physics-data     the 3D physics data: the kit's cooked triangle and convex meshes
#                    (loaded and queried), the physics manager's settings and the
#                    collider and rigid-body components in serialized files (the
#                    first byte chooses); seeds from roved-physics seeds
#   physics2d-data   the 2D physics data: the 2D settings and the box and polygon
#                    colliders in serialized files, and raw collider paths decomposed
#                    into Box2D polygons (the first byte chooses); seeds from
#                    roved-physics seeds2d
#   text-layout      rich-text markup and text layout over arbitrary text and settings
#   sprite-file      sprites in serialized files (plain, other byte order, the
#                    first stored vertex form), their awake and collider paths, and
#                    alpha images traced and triangulated; seeds from roved-sprite
#   audio-file       sound files through every decoder of the sound-system kit (WAV,
#                    AIFF, Ogg Vorbis, MPEG audio, tracker modules) as streams,
#                    samples and compressed samples, each played for a few blocks
#                    (the first byte picks the suggested type and the options);
#                    seeds from roved-audio-seeds
#   audio-objects    audio sources, listeners and clips read from a serialized file
#                    with type trees (older stored versions through the converting
#                    read), awoken, played and mixed for a few frames; seeds of its own
#   marot2d-model    Marot2D model files read and deformed at two parameter settings;
#                    seeds: the sample character in format versions 7 to 11
#   marot2d-motion   Marot2D motion files read and played into a model over frames
#   marot2d-json     the Marot2D JSON reader, its accessors and its text form
#   marot2d-framework  Marot2D character files: model descriptions, expressions and
#                    expression sets, poses and physics, each used on a model (the
#                    first byte picks the reader)
#   legacy-anim      stored legacy clips (either byte order) played in every wrap
#                    mode, and peers' network records of animation states; seeds of
#                    its own
#   anim-clip        clip constants as read from a file: their checks, then evaluation at
#                    fuzzed times, root motion and the humanoid evaluation of what they
#                    accept; seeds compiled by roved-anim
#   anim-controller  controller descriptions: read and built, then the state machines
#                    of what builds run for a few frames with changing parameters
#   game-service     the game service's answers as the kit reads them (sign-in,
#                    players, achievement descriptions, achievements, leaderboard
#                    scores as the first byte chooses; photos)
#   notification-payload push payloads as JSON: read, written and read again, parsed
#                    into the remote-notification record, user information converted
#                    to managed dictionaries and back
#   ui-canvas        canvas, canvas group and canvas renderer components read from a
#                    serialized file, awoken and drawn through two frames; seeds of
#                    its own and the sample's scene (its message-bar canvas)
#   ui-input         touch sequences (any finger ID, phase and kind; NaN and huge
#                    positions) through the event system's standalone input module
#                    over a small canvas of managed raw images; once every finger is
#                    lifted no pointer may stay tracked; seeds of its own
#   ui-graphics      image mesh population: random sprite rectangles, borders, pixels
#                    per unit, image types, fills and rect sizes; no endless tiling
#                    and no mesh of 65,000 vertices or more
#   ui-input-field   the input field's value: random UTF-16 set as text and typed on
#                    its touch keyboard under every content type, line type and
#                    limit; never half of a surrogate pair, never over the limit
#   novel-text       novel-text layout: tagged text, rectangle and font sizes, alignment,
#                    line-break settings and reveal lengths through the generator and
#                    the mesh fill, on a dynamic and a static font
#   ui-layout        roved-ui-demo's layout reader over any text: what it accepts has
#                    unique names, parents above, and scalers on canvases; seeds: the
#                    tool's example
#   legacy-net       what other peers send the legacy multiplayer layer: packets through
#                    every message handler (network manager as server and client,
#                    master-server client, connection tester), calls by name with
#                    every argument kind on views with a script, typed, table and
#                    view-ID reads, delta state, procedure frames and texts; seeds of
#                    its own
#   renderer-binding the attribute paths animation curves bind on renderers, through the
#                    material-slot and material-property bindings; seeds of its own
#   gi-data          the per-scene GI data readers (all eight kinds) through the GI
#                    stream over an engine file; seeds: roved-gi-bake's furnace
#   lighting-objects Light, RenderSettings, LightProbes and LightmapSettings read from
#                    serialized files (plain and with type trees), checked, awoken
#                    and used: render data, the settings applied, probe cells located
#                    and blended, the GI mapping's lookups and a scene merged and cut
#                    out; seeds of its own
#   app-text         what the app's scripts take from outside: the native picker's
#                    statements and answers (through the bridge and a date field),
#                    date texts and patterns, the web view's page messages (raw,
#                    escaped in an address, as an input statement) and the story
#                    hook's flag record alone and in a slot (the first byte chooses)
#   author-folder    the reader of an author's novel folder (roved-novel's): the input
#                    stands in for one file of the tutorial's folder or one it may add
#                    (the manifest, a TSV or CSV sheet, a picture, an Ogg, MP3 or WAV
#                    sound, a Marot2D file; the first byte chooses); every failed read
#                    must name a file and what was wrong
# Tools/run-fuzz.sh [seconds] [target...] runs only the targets named. Each target
# keeps its corpus in build-fuzz/corpus/<target>. Any crash or sanitizer report
# stops the run and leaves the input in build-fuzz/artifacts/, named after its
# target (<target>-crash-..., -leak-..., -timeout-...). --help prints this text.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0"
    exit 0
fi
seconds="${1:-300}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "the first argument is the seconds per target, a whole number (see --help), not '$seconds'" >&2
    exit 2
fi
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(serialized-file damaged-bundle input-text bundle-stream adv-data adv-scenario adv-settings tween-args shader-text shader-asset web-text image-decode texture2d-reader procedural-data block-decoder mesh-file texture-kinds-reader physics-data physics2d-data text-layout sprite-file audio-file audio-objects anim-clip anim-controller legacy-anim marot2d-model marot2d-motion marot2d-json marot2d-framework ui-canvas ui-input ui-graphics ui-input-field ui-layout novel-text game-service notification-payload lighting-objects gi-data cloud-data legacy-net renderer-binding app-text author-folder)
if ! command -v clang++ >/dev/null; then
    echo "clang++ is needed for the fuzzing targets (apt-get install clang)." >&2
    exit 1
fi
"$root/Tools/install-deps.sh"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROVED_BUILD_FUZZERS=ON -DROVED_SANITIZE=ON -DROVED_BUILD_TESTS=OFF -DROVED_BUILD_BENCHMARKS=OFF
# Only the binaries of the targets asked for (and the tools their seeds come from).
binaries=()
tools=()
for target in "${targets[@]}"; do
    extra=()
    case "$target" in
        serialized-file) binaries+=(SerializedFileFuzzer) tools+=(roved-serialized-fixtures roved-sample-data) ;;
        damaged-bundle) binaries+=(DamagedBundleFuzzer) tools+=(roved-sample-data) ;;
        input-text) binaries+=(InputTextFuzzer) ;;
        bundle-stream) binaries+=(BundleStreamFuzzer) tools+=(roved-bundle) ;;
        adv-data) binaries+=(AdvDataFuzzer) ;;
        adv-scenario) binaries+=(AdvScenarioFuzzer) ;;
        adv-settings) binaries+=(AdvSettingsFuzzer) ;;
        tween-args) binaries+=(TweenArgsFuzzer) ;;
        shader-text) binaries+=(ShaderTextFuzzer) ;;
        shader-asset) binaries+=(ShaderAssetReaderFuzzer) ;;
        web-text) binaries+=(WebTextFuzzer) ;;
        image-decode) binaries+=(ImageDecodeFuzzer) tools+=(roved-texture-seeds) ;;
        texture2d-reader) binaries+=(Texture2DReaderFuzzer) tools+=(roved-texture-seeds) ;;
        procedural-data) binaries+=(ProceduralDataFuzzer) tools+=(roved-procedural) ;;
        block-decoder) binaries+=(BlockDecoderFuzzer) tools+=(roved-texture-seeds) ;;
        mesh-file) binaries+=(MeshFileFuzzer) tools+=(roved-mesh-dump) ;;
        physics-data) binaries+=(PhysicsDataFuzzer) tools+=(roved-physics) ;;
        physics2d-data) binaries+=(Physics2DDataFuzzer) tools+=(roved-physics) ;;
        texture-kinds-reader) binaries+=(TextureKindsReaderFuzzer) ;;
        text-layout) binaries+=(TextLayoutFuzzer) ;;
        sprite-file) binaries+=(SpriteFileFuzzer) tools+=(roved-sprite) ;;
        audio-file) binaries+=(AudioFileFuzzer) tools+=(roved-audio-seeds) ;;
        audio-objects) binaries+=(AudioObjectsFuzzer) ;;
        marot2d-model) binaries+=(Marot2DModelFuzzer) tools+=(roved-marot2d) ;;
        marot2d-motion) binaries+=(Marot2DMotionFuzzer) tools+=(roved-marot2d) ;;
        marot2d-json) binaries+=(Marot2DJsonFuzzer) ;;
        marot2d-framework) binaries+=(Marot2DFrameworkFuzzer) ;;
        anim-clip) binaries+=(AnimationClipFuzzer) tools+=(roved-anim) ;;
        anim-controller) binaries+=(ControllerDescriptionFuzzer) ;;
        legacy-anim) binaries+=(LegacyAnimationFuzzer) ;;
        ui-canvas) binaries+=(UICanvasFuzzer) tools+=(roved-sample-data) ;;
        ui-input) binaries+=(UIInputFuzzer) ;;
        ui-graphics) binaries+=(UIGraphicsFuzzer) ;;
        ui-input-field) binaries+=(UIInputFieldFuzzer) ;;
        novel-text) binaries+=(NovelTextFuzzer) ;;
        ui-layout) binaries+=(UILayoutFuzzer) tools+=(roved-ui-demo) ;;
        game-service) binaries+=(GameServiceFuzzer) ;;
        notification-payload) binaries+=(NotificationPayloadFuzzer) ;;
        app-text) binaries+=(AppTextFuzzer) ;;
        lighting-objects) binaries+=(LightingObjectsFuzzer) ;;
        gi-data) binaries+=(GIDataFuzzer) tools+=(roved-gi-bake) ;;
        cloud-data) binaries+=(CloudDataFuzzer) ;;
        legacy-net) binaries+=(LegacyNetFuzzer) ;;
        renderer-binding) binaries+=(RendererBindingFuzzer) ;;
        author-folder) binaries+=(AuthorFolderFuzzer) tools+=(roved-audio-seeds) ;;
    esac
done
[ ${#binaries[@]} -eq 0 ] || cmake --build "$build" --target "${binaries[@]}"
# The seeds come from the regular build's tools.
if [ ${#tools[@]} -gt 0 ]; then
    cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
    cmake --build "$root/build" --target "${tools[@]}"
fi

# Writes the target's seeds into the folder.
seed_serialized_file() {
    "$root/build/Tools/SerializedFile/roved-serialized-fixtures" "$1" >/dev/null
    # A script component with stored fields: the sample's scene, with and without type trees.
    local sample
    sample="$(mktemp -d)"
    "$root/build/Tools/SampleData/roved-sample-data" "$sample/plain"
    "$root/build/Tools/SampleData/roved-sample-data" --type-trees "$sample/trees"
    cp "$sample/plain/Data/level0" "$1/script-component-level0"
    cp "$sample/trees/Data/level0" "$1/script-component-level0-type-trees"
    # The legacy GUI elements' stored forms (a GUITexture and a GUIText), with and without type trees.
    "$root/build/Tools/SampleData/roved-sample-data" --gui "$sample/gui"
    "$root/build/Tools/SampleData/roved-sample-data" --gui --type-trees "$sample/gui-trees"
    cp "$sample/gui/Data/level0" "$1/gui-elements-level0"
    cp "$sample/gui-trees/Data/level0" "$1/gui-elements-level0-type-trees"
    # A skinned renderer with its bones and skinned mesh.
    "$root/build/Tools/SampleData/roved-sample-data" --skinned "$sample/skinned"
    cp "$sample/skinned/Data/level0" "$1/skinned-renderer-level0"
    # The shader table among the managers, and the built-in shaders.
    cp "$sample/plain/Data/globalgamemanagers" "$1/sample-globalgamemanagers"
    cp "$sample/plain/Data/roved default resources" "$1/sample-default-resources"
    rm -rf "$sample"
}
seed_physics_data() {
    "$root/build/Tools/Physics/roved-physics" seeds "$1" >/dev/null
}
seed_physics2d_data() {
    "$root/build/Tools/Physics/roved-physics" seeds2d "$1" >/dev/null
}
seed_input_text() {
    printf '20 began 1 100 100; 21 ended 1 100 100; 40 type hello %%3B world; 45 keyboard-done; 60 orient 3\n' >"$1/script"
    printf '1 type ok \xF0\x9F\x98\x80 1\xE2\x83\xA3 \xC2\xA9; 2 keyboard-cancel\n' >"$1/emoji"
}
seed_image_decode() {
    "$root/build/Tools/Textures/roved-texture-seeds" "$1" images
}
seed_texture2d_reader() {
    "$root/build/Tools/Textures/roved-texture-seeds" "$1" texture2d
}
seed_procedural_data() {
    local work
    work="$(mktemp -d)"
    "$root/build/Tools/Procedural/roved-procedural" --write-sample "$work/sample" >/dev/null
    { printf '\x00'; cat "$work/sample"; } >"$1/package-sample"
    "$root/build/Tools/Procedural/roved-procedural" "$work/sample" --graph Marble --size 16 --cache "$work" >/dev/null
    local file
    file="$(find "$work" -name '*.cache' | head -n 1)"
    [ -z "$file" ] || { printf '\x01'; cat "$file"; } >"$1/cache-file"
    rm -rf "$work"
}
seed_block_decoder() {
    "$root/build/Tools/Textures/roved-texture-seeds" "$1" blocks
}
seed_damaged_bundle() {
    local sample
    sample="$(mktemp -d)"
    "$root/build/Tools/SampleData/roved-sample-data" "$sample"
    local index=0
    for name in globalgamemanagers globalgamemanagers.assets level0 sharedassets0.assets; do
        { printf "\\x0$index"; cat "$sample/Data/$name"; } >"$1/$name"
        index=$((index + 1))
    done
    rm -rf "$sample"
}
seed_bundle_stream() {
    local work
    work="$(mktemp -d)"
    local index=0
    for compression in stored lz4 lzma streamed; do
        printf "name seed\ncompression %s\ntext seed/a.txt first\ntext seed/b.txt second\n" "$compression" \
            >"$work/$compression.txt"
        "$root/build/Tools/Bundle/roved-bundle" build "$work/$compression.txt" "$work/$compression.bundle" >/dev/null
        { printf "\\x0$index"; cat "$work/$compression.bundle"; } >"$1/$compression"
        index=$((index + 1))
    done
    rm -rf "$work"
}
seed_adv_scenario() {
    printf '\x00\x02\x00\x00\x00\x01\x00\x00\x00\x05Param\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$1/buffer"
    printf '\x01n+=Random(1,6)*2 >= 3 && !(s=="ab") || Item[sword].count%%2==1' >"$1/expression"
    printf '\x02Label\tType\tValue\tFileType\nx\tInt\t4\t\nx\tFloat\t\tSystem\ny\tNumber\ttrue\n' >"$1/params"
    printf '\x03Command\tArg1\tPageCtrl\tText\n*M\tdef\n%%Arg1\nEndMacro\n*start\t1\nM\t&n\n**local\n\t\t2.5\thi &s\n' >"$1/scenario"
    # A fresh installation's system save record: magic and version, empty read and
    # selected histories, the default configuration, an empty gallery, no system parameters.
    printf '\x0bSyst\x03\x00\x00\x00''\x00\x00\x00\x00\x00\x00\x00\x00''\x00\x00\x00\x00\x00\x00\x00\x00'\
'\x00\x00\x00\x00''\x00\x01\x01\x00\x01''\x00\x00\x00\x3f\x00\x00\x00\x3f\x9a\x99\x99\x3e\x00\x00\x80\x3f'\
'\x00\x00\x00\x3f\x00\x00\x00\x3f\x00\x00\x00\x3f\x00\x00\x40\x3f''\x00\x00\x00\x00\x00\x00\x00\x00\x00'\
'\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00''\x02\x00\x00\x00\x00\x00\x00\x00' >"$1/system-save"
}
seed_adv_settings() {
    printf '\x00Label\tType\tFileName\tPivot\tScale\tConditional\tThumbnail\tCgCategory\tFileType\tScenarioLabel\n'\
'bg\tBg\ta\tBottom\t2\t\tt1\tA\t\t*s\n\t\tb\t(0.1,0.2)\t\tn>1\n//c\nev\t1\t../x\t\t\t\tt1\t\tmodel\t**local\n' >"$1/sheets"
    printf '\x01MoveTo\nx = 1  y=2 local true\nlinear\nPingPong=3' >"$1/tween"
}
seed_tween_args() {
    printf 'MoveTo\nx=1 y=2 time=0.2 local true\nSineInOut\n' >"$1/move"
    printf 'PunchPosition\ny 0.3 time 0.5\n\n' >"$1/punch"
    printf 'ColorTo\ncolor=red a=0.5 time=0.1\n99\nPingPong 2' >"$1/color"
    printf 'ShakeRotation\nx=10 speed=0\nnope\n' >"$1/shake"
    printf 'Stop\n\n\n' >"$1/stop"
}
seed_adv_data() {
    printf '\x00Name,Age,Name\n//c,1\nAlice, 30 ,#ff000080\n' >"$1/sheet"
    printf '\x01Key\tEnglish\tFrench\nHello\tHi {0}\tSalut\n' >"$1/language"
    printf '\x02\x0c\x00\x00\x00\x02abc\x86\x02' >"$1/lz"
    printf '\x05Cach\x02\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x0ehttp://h/a.txt\x00\x00\x00\x00\x03/c1' >"$1/cache-table"
    printf '\x06cnfl\x00\x00\x00\x00\x01\x00\x00\x00\x03iOS\x00\x00\x00\x00\x00\x00\x00\x00' >"$1/convert-list"
    printf '\x08\x00\x00\x00\x00\x01\x00' >"$1/ui-manager"
    printf '\x03Save\x06\x00\x00\x00\x01t\x00\x00\x00\x00\x00\x00\x00\x00\x02*a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$1/slot"
}

seed_shader_text() {
    cp "$root/Tools/Fuzz/ShaderTextSeeds/"*.shader "$1/"
}
# A shader whose program 0 comes from a one-entry block (LZ4: one literal run).
seed_shader_asset() {
    local text='Shader "S" { SubShader { Pass { Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } } } } }'
    {
        printf '\x00\x00\x00\x00'
        printf "\\x$(printf %02x ${#text})\x00\x00\x00%s" "$text"
        for ((pad = ${#text}; pad % 4 != 0; pad++)); do printf '\x00'; done
        printf '\x00\x00\x00\x00'
        printf '\x10\x00\x00\x00\x12\x00\x00\x00'
        printf '\xf0\x01\x01\x00\x00\x00\x0c\x00\x00\x00\x04\x00\x00\x00\x01\x02\x03\x04'
        printf '\x00\x00'
        printf '\x00\x00\x00\x00\x01\x00\x00\x00'
    } >"$1/shader"
}
# A 2x2, two-slice RGBA32 array and a 2x2x2 RGBA32 volume, one mip each, little-endian.
seed_texture_kinds_reader() {
    local header='\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00\x20\x00\x00\x00'
    local settings='\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    local pixels
    pixels="$(printf '\\x%02x' $(seq 1 32))"
    printf "\x00${header}${settings}\x00\x00\x00\x00\x01\x00\x00\x00\x20\x00\x00\x00${pixels}" >"$1/array"
    printf "\x02${header}${settings}\x01\x00\x00\x00\x20\x00\x00\x00${pixels}" >"$1/volume"
}
seed_mesh_file() {
    "$root/build/Tools/Meshes/roved-mesh-dump" --write-samples "$1" >/dev/null
}

seed_text_layout() {
    # Four setting bytes (size, width, height, flags), then UTF-16LE markup.
    printf '\020\046\377\004<\000b\000>\000a\000 \000a\000<\000/\000b\000>\000' >"$1/bold"
    printf '\020\000\377\001<\000q\000u\000a\000d\000 \000s\000i\000z\000e\000=\0003\0002\000>\000' >"$1/quad"
}
seed_novel_text() {
    # Font, size, alignment, width/4, height/4, wrap, rules, spacing, bitmap size,
    # text length/2, the text, then four reveal lengths.
    local text='Welcome <ruby=toukyou>to</ruby> <b>bold</b>, <u>under</u> and <s>struck</s> text.'
    { printf '\000\024\000\113\020\001\001\000\000'; printf "\\$(printf '%03o' $(( ${#text} / 2 )))"; printf '%s' "$text"; printf '\003\011\040\177'; } >"$1/tags"
    { printf '\001\010\004\040\010\003\000\004\020\010'; printf 'ab, cd-ef\342\200\224gh\343\201\202ij'; printf '\001\002\377\000'; } >"$1/static"
}
seed_sprite_file() {
    "$root/build/Tools/Meshes/roved-sprite" --write-samples "$1" >/dev/null
    # A 6 x 5 alpha image with a hole.
    printf 'ALPH\x06\x05\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff' >"$1/alpha"
}

seed_audio_file() {
    local tones
    tones="$(mktemp -d)"
    "$root/build/Tools/Audio/roved-audio-seeds" "$tones" 0.1
    for file in "$tones"/*; do
        { printf '\x00'; cat "$file"; } >"$1/$(basename "$file")"
    done
    rm -rf "$tones"
}
seed_marot2d_model() {
    local sample
    sample="$(mktemp -d)"
    for version in 7 8 9 10 11; do
        "$root/build/Tools/Marot2D/roved-marot2d" write-sample "$sample" --version "$version" >/dev/null
        cp "$sample/character.moc" "$1/sample-v$version.moc"
    done
    rm -rf "$sample"
}
seed_marot2d_motion() {
    local sample
    sample="$(mktemp -d)"
    "$root/build/Tools/Marot2D/roved-marot2d" write-sample "$sample" >/dev/null
    cp "$sample"/motions/*.moc "$1/"
    rm -rf "$sample"
    printf '# c\r\n$fps=24\r\n$fadein:A=200\nA =0,-.5,1\nVISIBLE:B=1\nLAYOUT:X=3\n$fadeout=-1\nC=1,x\n' >"$1/settings"
}
seed_marot2d_json() {
    printf '{"model": "a.moc", "textures": ["t0.png", "t1.png"], "layout": {"x": -0.5, "width": 2.0},\n'\
' "flag": true, "none": null, "list": [1, [2, {"k": "v\\t\\/"}]], "empty": []}' >"$1/description"
}
seed_marot2d_framework() {
    printf '\x00{"model": "student", "textures": ["tex/0.png", "../1.png"], "pose": "pose.json",'\
' "motions": {"Idle": [{"file": "idle", "sound": "hi.wav", "fadeIn": 500}]},'\
' "expressions": [{"name": "smile", "file": "smile.exp.json"}], "physics": "physics.json"}' >"$1/description"
    printf '\x01{"fadeIn": 300, "params": [{"id": "A", "value": 3, "calc": "set"},'\
' {"id": "B", "value": 4, "calc": "mult", "default": 0}, {"id": "MouthOpen", "value": 1}]}' >"$1/expression"
    printf '\x02{"DEFAULT": {"params": {"A": 1}}, "smile": {"FADE_IN": 200, "params": {"A": 4}}}' >"$1/expression-set"
    printf '\x03{"fadeIn": 500, "partsVisible": [{"group": [{"id": "ArmA", "link": ["Sleeve"]}, {"id": "ArmB"}]}]}' >"$1/pose"
    printf '\x04{"items": [{"setup": {"length": 0.3, "resistance": 0.5, "mass": 0.1},'\
' "sources": [{"id": "HeadTurn", "type": "x", "scale": 0.1, "weight": 1}],'\
' "targets": [{"id": "A", "type": "angle", "scale": 1, "weight": 0.5}]}]}' >"$1/physics"
}

# Compiled clips, each after four float times (previous, current, target, speed)
# and a byte of choices.
seed_anim_clip() {
    local work
    work="$(mktemp -d)"
    printf 'clip Walk length 2 loop\nMotionT.x 0:0:1:1 2:2:1:1\nMotionQ.y 0:0 1:0.2 2:0\nMotionQ.w 0:1\nflat 0:4\n' >"$work/walk.txt"
    printf 'clip Step length 1 bake-y\nRootT.x 0:0:1:1 1:1:1:1\nRootT.y 0:1 0.5:0.9 1:1\nRootQ.y 0:0 1:0.2\nLeftFootT.y 0:-0.9 0.5:-0.6 1:-0.9\nRightFootT.y 0:-0.7 1:-0.7\nLeft Arm Down-Up 0:0 1:1\nSpineTDOF.x 0:0.1\n' >"$work/step.txt"
    local prefix='\x00\x00\x00\x3f\x66\x66\x86\x3f\x00\x00\x80\x3f\x00\x00\x80\x3f\x02'
    for name in walk step; do
        "$root/build/Tools/Animation/roved-anim" clip "$work/$name.txt" --write-constant "$work/$name.bin" >/dev/null
        "$root/build/Tools/Animation/roved-anim" clip "$work/$name.txt" --sample 30 --write-constant "$work/$name-sampled.bin" >/dev/null
        { printf "$prefix"; cat "$work/$name.bin"; } >"$1/$name"
        { printf "$prefix"; cat "$work/$name-sampled.bin"; } >"$1/$name-sampled"
    done
    rm -rf "$work"
}

# The sample controller and one with every statement.
seed_anim_controller() {
    cp "$root/Tools/Animation/controller.txt" "$1/sample"
    printf 'parameter float Speed 0.5\nparameter int Count 2\nparameter bool On\nparameter trigger Go\n'\
'state Idle clip A default speed 2 speed-parameter Speed\nstate Move blend1d Speed A@0 B@1 mirror cycle 0.2\n'\
'state Turn directional Speed Speed A@0,0 B@1,0 Bob@0,1 keep\nstate Mix direct normalize A@Speed B@Speed\n'\
'transition Idle -> Move duration 0.2 interrupt 3 ordered when Go and Speed > 0.1\n'\
'transition Move -> Turn exit 0.75 duration 0.1 normalized when Count == 2\ntransition Turn -> Mix exit 1.5 when !On\n'\
'transition any -> Idle duration 0 self when Count != 2 and Speed < 2\n'\
'layer Upper weight 0.5 additive\nstate B clip B\nstate A clip A\ntransition B -> A exit 0.5 offset 0.25\n' >"$1/every-statement"
}

seed_legacy_anim() {
    ROVED_LEGACY_ANIM_SEEDS="$1" "$build/Tools/Fuzz/LegacyAnimationFuzzer"
}

seed_ui_canvas() {
    ROVED_UI_CANVAS_SEEDS="$1" "$build/Tools/Fuzz/UICanvasFuzzer"
    local sample
    sample="$(mktemp -d)"
    "$root/build/Tools/SampleData/roved-sample-data" --novel "$sample"
    cp "$sample/Data/level0" "$1/sample-level0"
    rm -rf "$sample"
}

seed_ui_layout() {
    "$root/build/Tools/UI/roved-ui-demo" --example >"$1/example"
}
seed_ui_input() {
    ROVED_UI_INPUT_SEEDS="$1" "$build/Tools/Fuzz/UIInputFuzzer"
}

# Seeds: content type, line type, limit, keyboard flag, then UTF-16 little-endian.
seed_ui_input_field() {
    # A name with a pair (U+1F600) set as text, limit 4.
    printf '\x05\x00\x04\x00A\x00l\x00=\xd8\x00\xdei\x00' >"$1/name-pair"
    # Digits and a lone high surrogate typed on an integer field's keyboard.
    printf '\x02\x00\x00\x011\x00-\x00\x00\xd82\x00' >"$1/integer-typed"
    # A multi-line submit field whose keyboard text breaks a line.
    printf '\x00\x01\x00\x01a\x00\n\x00b\x00' >"$1/submit-break"
}

# Seeds in the reader's form: a flag byte under 200 then a small value, per field.
seed_ui_graphics() {
    # Sliced 32 x 32 with 8-pixel borders at 100 per unit in a 10 x 40 rect.
    printf '\x00\x00\x00\x00\x00\x80\x00\x80\x00\x20\x00\x20\x00\x20\x00\x20\x00\x40\x01\x00\x00\x00\x01\x01\x00\x00\x0a\x00\x28' >"$1/sliced"
    # Tiled with a tiny tile in a large rect.
    printf '\x00\x00\x00\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x02\x00\x00\x00\x01\x01\x00\x00\xff\x00\xff' >"$1/tiled"
    # Radial 360 fill, origin 9, amount 0.6.
    printf '\x00\x00\x00\x00\x00\x80\x00\x80\x00\x00\x00\x00\x00\x00\x00\x00\x00\x40\x03\x04\x00\x60\x09\x01\x01\x00\x00\x40\x00\x40' >"$1/radial"
}

seed_audio_objects() {
    ROVED_AUDIO_OBJECTS_SEEDS="$1" "$build/Tools/Fuzz/AudioObjectsFuzzer"
}

seed_lighting_objects() {
    ROVED_LIGHTING_SEEDS="$1" "$build/Tools/Fuzz/LightingObjectsFuzzer"
}

seed_gi_data() {
    local baked kind file
    baked="$(mktemp -d)"
    "$root/build/Tools/GIBake/roved-gi-bake" "$root/Tools/GIBake/samples/furnace.txt" "$baked" >/dev/null
    kind=0
    for extension in iws.neo vis rsc.neo caw rgb ecm rpc.neo pos; do
        for file in "$baked"/*/*."$extension"; do
            printf "\\$(printf '%03o' "$kind")" >"$1/$extension"
            cat "$file" >>"$1/$extension"
        done
        kind=$((kind + 1))
    done
    rm -rf "$baked"
}

seed_cloud_data() {
    printf '\000{"analytics":{"enabled":true,"max_num_in_group":30},"userid":"a\\u0041"}' >"$1/json"
    printf '\001(1){"type":"appStart"}\n{"ts":1}\n(x)plain\n(7)\n(2)cut' >"$1/archive"
    printf '\002HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nETag: "v1"\nbroken\n\000404 Not Found' >"$1/head"
    printf '\003{"userid":"first","userid":"second"}' >"$1/legacy"
}

# The first byte chooses: 0 packets (the next byte's low bit: 1 as server, 0 as
# client), 1 calls by name (next: role bit 0x80, timestamp bit 0x40, unused last
# bits; then the name's index and the call's bits), 2 master-server (0) or tester (1)
# packets, 3 typed reads, 4 view IDs, 5 delta state (its next byte the previous
# record's size), 6 procedure frames.
seed_legacy_net() {
    printf '\000\000\033\000\000\000\000\000\000\011\304\177\000\001\000' >"$1/client-state"
    printf '\000\001\177\100\012\000\000\000\000' >"$1/server-state"
    printf '\000\000\201\000\000\000\001\000\000\000\000\000\000\000\003\000\000\000\062\000\000\000\002\000\000\000\004\000\000\000\005' >"$1/welcome"
    printf '\000\001\207\376\377\377\200\017\240\203\000\000\000\001' >"$1/relayed-join"
    printf '\000\001\202\377\377\377\377\000\000\377\377\377\377' >"$1/drop-buffered"
    printf '\001\200\004\000\001\040\000\000\000\001\000\000\000\004hi' >"$1/call-everything"
    printf '\001\300\005\000\001\000\000\000\002\000\000\000\000' >"$1/call-arrays"
    printf '\001\200\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\377' >"$1/instantiate"
    printf '\001\000\003\100\012' >"$1/destroy"
    printf '\002\000\116\000\000\000\001\000\000\000\001A\002\000\000\000\001\000\000\000\007\001\000\000\000\024' >"$1/master-reply"
    printf '\002\000\311\200\377\377\376\133\222\200\377\377\376\303\125' >"$1/master-redirect"
    printf '\002\001\154\011' >"$1/tester-type"
    printf '\003\123\377\000\001\002\003\004\005\006\007\010\011\012' >"$1/typed"
    printf '\004\010\024\240\000\100\000\377\377' >"$1/view-ids"
    printf '\005\004\011\000\000\000\200\000\000\000\001' >"$1/delta"
    printf '\006\000\000\000\000\030\377\000\000\000\002\000\000\000\000' >"$1/procedure"
}

seed_web_text() {
    printf 'Status: HTTP/1.1 200 no error\nContent-Type: text/plain; charset="utf-8"\nX-Empty:   \nbroken line\n' >"$1/head"
    printf 'a b%%41+c%%G1%%4\r\n\tfolded: "quoted \\" value"\r\n' >"$1/codec"
    # Raw response heads as a server sends them: an interim head, a repeated and a
    # conflicting length, one too large for 64 bits, one cut off.
    printf 'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\nContent-Length: 5\r\n\r\nhello' >"$1/raw-lengths"
    printf 'HTTP/1.1 200 OK\r\nContent-Length: 4\r\ncontent-length: 9\r\n\r\n' >"$1/raw-conflict"
    printf 'HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 18446744073709551617\r\n\r\n' >"$1/raw-huge"
    printf 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-A:b\r\nContent-Len' >"$1/raw-cut"
}

seed_renderer_binding() {
    printf 'm_Materials.Array.data[2]' >"$1/material-slot"
    printf 'm_Materials.Array.data[-5]' >"$1/negative-slot"
    printf 'material._Color.a' >"$1/colour-component"
    printf 'material._Glossiness' >"$1/float"
    printf 'material._Color.q' >"$1/bad-letter"
}

seed_game_service() {
    # The first byte chooses the answer: 0 sign-in, 1 players, 2 descriptions,
    # 3 achievements, 4 scores, 5 a photo.
    printf '\x00{"playerID":"G:1","alias":"Ann","underage":true}' >"$1/sign-in"
    printf '\x01{"players":[{"playerID":"G:2","alias":"Bo"},{"playerID":7},[]]}' >"$1/players"
    printf '\x02{"descriptions":[{"identifier":"a","title":"T","hidden":1,"maximumPoints":1e300,"image":"/i.png"}]}' >"$1/descriptions"
    printf '\x03{"achievements":[{"identifier":"a","percentComplete":"50","completed":true,"lastReportedDate":-1e30}]}' >"$1/achievements"
    printf '\x04{"scores":[{"playerID":"G:1","value":9223372036854775807,"rank":-1,"date":1.5}],"maxRange":-2,"title":"Top","localPlayerScore":{"value":-4294967296}}' >"$1/scores"
    printf '\x05\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\xff\xff\xff\xff\x00\x00\x00\x20' >"$1/photo"
}

seed_notification_payload() {
    printf '{"aps":{"alert":{"body":"Hi","show-view":false},"badge":3,"sound":"bell.caf"},"level":[1,2.5,true,"x"]}' >"$1/dictionary-alert"
    printf '{"aps":{"alert":"text","badge":1},"deep":{"a":{"b":{"c":[{"d":{}}]}}},"big":9223372036854775807}' >"$1/text-alert"
}

# The first byte chooses: 0 the picker (idiom, show: odd for items, the count in the
# top bits; the first line the items' stem or the field's label, then statements and
# "!" or "?" answers), 1 dates (ticks, seconds, months as 8 bytes each, a pattern, NUL,
# a text), 2 a page's message, 3 the flag record (its length plus one, the record,
# then a slot's custom data).
seed_app_text() {
    printf '\000\000\0002016-10-31 09:05\npick 2016-10-31 10:30\n' >"$1/field-pick"
    printf '\000\001\141item\npick-row 2\npicker-outside\n!12x\n?\n' >"$1/pad-items"
    printf '\000\000\001\n!-62135596800\n!9223372036854775807\n' >"$1/huge-answers"
    printf '\001\010\300\000\000\000\000\000\000\000\000\000\000\130\001\000\000\177\377\377\377\377\377\377\377yyyy-MM-dd HH:mm\0002016-10-31 09:05' >"$1/dates"
    printf '\001\000\000\000\000\000\000\000\001\377\377\377\377\377\377\377\377\000\000\000\000\000\000\000\014%%d/MMM/yy tt\0003/Oct/16 PM' >"$1/short-forms"
    printf '\002open%%20a b%%zz%%C3\303\251' >"$1/page-message"
    printf '\003\006\000\000\000\000\001\001\000\000\000\021SendMessageByName\005\000\000\000\001\000\000\000\001' >"$1/flag-record"
}

# The tutorial's files, each after the index of the file it stands in for (the
# fuzzer's list), and an Ogg and an MP3 tone for the sounds it may add.
seed_author_folder() {
    local tutorial="$root/Tools/SampleData/tutorial" index=0
    for name in novel.txt Main.tsv Param.tsv Character.tsv Layer.tsv Sound.tsv Texture.tsv; do
        { printf "\\x$(printf %02x $index)"; cat "$tutorial/$name"; } >"$1/$name"
        index=$((index + 1))
    done
    printf '\x07Command,Arg1,Arg2,Arg3,Arg4,Arg5,Arg6,Text\n*Extra,,,,,,,\n,Mia,,,,,,"Hello, ""park"""\nJump,*Start,,,,,,\n' >"$1/Extra.csv"
    { printf '\x08'; cat "$tutorial/Texture/BG/park.png"; } >"$1/park.png"
    { printf '\x09'; cat "$tutorial/Sound/BGM/theme.wav"; } >"$1/theme.wav"
    local work
    work="$(mktemp -d)"
    "$root/build/Tools/Audio/roved-audio-seeds" "$work" >/dev/null
    local ogg mp3
    ogg="$(find "$work" -name '*.ogg' | head -n 1)"
    mp3="$(find "$work" -name '*.mp3' | head -n 1)"
    [ -z "$ogg" ] || { printf '\x0a'; cat "$ogg"; } >"$1/extra.ogg"
    [ -z "$mp3" ] || { printf '\x0b'; cat "$mp3"; } >"$1/extra.mp3"
    rm -rf "$work"
    printf '\x0c{"model": "m.moc", "textures": ["t.png"]}' >"$1/model"
}

# Leaks are findings too: an input whose run leaves memory nothing points to any
# more stops the run (the blocks the engine's allocators keep for the life of the
# process stay reachable; the libraries whose own process-wide state looks lost are
# listed in the memory manager's suppressions).
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
    extra=()
    case "$target" in
        serialized-file) binary=SerializedFileFuzzer max_len=65536 ;;
        # Each input starts the player over the whole engine's coverage: libFuzzer's
        # entropic bookkeeping of that many features took most of the time, and its
        # leak check after each input ran again every input whose allocations
        # outnumber its frees (the engine keeps caches from one input to the next).
        # The leak checker still looks at the process's end.
        damaged-bundle) binary=DamagedBundleFuzzer max_len=16384 extra=(-entropic=0 -detect_leaks=0) ;;
        input-text) binary=InputTextFuzzer max_len=4096 ;;
        bundle-stream) binary=BundleStreamFuzzer max_len=16384 ;;
        adv-data) binary=AdvDataFuzzer max_len=16384 ;;
        adv-scenario) binary=AdvScenarioFuzzer max_len=8192 ;;
        adv-settings) binary=AdvSettingsFuzzer max_len=8192 ;;
        tween-args) binary=TweenArgsFuzzer max_len=1024 ;;
        shader-text) binary=ShaderTextFuzzer max_len=8192 ;;
        shader-asset) binary=ShaderAssetReaderFuzzer max_len=8192 ;;
        web-text) binary=WebTextFuzzer max_len=8192 ;;
        image-decode) binary=ImageDecodeFuzzer max_len=65536 ;;
        texture2d-reader) binary=Texture2DReaderFuzzer max_len=16384 ;;
        procedural-data) binary=ProceduralDataFuzzer max_len=8192 ;;
        block-decoder) binary=BlockDecoderFuzzer max_len=16384 ;;
        mesh-file) binary=MeshFileFuzzer max_len=16384 ;;
        physics-data) binary=PhysicsDataFuzzer max_len=16384 ;;
        physics2d-data) binary=Physics2DDataFuzzer max_len=16384 ;;
        texture-kinds-reader) binary=TextureKindsReaderFuzzer max_len=16384 ;;
        text-layout) binary=TextLayoutFuzzer max_len=8192 ;;
        sprite-file) binary=SpriteFileFuzzer max_len=16384 ;;
        marot2d-model) binary=Marot2DModelFuzzer max_len=16384 ;;
        marot2d-motion) binary=Marot2DMotionFuzzer max_len=8192 ;;
        marot2d-json) binary=Marot2DJsonFuzzer max_len=8192 ;;
        marot2d-framework) binary=Marot2DFrameworkFuzzer max_len=4096 ;;
        anim-clip) binary=AnimationClipFuzzer max_len=16384 ;;
        anim-controller) binary=ControllerDescriptionFuzzer max_len=4096 ;;
        legacy-anim) binary=LegacyAnimationFuzzer max_len=8192 ;;
        game-service) binary=GameServiceFuzzer max_len=8192 ;;
        notification-payload) binary=NotificationPayloadFuzzer max_len=8192 ;;
        ui-canvas) binary=UICanvasFuzzer max_len=16384 ;;
        ui-input) binary=UIInputFuzzer max_len=4096 ;;
        ui-graphics) binary=UIGraphicsFuzzer max_len=256 ;;
        ui-input-field) binary=UIInputFieldFuzzer max_len=512 ;;
        novel-text) binary=NovelTextFuzzer max_len=1024 ;;
        ui-layout) binary=UILayoutFuzzer max_len=4096 ;;
        audio-file) binary=AudioFileFuzzer max_len=65536 ;;
        audio-objects) binary=AudioObjectsFuzzer max_len=16384 ;;
        lighting-objects) binary=LightingObjectsFuzzer max_len=16384 ;;
        gi-data) binary=GIDataFuzzer max_len=16384 ;;
        cloud-data) binary=CloudDataFuzzer max_len=8192 ;;
        legacy-net) binary=LegacyNetFuzzer max_len=4096 ;;
        renderer-binding) binary=RendererBindingFuzzer max_len=128 ;;
        app-text) binary=AppTextFuzzer max_len=1024 ;;
        author-folder) binary=AuthorFolderFuzzer max_len=65536 ;;
        *)
            echo "unknown target $target (serialized-file, damaged-bundle, input-text, bundle-stream, adv-data, adv-scenario," \
                "adv-settings, tween-args, shader-text, shader-asset, web-text, image-decode, texture2d-reader, procedural-data, block-decoder," \
                "mesh-file, texture-kinds-reader, physics-data, physics2d-data, text-layout, sprite-file, audio-file, audio-objects, anim-clip, anim-controller, legacy-anim," \
                "marot2d-model, marot2d-motion, marot2d-json, marot2d-framework, ui-canvas, ui-input, ui-graphics, ui-input-field, ui-layout, novel-text, game-service, notification-payload, lighting-objects, gi-data, cloud-data, legacy-net, renderer-binding, app-text or author-folder)" >&2
            exit 2
            ;;
    esac
    corpus="$build/corpus/$target"
    mkdir -p "$corpus/seeds"
    "seed_${target//-/_}" "$corpus/seeds"
    echo "== $target for $seconds seconds"
    "$build/Tools/Fuzz/$binary" "$corpus" "$corpus/seeds" -max_total_time="$seconds" -max_len="$max_len" \
        -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "${extra[@]}"
done
