#!/usr/bin/env python3
"""Runs the player on damaged copies of the sample bundle and sorts the runs by
outcome. Tools/run-damaged-data.sh builds the player with AddressSanitizer and
calls this script; run that one.

Case i of a seed is always the same damage, whatever the count: its kind comes
round in turn among the kinds chosen (by default truncation, flipped bytes, zeroed
range, odd header field, odd data word, swapped files; the mutations add flipped
bits, runs of 0x00 or 0xFF, length words set huge and duplicated blocks) and its
details are drawn from a generator seeded with the seed and i. The header fields and object ranges are found by reading the files
as the serialized-file format lays them out (format 17, as the sample writer
writes them).

Outcomes:
  clean          exit 0, nothing logged beyond what the undamaged sample logs
                 (numbers aside): the damage changed nothing the player checks;
                 the summary counts the clean runs in which the sample's script
                 never ran (its object switched off, say), as a failure to start
                 the scene that says nothing would look the same
  clear message  the run logged something the undamaged sample does not (the
                 damage was reported) and ended by itself
  silent failure a non-zero exit status without a new message
  crash          ended by a signal (a sanitizer's report of one included)
  sanitizer      an AddressSanitizer or UndefinedBehaviorSanitizer report
  hang           still running at the time limit
Every outcome after "clear message" counts as a failure.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

DATA_FILES = ["globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"]
CLASSIC_KINDS = ["truncation", "flipped bytes", "zeroed range", "header field", "data word", "swapped files"]
MUTATION_KINDS = ["flipped bits", "byte run", "huge length", "duplicated block"]
KIND_GROUPS = {"classic": CLASSIC_KINDS, "mutations": MUTATION_KINDS, "all": CLASSIC_KINDS + MUTATION_KINDS}
OUTCOMES = ["clean", "clear message", "silent failure", "crash", "sanitizer", "hang"]
FAILURES = OUTCOMES[2:]
SCENE_STARTED = "SampleBehaviour: Start"  # the undamaged sample must get there
SCRIPT_RAN = "SampleBehaviour:"

HEADER_SIZE = 20
MONO_BEHAVIOUR_CLASS_ID = 114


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


def pick_file(files, rng):
    return rng.choice([name for name in DATA_FILES if name in files])


def truncate(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    layout = read_layout(bytes(data))
    cuts = [0, HEADER_SIZE - 1, HEADER_SIZE, len(data) - 1, rng.randrange(len(data))]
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


def odd_header_field(files, rng):
    name = pick_file(files, rng)
    data = files[name]
    layout = read_layout(bytes(data))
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
    objects = [entry for entry in read_layout(bytes(data)).objects if entry[2] >= 4]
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
    object) set huge."""
    name = pick_file(files, rng)
    data = files[name]
    layout = read_layout(bytes(data))
    if layout is None:
        return byte_run(files, rng)
    words = [offset for _, start, size in layout.objects for offset in range(start, start + size - 3, 4)
             if 0 < read_int(data, offset, 4, False) <= size]
    if not words:
        return odd_data_word(files, rng)
    offset = rng.choice(words)
    original = read_int(data, offset, 4, False)
    value = rng.choice(HUGE_WORDS)
    write_int(data, offset, 4, False, value)
    return f"{name}: length word at {offset} {original:#x} -> {value:#x}"


def duplicate_block(files, rng):
    """A block of bytes twice: repeated in place (the rest of the file moves up),
    one object's bytes written over another's, or a run copied elsewhere."""
    name = pick_file(files, rng)
    data = files[name]
    layout = read_layout(bytes(data))
    objects = layout.objects if layout is not None else []
    how = rng.choice(["repeated", "object", "copied"])
    if how == "object" and len(objects) >= 2:
        (from_id, source, source_size), (to_id, target, target_size) = rng.sample(objects, 2)
        length = min(source_size, target_size)
        data[target:target + length] = data[source:source + length]
        return f"{name}: object {from_id} copied over object {to_id} ({length} bytes)"
    length = min(rng.choice([4, 16, 64, 256, 1024]), len(data) // 2)
    source = rng.randrange(len(data) - length + 1)
    if how == "repeated":
        data[source + length:source + length] = data[source:source + length]
        return f"{name}: {length} bytes at {source} repeated after themselves"
    target = rng.randrange(len(data) - length + 1)
    data[target:target + length] = data[source:source + length]
    return f"{name}: {length} bytes at {source} copied to {target}"


def swap_files(files, rng):
    first, second = rng.sample(DATA_FILES, 2)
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
}


