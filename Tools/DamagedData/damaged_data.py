#!/usr/bin/env python3
"""Damages copies of the files the player and the tools read, runs each damaged
copy through the program that reads it and sorts the runs by outcome, format by
format. Tools/run-damaged-data.sh builds the programs with AddressSanitizer and
UndefinedBehaviorSanitizer and calls this script; run that one. The regular test
run calls it with a few cases of each format on the release build.

Formats (each with the files damaged and the programs that read them):
  serialized  the sample's four serialized files; the player plays 20 frames
  movies      the sample movie; roved-platform-demo plays it full screen over
              the engine and into textures
  bundles     the sample's asset bundles; roved-bundle loads each twice (the
              second load from the cache it wrote)
  raw         the visual novel's files in the Raw data folder (server folder,
              encoded files, the bundle and its convert-file list); roved-adv
              assets loads them plain, encoded and from the bundle
  saves       the slots the sample novel saved; roved-adv save decode reads each,
              the player's load screen reads them and its save screen writes one
  system      the system save the sample novel wrote (configuration, pages read,
              gallery); roved-adv save decode reads it, the player at start-up
  settings    the framework's sample book of setting sheets (roved-adv settings)
              and the player preferences the novel wrote (the player reads them)
  gi          the realtime GI data of the sample's GI room; the player plays it
  level0      the sample novel's first scene; the player plays the novel's taps
              for 150 frames, to its title screen
  skinned     the scene of the sample with the skinned strip (its renderer's
              bones, the mesh's bind poses and skin); the player plays 20 frames
  marot2d     the sample Marot2D character (model, motions, expression, pose,
              physics, description, voice); roved-marot2d dumps the model and
              runs the character for 30 frames with its voice
  author      an author's novel folder: the tutorial's and the sample novel's
              (manifest, sheets, pictures, sounds, Marot2D files, input);
              roved-novel builds each into a bundle

Case i of a seed and format is always the same damage, whatever the count: its
kind comes round in turn among the kinds chosen (by default truncation, flipped
bytes, zeroed range, odd header field, odd data word, swapped files; the
mutations add flipped bits, runs of 0x00 or 0xFF, length words set huge and
duplicated blocks; the mistakes, of the author format alone, are an author's
named mistakes in the tutorial, one a case) and its details are drawn from a
generator seeded with the
seed, the format and i. The header fields and object ranges of serialized files
are found by reading them as the format lays them out (format 17, as the sample
writer writes them); in other files a header field or data word is any aligned
word, and a length word one whose value (either byte order) fits the file.

Outcomes:
  clean          the exit status of the undamaged run and nothing logged beyond
                 what it logs (numbers aside): the damage changed nothing the
                 program checks; of the serialized format the summary counts the
                 clean runs in which the sample's script never ran (its object
                 switched off, say), as a failure to start the scene that says
                 nothing would look the same
  clear message  a run logged something the undamaged one does not (the damage
                 was reported) and ended by itself
  false success  the player said a scene file is corrupted and still ended as
                 the undamaged run did (a scene not loaded whole played on)
  silent failure another exit status without a new message
  crash          ended by a signal (a sanitizer's report of one included)
  sanitizer      an AddressSanitizer or UndefinedBehaviorSanitizer report
  hang           still running at the time limit
Every outcome after "clear message" counts as a failure.
"""

import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading

SERIALIZED_FILES = ["globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"]
CLASSIC_KINDS = ["truncation", "flipped bytes", "zeroed range", "header field", "data word", "swapped files"]
MUTATION_KINDS = ["flipped bits", "byte run", "huge length", "duplicated block"]
KIND_GROUPS = {"classic": CLASSIC_KINDS, "mutations": MUTATION_KINDS, "all": CLASSIC_KINDS + MUTATION_KINDS}
OUTCOMES = ["clean", "clear message", "false success", "silent failure", "crash", "sanitizer", "hang"]
FAILURES = OUTCOMES[2:]
SCENE_STARTED = "SampleBehaviour: Start"  # the undamaged sample must get there
SCRIPT_RAN = "SampleBehaviour:"

HEADER_SIZE = 20
MONO_BEHAVIOUR_CLASS_ID = 114

# Where the player keeps its user folders below XDG_DATA_HOME. The documents are
# named for the player (--documents): a run from a file of taps would otherwise
# start from empty ones, and the damaged saves would never be read.
DOCUMENTS = "home/data/roved3d/Documents"
SAVE_FOLDER = DOCUMENTS + "/Zurad/Save"
PREFERENCES = "home/data/roved3d/Library/Preferences/UserDefaults.txt"


# ---- Reading the layout of a serialized file ----


class Field:
    """A value of the header or metadata: where it lies and how wide it is."""

    def __init__(self, name, offset, width, big_endian=False, text=False):
        self.name = name
        self.offset = offset
        self.width = width
        self.big_endian = big_endian
        self.text = text


class Layout:
    def __init__(self):
        self.fields = []
        self.objects = []  # (local ID, absolute start, size)


