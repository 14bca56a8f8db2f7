"""Writes a JSON document of about SIZE MiB as a game's server answers: an array of player records
with strings, whole and fractional numbers, nested arrays and objects, null and booleans, some
escapes (quotes, line breaks, \\u escapes of characters beyond U+FFFF) and non-ASCII text (accented
letters and CJK). Prints the path of the last player's name and that name, for the benchmark's
one lookup.

Usage: json_document.py FILE SIZE_MIB
"""
import json
import random
import sys

rng = random.Random(26)
FIRST = ["Ada", "Bob", "Zoë", "Jürgen", "Łucja", "Renée", "Søren", "Ñandú", "さくら", "王芳", "Mika"]
WORDS = ("sword shield potion quest raid guild boss loot craft zone level gold gem rune bow "
         "arrow helm ring amulet scroll").split()
TEXTS = ["Première victoire !", "GG \"well played\"", "line one\nline two", "tab\tseparated",
         "path C:\\games\\save", "日本語のメッセージ", "emoji \U0001F600 \U0001F3C6", "ok"]


def player(index):
    name = "%s %d" % (rng.choice(FIRST), index)
    return {
        "id": index,
        "name": name,
        "level": rng.randrange(1, 100),
        "score": round(rng.random() * 100000, 2),
        "ratio": rng.random(),
        "online": rng.random() < 0.3,
        "guild": None if rng.random() < 0.5 else {"name": rng.choice(WORDS).title() + "s",
                                                   "rank": rng.randrange(1, 6)},
        "tags": rng.sample(WORDS, rng.randrange(0, 4)),
        "position": [round(rng.uniform(-1000, 1000), 3) for _ in range(3)],
        "inventory": [{"item": rng.choice(WORDS), "count": rng.randrange(1, 99),
                       "durability": round(rng.random(), 4)} for _ in range(rng.randrange(0, 5))],
        "motto": rng.choice(TEXTS),
        "created": "2024-%02d-%02dT%02d:%02d:%02dZ" % (rng.randrange(1, 13), rng.randrange(1, 29),
                                                        rng.randrange(24), rng.randrange(60),
                                                        rng.randrange(60)),
    }


def main():
    path, size = sys.argv[1], int(float(sys.argv[2]) * 1024 * 1024)
    players, written = [], 40
    while written < size:
        record = json.dumps(player(len(players)), ensure_ascii=False)
        players.append(record)
        written += len(record.encode()) + 1
    # ensure_ascii=False keeps the letters as they are; characters beyond U+FFFF are written as
    # \u escapes by hand here, as many servers write them.
    text = '{"season": "Spring", "count": %d, "players": [%s]}' % (len(players), ",".join(players))
    text = "".join("\\u%04x\\u%04x" % (0xD800 + ((ord(c) - 0x10000) >> 10),
                                      0xDC00 + ((ord(c) - 0x10000) & 0x3FF))
                   if ord(c) > 0xFFFF else c for c in text)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    last = len(players) - 1
    print("players[%d].name" % last)
    print(json.loads(text)["players"][last]["name"])


main()