def make_case(sample, folder, seed, index, kinds):
    """Copies the sample into the folder with the damage of case index; returns
    its description."""
    rng = random.Random(f"{seed}:{index}")
    kind = kinds[index % len(kinds)]
    files = {name: bytearray(open(os.path.join(sample, "Data", name), "rb").read()) for name in DATA_FILES}
    description = DAMAGE[kind](files, rng)
    data_folder = os.path.join(folder, "Data")
    os.makedirs(data_folder)
    shutil.copy(os.path.join(sample, "Info.txt"), folder)
    for name, content in files.items():
        path = os.path.join(data_folder, name)
        if content is None:
            os.mkdir(path)
        else:
            with open(path, "wb") as out:
                out.write(content)
    # What the damage leaves alone (built-in resources, raw files) comes along
    # unchanged, so a run differs from the undamaged one by the damage only.
    for name in os.listdir(os.path.join(sample, "Data")):
        if name in files:
            continue
        source = os.path.join(sample, "Data", name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(data_folder, name))
        else:
            shutil.copy(source, data_folder)
    return f"{kind}: {description}"


# ---- Running and sorting ----

SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|ThreadSanitizer")
SANITIZER_SIGNAL = re.compile(r"AddressSanitizer: (SEGV|BUS|FPE|ILL|ABRT|stack-overflow)|AddressSanitizer:DEADLYSIGNAL")


def normalise(line):
    """A log line without what differs between runs (numbers, addresses)."""
    return re.sub(r"0x[0-9a-fA-F]+|-?\d+(\.\d+)?", "#", line).strip()


def messages(output):
    return {normalise(line) for line in output.splitlines() if normalise(line)}


def run_player(player, bundle, frames, time_limit):
    """(exit status or None on time-out, output)."""
    # The whole log on the terminal and no log file: every line is compared with
    # the undamaged run's, and the first line stays the same for every case.
    command = [player, "--bundle", bundle, "--headless", "--frames", str(frames), "--log-file", os.devnull,
               "--verbose"]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=time_limit)
        return process.returncode, output.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output.decode("utf-8", "replace")


def classify(status, output, baseline):
    if status is None:
        return "hang"
    if SANITIZER_SIGNAL.search(output) or status < 0:
        return "crash"
    if SANITIZER_REPORT.search(output):
        return "sanitizer"
    if messages(output) - baseline:
        return "clear message"
    return "clean" if status == 0 else "silent failure"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", required=True)
    parser.add_argument("--sample", required=True, help="the undamaged sample bundle")
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--first", type=int, default=0, help="the first case index")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--frames", type=int, default=20)
    parser.add_argument("--time-limit", type=float, default=30)
    parser.add_argument("--keep", help="a folder for the bundles and logs of failed runs")
    parser.add_argument("--kinds", default="classic", choices=sorted(KIND_GROUPS),
                        help="the kinds of damage: classic (the default), mutations or all")
    arguments = parser.parse_args()
    kinds = KIND_GROUPS[arguments.kinds]

    status, output = run_player(arguments.player, arguments.sample, arguments.frames, arguments.time_limit)
    if status != 0 or SCENE_STARTED not in output:
        print(output)
        sys.exit("The undamaged sample does not run cleanly; nothing to compare with.")
    baseline = messages(output)

    work = tempfile.mkdtemp(prefix="roved-damaged-")

    def run_case(index):
        folder = os.path.join(work, f"case-{index}")
        description = make_case(arguments.sample, folder, arguments.seed, index, kinds)
        status, output = run_player(arguments.player, folder, arguments.frames, arguments.time_limit)
        outcome = classify(status, output, baseline)
        if outcome in FAILURES and arguments.keep:
            kept = os.path.join(arguments.keep, f"case-{index}")
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(folder, kept, symlinks=True)
            with open(os.path.join(kept, "run.log"), "w") as log:
                log.write(f"{description}\nexit status: {status}\n\n{output}")
        shutil.rmtree(folder, ignore_errors=True)
        return index, description, outcome, status, SCRIPT_RAN in output

    counts = {outcome: 0 for outcome in OUTCOMES}
    idle = 0
    failed = []
    cases = range(arguments.first, arguments.first + arguments.count)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
            for index, description, outcome, status, script_ran in pool.map(run_case, cases):
                counts[outcome] += 1
                idle += outcome == "clean" and not script_ran
                if outcome in FAILURES:
                    failed.append(f"  case {index} ({outcome}, exit status {status}): {description}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{arguments.count} damaged bundles (seed {arguments.seed}, {arguments.kinds} kinds, "
          f"cases {cases.start} to {cases.stop - 1}):")
    for outcome in OUTCOMES:
        print(f"  {outcome:<15} {counts[outcome]}")
    print(f"  (clean runs in which the sample's script never ran: {idle})")
    if failed:
        print("Failed runs:")
        print("\n".join(sorted(failed, key=lambda line: int(line.split()[1]))))
        if arguments.keep:
            print(f"Their bundles and logs are in {arguments.keep}.")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