def read_layout(data):
    """The header and metadata fields and the object ranges of a format-17
    little-endian file without type trees; None for anything else."""
    if len(data) < HEADER_SIZE:
        return None
    layout = Layout()
    metadata_size, file_size, version, data_offset = struct.unpack_from(">IIII", data, 0)
    if version != 17 or data[16] != 0:
        return None
    for index, name in enumerate(["metadata size", "file size", "format version", "data offset"]):
        layout.fields.append(Field(name, index * 4, 4, big_endian=True))
    layout.fields.append(Field("endianness", 16, 1))

    cursor = HEADER_SIZE

    def take(name, width, fmt=None):
        nonlocal cursor
        field = Field(name, cursor, width)
        layout.fields.append(field)
        value = struct.unpack_from("<" + fmt, data, cursor)[0] if fmt else None
        cursor += width
        return value

    def text(name):
        nonlocal cursor
        end = data.index(b"\0", cursor)
        layout.fields.append(Field(name, cursor, end - cursor + 1, text=True))
        cursor = end + 1

    def align():
        nonlocal cursor
        cursor += (4 - (cursor - HEADER_SIZE) % 4) % 4

    try:
        text("engine version")
        take("target platform", 4, "I")
        has_trees = take("type tree flag", 1, "B")
        if has_trees:
            return None
        type_count = take("type count", 4, "i")
        for ordinal in range(type_count):
            class_id = take(f"type {ordinal} class ID", 4, "i")
            take(f"type {ordinal} stripped", 1, "B")
            take(f"type {ordinal} script index", 2, "h")
            if class_id == MONO_BEHAVIOUR_CLASS_ID:
                cursor += 16
            take(f"type {ordinal} hash", 16)
        object_count = take("object count", 4, "i")
        for ordinal in range(object_count):
            align()
            local_id = take(f"object {ordinal} local ID", 8, "q")
            start = take(f"object {ordinal} start", 4, "I")
            size = take(f"object {ordinal} size", 4, "I")
            take(f"object {ordinal} type key", 4, "i")
            layout.objects.append((local_id, start + data_offset, size))
        script_count = take("script type count", 4, "i")
        for ordinal in range(script_count):
            take(f"script type {ordinal} file index", 4, "i")
            align()
            take(f"script type {ordinal} local ID", 8, "q")
        external_count = take("external count", 4, "i")
        for ordinal in range(external_count):
            text(f"external {ordinal} asset path")
            take(f"external {ordinal} GUID", 16)
            take(f"external {ordinal} type", 4, "i")
            text(f"external {ordinal} path")
        text("user information")
    except (struct.error, ValueError):
        return None
    if cursor != HEADER_SIZE + metadata_size or file_size != len(data):
        return None
    return layout


# ---- Odd values ----

FLOAT_WORDS = [
    0x7FC00000,  # NaN
    0x7F800000,  # infinity
    0xFF800000,  # minus infinity
    0x4E6E6B28,  # 1e9
    0x0DA24260,  # 1e-30
    0x00000001,  # the smallest denormal
    0xBF800000,  # -1
]


def odd_integers(original, width, rng):
    bits = width * 8
    mask = (1 << bits) - 1
    sign = 1 << (bits - 1)
    values = [0, 1, 2, mask, sign - 1, sign, (original + 1) & mask, (original - 1) & mask,
              (original * 2) & mask, (original + 0x10000) & mask]
    value = rng.choice(values)
    return value if value != original else (original ^ 1) & mask


def odd_value(original, width, rng, peers):
    """Another value for a field of that width: a boundary, a neighbour, a float
    oddity for words, or a peer's value (a duplicate)."""
    if peers and rng.random() < 0.2:
        return rng.choice(peers)
    if width == 4 and rng.random() < 0.4:
        return rng.choice(FLOAT_WORDS)
    return odd_integers(original, width, rng)


def read_int(data, offset, width, big_endian):
    return int.from_bytes(data[offset:offset + width], "big" if big_endian else "little")


def write_int(data, offset, width, big_endian, value):
    data[offset:offset + width] = (value & ((1 << (width * 8)) - 1)).to_bytes(width, "big" if big_endian else "little")


# ---- Damage ----
# Each kind damages one or two of the format's files (name -> bytes; None makes
# a folder in the file's place, a missing name removes it) and describes what it
# did.


def pick_file(files, rng):
    return rng.choice(sorted(name for name, content in files.items() if content))


def layout_of(data):
    return read_layout(bytes(data))


