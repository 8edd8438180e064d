#!/usr/bin/env python3
"""Writes the seed corpus and the dictionary of the dispatch fuzzer.

For every keyword of the dispatch table (game/netmsg/dispatch_table.cpp):
the valid messages the tests send it (string literals in tests/ that start
with the keyword) plus the examples below, each also cut short (the keyword
alone and the first half of its fields); then messages of the whole
channels (chat, misc text, positional sounds, inventory records, other
players' positions), voice frames, and a few runs of several messages.
Run it from anywhere; it replaces tests/fuzz/corpus/ and tests/fuzz/netmsg.dict.
With --check it changes nothing and fails (naming them) when a keyword of
the table is missing from the dictionary or starts no message of the
corpus: a new handler is fuzzed from the day it lands.
"""
import hashlib
import pathlib
import re
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = ROOT / "tests" / "fuzz"
SEP = b"\x1e"

# The first byte of a message (see netmsg_fuzz.cpp).
SELECT = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 19: 7, 20: 8, 7: 9, "drop": 10}

# Keywords the tests send in no literal, and a second shape of a few.
EXAMPLES = [
    "removezone 0 10 0 10 0 5 yard",
    "updateplatform 0 10 0 10 0 0 grass 0 20 0 20 0 0 stone",
    "viewticket 12 the[SPCE]door[SPCE]sticks true false",
    "viewticket2 12 the[SPCE]door[SPCE]sticks false true",
    "ticketcreate",
    "motorspawn",
    "motorunspawn",
    "distsound bigexplode 10 10 0 main",
    "distpitchsound bigexplode 10 10 0 main 120",
    "parachute_start",
    "parachute_stop",
    "weaponlist pistol rifle knife",
    "gunlist pistol rifle",
    "chatenable",
    "chatdisable",
    "isnotbuilder",
    "notingroup",
    "notincommunity",
    "enablevoicechat",
    "disablevoicechat",
    "enablevoicechat2",
    "maxy 200",
    "restartmotor",
    "matchteammenu red:anna blue:bob",
    "voicechatvolume anna",
    "playrange shot 1 5 2 6 0 3",
    "killn anna killed bob",
    "groupnotification anna joined the group",
    "communitynotification the community meets",
    "nearinfo bob is near",
    "matchmessage the match starts",
    "adminmessage be nice",
    "reboot_server",
    "pausesources",
    "notnear",
    "notdied",
    "rainfinishstart",
    "rainfinishstop",
    "notinbike",
    "destroymolotofburning",
    "createmsound car1 motor 10 10 0 main 0",
    "updatemsound car1 11 11 0 -5",
    "destroymsound car1",
    "online 11 11 0 anna main 48000",
    "online2 12 12 0 bob main 24000",
    "offline 11 11 0 anna main",
    "launchmenu Shop shop1 pistol rifle knife",
    "yesno question1 Do you want to leave?",
    "input name1 What is your name?",
    "pm anna hello there",
]

CHANNEL_MESSAGES = [
    (1, b"chat anna: hello everyone"),
    (1, b"chat"),
    (1, b"pm bob: hi"),
    (2, b"The match starts in 10 seconds."),
    (2, b""),
    (3, b"shot 1 2 3 main 100"),
    (3, b"bigexplode 10 -4 0 main 80"),
    (3, b"shot 1 2 3 main"),
    (3, b"shot 1 2"),
    (19, b'{"pistol": 1, "bullets": 30, "medkit": 2}'),
    (19, b"{}"),
    (19, b'{"pistol": 1, "bull'),
    (20, b"update_player 12 12 0 anna main 45"),
    (20, b"update_player2 13 12 1 bob main 90"),
    (20, b"update_player 12 12 0 anna"),
    (20, b"update_player2"),
    (7, b"nothing listens here"),
]

# Opus packets: a frame header alone (a lost frame to the decoder), and
# short packets of silence and noise of the 20 ms modes the clients send.
OPUS_PACKETS = [b"\xf8", b"\xf8\xff\xfe", b"\x78" + bytes(range(32, 72)), b"\xfc\x03\x01\x02\x03",
                b"\x48\x0b\xe4\xc1\x36\xec\xc5\x80"]


def fields(text):
    return text.split(" ")


def truncations(text):
    parts = fields(text)
    cut = []
    if len(parts) > 1:
        cut.append(parts[0])
        half = " ".join(parts[: max(2, (len(parts) + 1) // 2)])
        if half != text:
            cut.append(half)
        cut.append(text[: len(text) - 1])
    return cut


def dispatch_keywords():
    """The keywords of the table's rows, and those of channel 4."""
    table = (ROOT / "game/netmsg/dispatch_table.cpp").read_text()
    # Rows still empty stand in comments; they have no handler to fuzz.
    table = "\n".join(line for line in table.splitlines() if not line.lstrip().startswith("//"))
    rows = re.findall(r'\{"([a-z_0-9]+)", \d+, [a-z_0-9]+', table)
    map_start = table.index("t.map_edit = {")
    map_end = table.index("};", map_start)
    map_keywords = set(re.findall(r'\{"([a-z_0-9]+)"', table[map_start:map_end]))
    return rows, map_keywords


def check():
    rows, map_keywords = dispatch_keywords()
    if len(set(rows)) < 100:
        print(f"only {len(set(rows))} keywords read from the dispatch table: its layout changed")
        return 1
    words = set(re.findall(r'^"(.*)"$', (HERE / "netmsg.dict").read_text(), re.M))
    starts = set()
    for seed in (HERE / "corpus").iterdir():
        for message in seed.read_bytes().split(SEP):
            if len(message) > 1:
                keyword = message[1:].split(b" ")[0].decode("utf-8", "replace")
                starts.add((message[0], keyword))
    missing = []
    for keyword in sorted(set(rows)):
        channel = 4 if keyword in map_keywords else 0
        if keyword not in words:
            missing.append(f"{keyword}: not in netmsg.dict")
        if (SELECT[channel], keyword) not in starts:
            missing.append(f"{keyword}: no message of the corpus on channel {channel} starts with it")
    for line in missing:
        print(line)
    if missing:
        print("run tests/fuzz/make_corpus.py to write the corpus and the dictionary again")
        return 1
    print(f"{len(set(rows))} keywords, each in the dictionary and the corpus")
    return 0


def main():
    rows, map_keywords = dispatch_keywords()

    literals = []
    for source in sorted((ROOT / "tests").rglob("*.cpp")):
        literals += re.findall(r'"((?:[^"\\\n]|\\.)*)"', source.read_text(errors="replace"))
    literals = [l.encode("ascii").decode("unicode_escape") if "\\" in l and l.isascii() else l
                for l in literals if "\\x" not in l]

    seeds = []

    def add(channel, payload):
        if isinstance(payload, str):
            payload = payload.encode("utf-8")
        seeds.append(bytes([SELECT[channel]]) + payload)

    for keyword in sorted(set(rows)):
        channel = 4 if keyword in map_keywords else 0
        valid = [l for l in literals if l == keyword or l.startswith(keyword + " ")]
        valid += [e for e in EXAMPLES if e == keyword or e.startswith(keyword + " ")]
        # A few shapes per keyword are enough to start from.
        valid = sorted(set(valid), key=lambda t: (len(t), t))[:4]
        for text in valid:
            add(channel, text)
            for cut in truncations(text):
                add(channel, cut)
        if not valid:
            add(channel, keyword)
    for channel, payload in CHANNEL_MESSAGES:
        add(channel, payload)
        if len(payload) > 2:
            add(channel, payload[: len(payload) // 2])

    for packet in OPUS_PACKETS:
        add(5, b"anna " + packet)
        add(6, b"bob " + packet)
    add("drop", b"")

    # Runs: players joining, talking and leaving; a map arriving and edited.
    join = bytes([SELECT[0]]) + b"online 11 11 0 anna main 48000"
    join2 = bytes([SELECT[0]]) + b"online2 12 12 0 bob main 24000"
    voice = [bytes([SELECT[5]]) + b"anna " + p for p in OPUS_PACKETS]
    voice2 = [bytes([SELECT[6]]) + b"bob " + p for p in OPUS_PACKETS]
    seeds.append(SEP.join([join] + voice * 4 + [bytes([SELECT[0]]) + b"offline 11 11 0 anna main"]))
    seeds.append(SEP.join([join2, bytes([SELECT[0]]) + b"enablevoicechat2"] + voice2 * 4))
    seeds.append(SEP.join([
        bytes([SELECT[0]]) + b"mapname main",
        bytes([SELECT[0]]) + b"mapdata platform:0:10:0:10:0:0:grass\nzone:0:5:0:5:0:0:north gate",
        bytes([SELECT[4]]) + b"addzone{}[]0{}[]10{}[]0{}[]10{}[]0{}[]5{}[]the old yard",
        bytes([SELECT[20]]) + b"update_player 12 12 0 anna main 45",
        join,
        bytes([SELECT[3]]) + b"shot 1 2 3 main 120",
        bytes([SELECT["drop"]]),
    ]))

    corpus = HERE / "corpus"
    if corpus.exists():
        shutil.rmtree(corpus)
    corpus.mkdir()
    for seed in seeds:
        (corpus / hashlib.sha1(seed).hexdigest()).write_bytes(seed)

    words = sorted(set(rows)) + ["update_player", "update_player2", "{}[]", "[SPCE]", "main"]
    with open(HERE / "netmsg.dict", "w") as out:
        for word in words:
            out.write('"%s"\n' % word)
        out.write('"\\x1e"\n')
    print(f"{len(set(seeds))} seeds, {len(words) + 1} dictionary words")


if __name__ == "__main__":
    sys.exit(check() if sys.argv[1:] == ["--check"] else main())