def truncate(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    layout = layout_of(data)
    cuts = [0, min(HEADER_SIZE - 1, len(data) - 1), min(HEADER_SIZE, len(data) - 1), len(data) - 1,
            len(data) // 2, rng.randrange(len(data))]
    if layout is not None:
        cuts += [start for _, start, _ in layout.objects]
    length = rng.choice(cuts)
    del data[length:]
    return f"{name} cut to {length} of its bytes"


def flip_bytes(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    spots = []
    for _ in range(rng.randint(1, 4)):
        offset = rng.randrange(len(data))
        data[offset] ^= rng.randint(1, 255)
        spots.append(str(offset))
    return f"{name}: bytes flipped at {', '.join(spots)}"


def zero_range(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    offset = rng.randrange(len(data))
    length = min(rng.choice([1, 2, 4, 8, 16, 64, len(data)]), len(data) - offset)
    data[offset:offset + length] = bytes(length)
    return f"{name}: {length} bytes zeroed at {offset}"


def odd_word(name, data, rng, what):
    """A file without a known layout: any aligned word takes an odd value."""
    if len(data) < 4:
        return flip_bytes({name: data}, rng)
    offset = 4 * rng.randrange(len(data) // 4)
    big_endian = rng.random() < 0.5
    original = read_int(data, offset, 4, big_endian)
    value = odd_value(original, 4, rng, [])
    write_int(data, offset, 4, big_endian, value)
    order = "big-endian" if big_endian else "little-endian"
    return f"{name}: {what} ({order} word at {offset}) {original:#x} -> {value & 0xFFFFFFFF:#x}"


def odd_header_field(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    layout = layout_of(data)
    if layout is None:
        return odd_word(name, data, rng, "header field")
    field = rng.choice([field for field in layout.fields if field.width in (1, 2, 4, 8) or field.text])
    if field.text:
        offset = field.offset + rng.randrange(field.width)
        data[offset] = rng.choice([0, ord("X"), 0xFF])
        return f"{name}: {field.name} changed at byte {offset - field.offset} to {data[offset]:#x}"
    original = read_int(data, field.offset, field.width, field.big_endian)
    peers = [local_id for local_id, _, _ in layout.objects] if "local ID" in field.name else []
    value = odd_value(original, field.width, rng, peers)
    write_int(data, field.offset, field.width, field.big_endian, value)
    return f"{name}: {field.name} {original:#x} -> {value & ((1 << (field.width * 8)) - 1):#x}"


def odd_data_word(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    layout = layout_of(data)
    if layout is None:
        return odd_word(name, data, rng, "data word")
    objects = [entry for entry in layout.objects if entry[2] >= 4]
    if not objects:
        return odd_header_field(files, rng)
    local_id, start, size = rng.choice(objects)
    offset = start + 4 * rng.randrange(size // 4)
    original = read_int(data, offset, 4, False)
    value = odd_value(original, 4, rng, [])
    write_int(data, offset, 4, False, value)
    return f"{name}: object {local_id} word at +{offset - start} {original:#x} -> {value:#x}"


def flip_bits(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    spots = []
    for _ in range(rng.randint(1, 8)):
        offset = rng.randrange(len(data))
        bit = rng.randrange(8)
        data[offset] ^= 1 << bit
        spots.append(f"{offset}.{bit}")
    return f"{name}: bits flipped at {', '.join(spots)}"


def byte_run(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    value = rng.choice([0x00, 0xFF])
    offset = rng.randrange(len(data))
    length = min(rng.choice([2, 3, 4, 8, 16, 64, 256]), len(data) - offset)
    data[offset:offset + length] = bytes([value]) * length
    return f"{name}: {length} bytes of {value:#04x} at {offset}"


HUGE_WORDS = [0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x40000000, 0x10000000, 0xFFFFFFF0]


def huge_length(files, rng):
    """A word that reads as a length or count (a small positive number inside an
    object, or anywhere in a file of another format, in either byte order) set
    huge."""
    name = pick_file(files, rng)
    data = files[name]
    layout = layout_of(data)
    if layout is not None:
        words = [(offset, False) for _, start, size in layout.objects for offset in range(start, start + size - 3, 4)
                 if 0 < read_int(data, offset, 4, False) <= size]
    else:
        words = [(offset, big_endian) for offset in range(0, len(data) - 3) for big_endian in (False, True)
                 if 0 < read_int(data, offset, 4, big_endian) <= len(data)]
    if not words:
        return odd_data_word(files, rng)
    offset, big_endian = rng.choice(words)
    original = read_int(data, offset, 4, big_endian)
    value = rng.choice(HUGE_WORDS)
    write_int(data, offset, 4, big_endian, value)
    return f"{name}: length word at {offset} {original:#x} -> {value:#x}"


def duplicate_block(files, rng):
    """A block of bytes more than once: repeated in place once or twice (the rest
    of the file moves up), one object's bytes written over another's, or a run
    copied elsewhere."""
    name = pick_file(files, rng)
    data = files[name]
    layout = layout_of(data)
    objects = layout.objects if layout is not None else []
    how = rng.choice(["repeated", "object", "copied"])
    if how == "object" and len(objects) >= 2:
        (from_id, source, source_size), (to_id, target, target_size) = rng.sample(objects, 2)
        length = min(source_size, target_size)
        data[target:target + length] = data[source:source + length]
        return f"{name}: object {from_id} copied over object {to_id} ({length} bytes)"
    length = max(1, min(rng.choice([4, 16, 64, 256, 1024, 4096]), len(data) // 2))
    source = rng.randrange(len(data) - length + 1)
    if how == "repeated":
        copies = rng.choice([1, 2])
        data[source + length:source + length] = data[source:source + length] * copies
        return f"{name}: {length} bytes at {source} repeated {copies} times after themselves"
    target = rng.randrange(len(data) - length + 1)
    data[target:target + length] = data[source:source + length]
    return f"{name}: {length} bytes at {source} copied to {target}"


def swap_files(files, rng):
    names = sorted(files)
    if len(names) < 2:
        first, second = names[0], None
        how = rng.choice(["removed", "emptied", "made a folder"])
    else:
        first, second = rng.sample(names, 2)
        how = rng.choice(["exchanged", "copied over", "removed", "emptied", "made a folder"])
    if how == "exchanged":
        files[first], files[second] = files[second], files[first]
        return f"{first} and {second} exchanged"
    if how == "copied over":
        files[second] = bytearray(files[first])
        return f"{first} copied over {second}"
    if how == "removed":
        del files[first]
    elif how == "emptied":
        files[first] = bytearray()
    else:
        files[first] = None
    return f"{first} {how}"


# ---- An author's named mistakes (the author format) ----

TUTORIAL = "author/tutorial/"


def sheet_rows(files, name):
    return files[TUTORIAL + name].decode("utf-8").split("\n")


def set_cell(files, name, label, column, value):
    """Sets the cell of the given column in the sheet's first row whose first cell is label."""
    rows = sheet_rows(files, name)
    header = rows[0].split("\t")
    for number, row in enumerate(rows):
        cells = row.split("\t")
        if number > 0 and cells[0] == label:
            cells += [""] * (len(header) - len(cells))
            cells[header.index(column)] = value
            rows[number] = "\t".join(cells)
            files[TUTORIAL + name] = bytearray("\n".join(rows).encode("utf-8"))
            return f"{name} {label} {column} = {value!r}"
    raise ValueError(f"{name} has no row {label}")


def wide_png(width):
    """A valid one-row grey PNG of the given width."""
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, 1, 8, 0, 0, 0, 0)
    pixels = zlib.compress(b"\0" + b"\x80" * width)
    return bytearray(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def sound_named_mp3(files):
    wav = TUTORIAL + "Sound/BGM/theme.wav"
    files[TUTORIAL + "Sound/BGM/theme.mp3"] = files.pop(wav)
    return "Sound/BGM/theme.wav renamed theme.mp3 (a WAV named .mp3)"


def wav_cut(files):
    wav = TUTORIAL + "Sound/BGM/theme.wav"
    files[wav] = files[wav][: len(files[wav]) // 2]
    return "Sound/BGM/theme.wav cut in half"


def wav_huge_data(files):
    wav = files[TUTORIAL + "Sound/BGM/theme.wav"]
    at = wav.find(b"data")
    wav[at + 4: at + 8] = b"\xff\xff\xff\xff"
    return "Sound/BGM/theme.wav claims 0xFFFFFFFF bytes of samples"


def with_bom(files):
    files[TUTORIAL + "Main.tsv"] = bytearray(b"\xef\xbb\xbf") + files[TUTORIAL + "Main.tsv"]
    return "Main.tsv starts with a byte-order mark"


def cr_line_ends(files):
    files[TUTORIAL + "Main.tsv"] = files[TUTORIAL + "Main.tsv"].replace(b"\n", b"\r")
    return "Main.tsv has CR-only line ends"


def bad_utf8(files):
    main = files[TUTORIAL + "Main.tsv"]
    at = main.find(b"Scene one")
    main[at: at + 2] = b"\xc3\x28"
    return "Main.tsv holds bad UTF-8 in a text cell"


def fifo_sheet(files):
    files[TUTORIAL + "Texture.tsv"] = FIFO
    return "Texture.tsv is a named pipe"


def huge_picture(files):
    files[TUTORIAL + "Texture/BG/park.png"] = wide_png(100000)
    return "Texture/BG/park.png is a valid PNG 100000 pixels wide"


FIFO = "fifo"  # a file's content: a named pipe in its place
AUTHOR_MISTAKES = {
    "outside path": lambda files: set_cell(files, "Texture.tsv", "park", "FileName", "../../../outside.png"),
    "absolute path": lambda files: set_cell(files, "Texture.tsv", "park", "FileName", "/etc/hostname"),
    "fade nan": lambda files: set_cell(files, "Main.tsv", "Bg", "Arg6", "nan"),
    "fade 1e999": lambda files: set_cell(files, "Main.tsv", "Bg", "Arg6", "1e999"),
    "fade hex float": lambda files: set_cell(files, "Main.tsv", "Bg", "Arg6", "0x1p3"),
    "int past 32 bits": lambda files: set_cell(files, "Param.tsv", "hill", "Value", "99999999999"),
    "huge layer order": lambda files: set_cell(files, "Layer.tsv", "Back", "Order", "99999999999999"),
    "byte-order mark": with_bom,
    "CR line ends": cr_line_ends,
    "bad UTF-8": bad_utf8,
    "WAV named .mp3": sound_named_mp3,
    "WAV cut": wav_cut,
    "WAV huge data": wav_huge_data,
    "named pipe": fifo_sheet,
    "huge picture": huge_picture,
}
# The mistakes apply to the tutorial of the author format alone.
KIND_GROUPS["mistakes"] = list(AUTHOR_MISTAKES)


DAMAGE = {
    "truncation": truncate,
    "flipped bytes": flip_bytes,
    "zeroed range": zero_range,
    "header field": odd_header_field,
    "data word": odd_data_word,
    "swapped files": swap_files,
    "flipped bits": flip_bits,
    "byte run": byte_run,
    "huge length": huge_length,
    "duplicated block": duplicate_block,
    **{name: (lambda mistake: lambda files, rng: mistake(files))(mistake) for name, mistake in AUTHOR_MISTAKES.items()},
}


# ---- The formats ----


class Programs:
    """The built programs of one build folder."""

    def __init__(self, build):
        self.player = os.path.join(build, "Classes/RovedPlayer")
        self.sample_data = os.path.join(build, "Tools/SampleData/roved-sample-data")
        self.platform_demo = os.path.join(build, "Tools/Platform/roved-platform-demo")
        self.bundle = os.path.join(build, "Tools/Bundle/roved-bundle")
        self.adv = os.path.join(build, "Tools/Adv/roved-adv")
        self.marot2d = os.path.join(build, "Tools/Marot2D/roved-marot2d")
        self.novel = os.path.join(build, "Tools/Novel/roved-novel")

    def missing(self):
        return [path for path in vars(self).values() if not os.access(path, os.X_OK)]


def player(programs, folder, frames, *extra):
    # The whole log on the terminal and no log file: every line is compared with
    # the undamaged run's, and the first line stays the same for every case.
    return [programs.player, "--bundle", folder, "--headless", "--frames", str(frames), "--log-file", os.devnull,
            "--verbose", "--documents", os.path.join(folder, DOCUMENTS), *extra]


def novel_player(programs, folder, frames):
    return player(programs, folder, frames, "--input-file", os.path.join(folder, "NovelInput.txt"))


class Format:
    """Where a format's undamaged files come from, which of them are damaged and
    which programs read a copy. Commands run in order in the case's scratch
    folder, with the case's own user folders (XDG_DATA_HOME and XDG_CACHE_HOME
    below its "home")."""

    def __init__(self, name, prepare, files, commands, time_limit, serialized=False, baseline_shows=()):
        self.name = name
        self.prepare = prepare  # (programs, folder, options) -> None; writes the undamaged files
        self.files = files  # (folder) -> relative paths of the files to damage
        # (programs, folder, scratch, options, the undamaged paths) -> [command, ...]
        self.commands = commands
        self.time_limit = time_limit  # seconds a command may take under the sanitizers
        self.serialized = serialized
        # Lines the undamaged run must print: without them the damage is never read.
        self.baseline_shows = baseline_shows


def run_checked(command, cwd=None, env=None):
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{result.stdout.decode('utf-8', 'replace')}")


def write_sample(programs, folder, *options):
    run_checked([programs.sample_data, *options, folder], env=case_environment(folder))


def relative_files(folder, pattern):
    return sorted(os.path.relpath(path, folder) for path in glob.glob(os.path.join(folder, pattern), recursive=True)
                  if os.path.isfile(path))


def prepare_serialized(programs, folder, options):
    write_sample(programs, folder, *(["--novel"] if options.novel else []))


def prepare_plain_sample(programs, folder, options):
    write_sample(programs, folder)


NOVEL_LOCK = threading.Lock()


def prepare_novel_with_its_saves(programs, folder, options):
    """The novel, and the user folders of one undamaged play through it: its save
    slots and preferences. The play is made once and copied."""
    played = os.path.join(options.work, "novel-played")
    with NOVEL_LOCK:
        if not os.path.isdir(played):
            write_sample(programs, played, "--novel", "--camera-off")
            run_checked(novel_player(programs, played, 3000), env=case_environment(played))
    shutil.rmtree(folder)
    shutil.copytree(played, folder, symlinks=True)


def prepare_settings(programs, folder, options):
    prepare_novel_with_its_saves(programs, folder, options)
    shutil.copytree(os.path.join(ROOT, "Tools/Adv/SampleBook"), os.path.join(folder, "book"))


def prepare_novel(programs, folder, options):
    write_sample(programs, folder, "--novel", "--camera-off")


def prepare_gi(programs, folder, options):
    write_sample(programs, folder, "--gi")


def prepare_skinned(programs, folder, options):
    write_sample(programs, folder, "--skinned")


def prepare_marot2d(programs, folder, options):
    run_checked([programs.marot2d, "write-sample", os.path.join(folder, "m2d")])


def prepare_author(programs, folder, options):
    shutil.copytree(os.path.join(ROOT, "Tools/SampleData/tutorial"), os.path.join(folder, "author/tutorial"),
                    ignore=shutil.ignore_patterns(".roved-novel"))
    write_sample(programs, os.path.join(folder, "author/sample"), "--novel-folder")


def author_commands(programs, folder, scratch, options, paths):
    return [[programs.novel, "build", os.path.join(folder, "author", name), os.path.join(scratch, name)]
            for name in ("tutorial", "sample")]


def bundle_commands(programs, folder, scratch, options, paths):
    # Every bundle the undamaged folder holds, whether the damage left it or not.
    commands = []
    for path in paths:
        name = os.path.basename(path)
        load = [programs.bundle, "load", os.path.join(folder, path), "--url", f"http://sample.invalid/{name}",
                "--version", "1", "--library", os.path.join(scratch, "library")]
        commands += [load, load]
    return commands


def raw_commands(programs, folder, scratch, options, paths):
    adv = os.path.join(folder, "Data/Raw/adv")
    # A file that fails all its tries is given up and its slot goes to a waiting
    # file; the tool's own limit only guards against a transfer that never ends.
    server = ["--server", "file://" + os.path.join(adv, "server"), "--time-limit", "20"]
    paths = os.path.join(adv, "server/paths.txt")
    bundled = os.path.join(scratch, "bundled.txt")
    with open(bundled, "w") as out:
        out.write("epilogue\n")
    return [
        [programs.adv, "assets", *server, paths, "--cache", os.path.join(scratch, "plain")],
        [programs.adv, "assets", *server, paths, "--server-converted", "--cache", os.path.join(scratch, "encoded")],
        [programs.adv, "assets", *server, bundled, "--server-converted", "--convert-list",
         "file://" + os.path.join(adv, "bundles/list.bytes"), "--cache", os.path.join(scratch, "bundled")],
    ]


# From the title: Continue opens the load screen, which reads every slot; Back,
# New Game, and the menu's Save writes slot 2 over whatever the damage left
# there. The format's undamaged run must show both (SAVE_SCREENS_SHOWN).
SAVE_TAPS = """\
10 began 1 333 187
11 ended 1 333 187
90 began 1 333 207
91 ended 1 333 207
130 began 1 583 347
131 ended 1 583 347
170 began 1 333 157
171 ended 1 333 157
330 began 1 158 17
331 ended 1 158 17
360 began 1 528 130
361 ended 1 528 130
"""
SAVE_SCREENS_SHOWN = ("slot 1 record", "saved slot 2")


def save_commands(programs, folder, scratch, options, paths):
    decodes = [[programs.adv, "save", "decode", os.path.join(folder, SAVE_FOLDER, slot)]
               for slot in ("save1", "save2", "saveAuto")]
    taps = os.path.join(scratch, "save-taps.txt")
    with open(taps, "w") as out:
        out.write(SAVE_TAPS)
    return decodes + [player(programs, folder, 420, "--input-file", taps)]


def system_save_commands(programs, folder, scratch, options, paths):
    return [[programs.adv, "save", "decode", os.path.join(folder, SAVE_FOLDER, "system")],
            novel_player(programs, folder, 200)]


def settings_commands(programs, folder, scratch, options, paths):
    # The title screen: the preferences are read at start.
    return [[programs.adv, "settings", os.path.join(folder, "book")], novel_player(programs, folder, 200)]


def marot2d_commands(programs, folder, scratch, options, paths):
    m2d = os.path.join(folder, "m2d")
    return [
        [programs.marot2d, "dump", os.path.join(m2d, "character.moc")],
        [programs.marot2d, "render", os.path.join(m2d, "character.model.json"), "--frames", "30", "--voice",
         os.path.join(m2d, "voice.wav"), "--out", os.path.join(scratch, "frame.png")],
    ]


FORMATS = [
    Format("serialized", prepare_serialized, lambda folder: ["Data/" + name for name in SERIALIZED_FILES],
           lambda programs, folder, scratch, options, paths: [player(programs, folder, options.frames)], 30,
           serialized=True),
    Format("movies", prepare_plain_sample, lambda folder: ["Data/Raw/sample-movie.mkv"],
           lambda programs, folder, scratch, options, paths: [
               [programs.platform_demo, "movie", os.path.join(folder, "Data/Raw/sample-movie.mkv")],
               [programs.platform_demo, "video", os.path.join(folder, "Data/Raw/sample-movie.mkv"), "--png", scratch]],
           60),
    Format("bundles", prepare_plain_sample, lambda folder: relative_files(folder, "Data/Raw/bundles/*"),
           bundle_commands, 30),
    Format("raw", prepare_plain_sample, lambda folder: relative_files(folder, "Data/Raw/adv/**"), raw_commands, 60),
    Format("saves", prepare_novel_with_its_saves, lambda folder: relative_files(folder, SAVE_FOLDER + "/save*"),
           save_commands, 240, baseline_shows=SAVE_SCREENS_SHOWN),
    # The system save alone: the configuration, the pages read and the gallery's
    # record, which the player reads at start-up (its title screen).
    Format("system", prepare_novel_with_its_saves, lambda folder: [SAVE_FOLDER + "/system"], system_save_commands,
           120),
    Format("settings", prepare_settings, lambda folder: relative_files(folder, "book/*") + [PREFERENCES],
           settings_commands, 120),
    Format("gi", prepare_gi, lambda folder: relative_files(folder, "Data/Assets/Scenes/GI/**"),
           lambda programs, folder, scratch, options, paths: [player(programs, folder, 60)], 60),
    # The novel's first scene alone, played with the novel's taps to its title
    # screen: a scene that cannot be loaded whole must end the player.
    Format("level0", prepare_novel, lambda folder: ["Data/level0"],
           lambda programs, folder, scratch, options, paths: [novel_player(programs, folder, 150)], 120,
           baseline_shows=("screen Title opened",)),
    # The scene with the skinned strip: its renderer's bones, bind poses and skin damaged.
    Format("skinned", prepare_skinned, lambda folder: ["Data/level0"],
           lambda programs, folder, scratch, options, paths: [player(programs, folder, options.frames)], 30,
           serialized=True),
    Format("marot2d", prepare_marot2d, lambda folder: relative_files(folder, "m2d/**"), marot2d_commands, 60),
    Format("author", prepare_author, lambda folder: relative_files(folder, "author/**"), author_commands, 120),
]
FORMAT_NAMES = [each.name for each in FORMATS]


def make_case(source, folder, paths, seed, index, kinds, format_name):
    """Copies the undamaged files into the folder with the damage of case index;
    returns its description."""
    rng = random.Random(f"{seed}:{format_name}:{index}")
    kind = kinds[index % len(kinds)]
    files = {path: bytearray(open(os.path.join(source, path), "rb").read()) for path in paths}
    description = DAMAGE[kind](files, rng)
    # What the damage leaves alone comes along unchanged, so a run differs from
    # the undamaged one by the damage only.
    shutil.copytree(source, folder, symlinks=True, ignore=lambda where, names: [
        name for name in names if os.path.relpath(os.path.join(where, name), source) in paths])
    for path, content in files.items():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if content is None:
            os.mkdir(target)
        elif content is FIFO:
            os.mkfifo(target)
        else:
            with open(target, "wb") as out:
                out.write(content)
    return f"{kind}: {description}"


# ---- Running and sorting ----

SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|ThreadSanitizer")
# A scene file the player found damaged: the scene is not whole, and the run
# must not end as the undamaged one does.
CORRUPTED_LEVEL = re.compile(r"The file '[^']*/level\d+' is corrupted!")
SANITIZER_SIGNAL = re.compile(r"AddressSanitizer: (SEGV|BUS|FPE|ILL|ABRT|stack-overflow)|AddressSanitizer:DEADLYSIGNAL")


def normalise(line, folder):
    """A log line without what differs between runs (the case's folder, numbers,
    addresses)."""
    line = line.replace(folder, "<case>")
    return re.sub(r"0x[0-9a-fA-F]+|-?\d+(\.\d+)?", "#", line).strip()


def messages(output, folder):
    return {normalise(line, folder) for line in output.splitlines() if normalise(line, folder)}


def case_environment(folder):
    environment = dict(os.environ)
    environment["XDG_DATA_HOME"] = os.path.join(folder, "home/data")
    environment["XDG_CACHE_HOME"] = os.path.join(folder, "home/cache")
    return environment


def run_command(command, scratch, environment, time_limit):
    """(exit status or None on time-out, output)."""
    process = subprocess.Popen(command, cwd=scratch, env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=time_limit)
        return process.returncode, output.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output.decode("utf-8", "replace")


def run_format(programs, fmt, folder, options, paths):
    """Runs every command of the format on the folder: (the statuses, the output
    of all)."""
    scratch = os.path.join(folder, "scratch")
    os.makedirs(scratch, exist_ok=True)
    environment = case_environment(folder)
    statuses = []
    outputs = []
    for command in fmt.commands(programs, folder, scratch, options, paths):
        status, output = run_command(command, scratch, environment, options.time_limit or fmt.time_limit)
        statuses.append(status)
        outputs.append(output)
        if status is None:
            break
    return statuses, "\n".join(outputs)


def classify(statuses, output, baseline_statuses, baseline_messages, folder):
    if None in statuses:
        return "hang"
    if SANITIZER_SIGNAL.search(output) or any(status < 0 for status in statuses):
        return "crash"
    if SANITIZER_REPORT.search(output):
        return "sanitizer"
    if CORRUPTED_LEVEL.search(output) and statuses == baseline_statuses:
        return "false success"
    if messages(output, folder) - baseline_messages:
        return "clear message"
    return "clean" if statuses == baseline_statuses else "silent failure"


class Prepared:
    """A format's undamaged files, the paths damaged and what its undamaged run gave."""

    def __init__(self, fmt, source, paths, statuses, messages):
        self.fmt = fmt
        self.source = source
        self.paths = paths
        self.statuses = statuses
        self.messages = messages


def prepare_format(programs, fmt, options):
    source = os.path.join(options.work, fmt.name, "source")
    os.makedirs(source)
    fmt.prepare(programs, source, options)
    paths = fmt.files(source)
    if not paths:
        sys.exit(f"The {fmt.name} format has no files to damage in {source}.")
    baseline = os.path.join(options.work, fmt.name, "baseline")
    shutil.copytree(source, baseline, symlinks=True)
    statuses, output = run_format(programs, fmt, baseline, options, paths)
    missing = [line for line in fmt.baseline_shows if line not in output]
    if None in statuses or (fmt.serialized and SCENE_STARTED not in output) or SANITIZER_REPORT.search(output) or \
            SANITIZER_SIGNAL.search(output) or missing:
        print(output)
        shown = f" (never printed: {', '.join(missing)})" if missing else ""
        sys.exit(f"The undamaged {fmt.name} files do not run cleanly{shown}; nothing to compare with.")
    return Prepared(fmt, source, paths, statuses, messages(output, baseline))


def run_case(programs, prepared, index, options, kinds):
    """(format name, index, description, outcome, statuses, whether the sample's script ran)."""
    fmt = prepared.fmt
    folder = os.path.join(options.work, fmt.name, f"case-{index}")
    description = make_case(prepared.source, folder, prepared.paths, options.seed, index, kinds, fmt.name)
    statuses, output = run_format(programs, fmt, folder, options, prepared.paths)
    outcome = classify(statuses, output, prepared.statuses, prepared.messages, folder)
    if outcome in FAILURES and options.keep:
        kept = os.path.join(options.keep, fmt.name, f"case-{index}")
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(folder, kept, symlinks=True)
        with open(os.path.join(kept, "run.log"), "w") as log:
            log.write(f"{description}\nexit statuses: {statuses}\n\n{output}")
    shutil.rmtree(folder, ignore_errors=True)
    return fmt.name, index, description, outcome, statuses, SCRIPT_RAN in output


ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder whose programs run")
    parser.add_argument("--formats", default="all",
                        help="the formats, comma-separated, or all (default): " + ", ".join(FORMAT_NAMES))
    parser.add_argument("--count", type=int, default=200, help="cases of each format")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--first", type=int, default=0, help="the first case index")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--frames", type=int, default=20, help="frames of the serialized format's runs")
    parser.add_argument("--time-limit", type=float, help="seconds before a command counts as a hang "
                        "(default: each format's own, for the sanitizer build)")
    parser.add_argument("--keep", help="a folder for the files and logs of failed runs")
    parser.add_argument("--kinds", default="classic", choices=sorted(KIND_GROUPS),
                        help="the kinds of damage: classic (the default), mutations, all, or mistakes "
                             "(an author's named mistakes, the author format alone)")
    parser.add_argument("--novel", action="store_true", help="the serialized format on the sample novel")
    options = parser.parse_args()
    kinds = KIND_GROUPS[options.kinds]
    chosen = FORMAT_NAMES if options.formats == "all" else options.formats.split(",")
    if options.kinds == "mistakes":
        if options.formats != "all" and chosen != ["author"]:
            sys.exit("The mistakes are an author's: they apply to the author format alone (--formats author).")
        chosen = ["author"]
    unknown = [name for name in chosen if name not in FORMAT_NAMES]
    if unknown:
        sys.exit(f"Unknown formats: {', '.join(unknown)} (the formats: {', '.join(FORMAT_NAMES)})")
    programs = Programs(os.path.abspath(options.build))
    if programs.missing():
        sys.exit("Not built: " + ", ".join(programs.missing()))

    options.work = tempfile.mkdtemp(prefix="roved-damaged-")
    formats = [fmt for fmt in FORMATS if fmt.name in chosen]
    cases = range(options.first, options.first + options.count)
    counts = {fmt.name: {outcome: 0 for outcome in OUTCOMES} for fmt in formats}
    idle = 0
    failed = []
    try:
        # Every format's undamaged run first, then every case, all on one pool.
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            prepared = list(pool.map(lambda fmt: prepare_format(programs, fmt, options), formats))
            tasks = [(each, index) for each in prepared for index in cases]
            for name, index, description, outcome, statuses, script_ran in pool.map(
                    lambda task: run_case(programs, task[0], task[1], options, kinds), tasks):
                counts[name][outcome] += 1
                idle += name == "serialized" and outcome == "clean" and not script_ran
                if outcome in FAILURES:
                    failed.append(f"  {name} case {index} ({outcome}, exit statuses {statuses}): {description}")
    finally:
        shutil.rmtree(options.work, ignore_errors=True)

    print(f"Damaged copies, {options.count} of each format (seed {options.seed}, {options.kinds} kinds, "
          f"cases {cases.start} to {cases.stop - 1}):")
    print(f"  {'':<15}" + "".join(f"{name:>11}" for name in counts))
    for outcome in OUTCOMES:
        print(f"  {outcome:<15}" + "".join(f"{by[outcome]:>11}" for by in counts.values()))
    if "serialized" in counts:
        print(f"  (clean serialized runs in which the sample's script never ran: {idle})")
    if failed:
        print("Failed runs:")
        print("\n".join(failed))
        if options.keep:
            print(f"Their files and logs are in {options.keep}.")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
