#!/usr/bin/env python3
"""Generates src/pinyin/TextReadingTables.h and .cpp: readings with tones for whole texts.

Three tables, all compiled arrays so that nothing is parsed when the program starts:

- every reading (toneless syllable, u-umlaut written v, plus tone 1-5, 5 the neutral tone);
- the readings of every Hanzi from U+3400 to U+9FFF and the few others of GBK, most likely first;
- a word trie: words with their readings and a cost (minus the log of their frequency) that the
  converter uses to cut a text into its most likely words.

Sources (Debian packages; only needed to regenerate, the output is committed):

- unicode-data: Unihan_Readings.txt (kMandarin, kHanyuPinlu, kTGHZ2013, kXHC1983, kHanyuPinyin) for
  the readings of each character, Unihan_Variants.txt (kSimplifiedVariant) to bring the traditional
  spellings of the word lists to simplified characters;
- rime-data-terra-pinyin: terra_pinyin.dict.yaml, words with tone numbers and per-character reading
  shares;
- rime-data-luna-pinyin: luna_pinyin.dict.yaml, more words, without tones;
- python3-jieba: jieba/dict.txt, simplified words with their frequencies in a large corpus.

Standard library only:

    python3 tools/generate_text_readings.py [--out DIR]
"""

import argparse
import bisect
import bz2
import math
import re
import sqlite3
import sys
import unicodedata
from collections import defaultdict
from pathlib import Path

UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
VARIANTS = "/usr/share/unicode/Unihan_Variants.txt.bz2"
TERRA = "/usr/share/rime-data/terra_pinyin.dict.yaml"
LUNA = "/usr/share/rime-data/luna_pinyin.dict.yaml"
JIEBA = "/usr/lib/python3/dist-packages/jieba/dict.txt"
PHRASES = "/usr/share/pinyin-database/main.db"
DEFAULT_OUT = Path(__file__).resolve().parent.parent / "src/pinyin"

FIRST_RANGE = 0x3400  # CJK Unified Ideographs Extension A, then the main block up to U+9FFF
END_RANGE = 0xA000
MAX_WORD_LENGTH = 8
COST_SCALE = 6
CHOSEN_FLAG = 0x80  # on a node's cost: the word has an entry in wordChoices
# a sixth of the slots in use: a pair that starts no word, the usual case, is told after a probe or two
PAIR_SLOT_BITS = 17
PINLU_WEIGHT = 1.0
MERGED_PINLU_WEIGHT = 100000.0
TERRA_WEIGHT = 10000.0
LUNA_WEIGHT = 5000.0
CUSTOMARY_WEIGHT = 3.0
NEUTRAL_PARTICLES = set("了着的地得么呢吗啊吧呀啦嘛哪哇呗咯喽哟哦喔哩们")
NEUTRAL_SUFFIXES = set("子头")
SYLLABIC_NASALS = {"n", "ng", "m", "hm", "hng"}
# a measure word after a number or a demonstrative, and its reading there
MEASURE_WORDS = {"只": ("zhi", 1)}
COUNTING_CHARACTERS = set("一二三四五六七八九十百千万两几每这那哪半某")
CHOICE_BITS = 4

# Words kept in the trie: those that read a character otherwise than its most likely reading, and
# the others from this frequency in jieba's list up (they still decide where words are cut).
KEEP_FREQUENCY = 1000
# the frequency given to a Rime word that jieba's list does not hold
RIME_ONLY_FREQUENCY = 10

# Rows that must come out as written here, or the script stops and writes nothing.
EXPECTED_FIRST = {"行": "xing2", "了": "le5", "的": "de5", "绿": "lv4", "嗯": "n2",
                  "重": "zhong4", "说": "shuo1"}
EXPECTED_WORDS = {"银行": "yin2 hang2", "行长": "hang2 zhang3", "重庆": "chong2 qing4",
                  "音乐": "yin1 yue4", "了解": "liao3 jie3", "长大": "zhang3 da4"}


class GenerationError(Exception):
    pass


TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def parse_marked(reading):
    """'xíng' -> ('xing', 2); 'lǜ' -> ('lv', 4); a reading without a mark is tone 5."""
    decomposed = unicodedata.normalize("NFD", reading.strip().lower())
    tone = 5
    letters = []
    for c in decomposed:
        if c in TONE_MARKS:
            tone = TONE_MARKS[c]
        elif c == "\u0308":
            if not letters or letters[-1] != "u":
                raise GenerationError(f"umlaut on {reading!r}")
            letters[-1] = "v"
        elif c == "\u0302":
            if not letters or letters[-1] != "e":
                raise GenerationError(f"circumflex on {reading!r}")
            letters[-1] = "ê"
        else:
            letters.append(c)
    syllable = "".join(letters)
    if not re.fullmatch(r"[a-zê]+", syllable):
        raise GenerationError(f"reading {reading!r} does not reduce to letters")
    return syllable, tone


def parse_numbered(reading):
    """'xing2' -> ('xing', 2); rime writes u-umlaut as v."""
    m = re.fullmatch(r"([a-zê]+)([1-5]?)", reading.replace("u:", "v").replace("ü", "v"))
    if not m:
        return None
    return m.group(1), int(m.group(2) or 5)


def read_unihan(path):
    fields = defaultdict(dict)
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in ("kMandarin", "kHanyuPinlu", "kTGHZ2013", "kXHC1983", "kHanyuPinyin"):
                fields[int(code[2:], 16)][field] = value
    return fields


def listed_readings(value):
    """The readings of an index field such as '0442.080:háng 1290.030:xíng' or '10019.020:a,b'."""
    out = []
    for item in value.split():
        for reading in item.split(":", 1)[-1].split(","):
            out.append(parse_marked(reading))
    return out


def mainland_readings(f):
    """The readings that the mainland references give a character, in their order."""
    out = []
    if "kHanyuPinlu" in f:
        out += [parse_marked(re.fullmatch(r"(.+)\((\d+)\)", item).group(1)) for item in f["kHanyuPinlu"].split()]
    if "kMandarin" in f:
        out.append(parse_marked(f["kMandarin"].split()[0]))  # the second value is Taiwan's
    for name in ("kTGHZ2013", "kXHC1983"):
        if name in f:
            out += listed_readings(f[name])
    return list(dict.fromkeys(out))


# The syllable parts of ibus-pinyin's phrase database by their numbers: initials 0-23 (0 for none),
# finals 24-56, in alphabetical order; v is u-umlaut, and ue after n or l is u-umlaut e.
DB_INITIALS = ["", "b", "c", "ch", "d", "f", "g", "h", "j", "k", "l", "m", "n", "p", "q", "r", "s", "sh", "t",
               "w", "x", "y", "z", "zh"]
DB_FINALS = ["a", "ai", "an", "ang", "ao", "e", "ei", "en", "eng", "er", "i", "ia", "ian", "iang", "iao", "ie",
             "in", "ing", "iong", "iu", "o", "ong", "ou", "u", "ua", "uai", "uan", "uang", "ue", "ui", "un", "uo",
             "v"]


def database_phrases(path):
    """Phrase -> toneless syllables of its most frequent reading in ibus-pinyin's phrase database
    (simplified characters, mainland readings)."""
    best = {}
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        for length in range(2, MAX_WORD_LENGTH + 1):
            columns = ",".join(f"s{i},y{i}" for i in range(length))
            for row in db.execute(f"SELECT phrase, freq, {columns} FROM py_phrase_{length - 1}"):
                phrase, freq, ids = row[0], row[1], row[2:]
                if len(phrase) != length:
                    continue
                syllables = []
                for i in range(0, len(ids), 2):
                    initial, final = DB_INITIALS[ids[i]], DB_FINALS[ids[i + 1] - len(DB_INITIALS)]
                    if initial in ("n", "l") and final == "ue":
                        final = "ve"
                    syllables.append(initial + final)
                if phrase not in best or freq > best[phrase][0]:
                    best[phrase] = (freq, syllables)
    finally:
        db.close()
    return {phrase: syllables for phrase, (_, syllables) in best.items()}


def rime_shares(entries, simplified, parse):
    """Each character's share of each of its readings in a Rime dictionary (equal shares where the
    dictionary gives none). Rime writes traditional characters: a simplified character takes the
    shares of the traditional characters it stands for, even where the dictionary lists it as a
    character of its own (腊 xī in terra, the simplified 臘 là in a simplified text)."""
    listed = defaultdict(dict)
    for word, syllables, share in entries:
        parsed = parse(syllables[0]) if len(word) == 1 else None
        if parsed:
            listed[word][parsed] = share
    shares = {}
    for ch, given in listed.items():
        if any(v is None for v in given.values()):
            given = {r: 1.0 / len(given) for r in given}
        shares[ch] = given
    merged = defaultdict(lambda: defaultdict(float))
    for trad, forms in simplified.items():
        for form in forms:
            if form != trad and trad in shares:
                for reading, share in shares[trad].items():
                    merged[form][reading] += share
    for form, given in merged.items():
        if form in shares and form in simplified.get(form, [form]):
            for reading, share in shares[form].items():
                given[reading] += share
        total = sum(given.values()) or 1.0
        shares[form] = {r: v / total for r, v in given.items()}
    return shares


def character_readings(fields, terra_shares, luna_shares, merged_forms=frozenset()):
    """Code point -> readings, most likely first. The mainland references say which readings a
    character has; their order comes from terra's shares, then luna's shares of the syllables, then
    the corpus counts behind kHanyuPinlu, then the customary reading first. For a simplified character
    that stands for several traditional ones (只 for 只 and 隻) Rime's shares are a mix of
    different words, and for a particle (得, 地) they weigh dictionary senses, not usage: for those the
    corpus counts, made on running simplified text, decide first. Terra's own readings
    (some follow Taiwan's standard) come only after the mainland ones."""
    table = {}
    for code, f in fields.items():
        mainland = mainland_readings(f)
        score = defaultdict(float)
        if "kHanyuPinlu" in f:
            for item in f["kHanyuPinlu"].split():
                m = re.fullmatch(r"(.+)\((\d+)\)", item)
                reading = parse_marked(m.group(1))
                # the corpus counts words read with the neutral tone; as a character's own reading
                # the neutral tone is only a particle's
                if reading[1] != 5 or chr(code) in NEUTRAL_PARTICLES:
                    weight = MERGED_PINLU_WEIGHT if chr(code) in merged_forms | NEUTRAL_PARTICLES else PINLU_WEIGHT
                    score[reading] += weight * (1.0 + int(m.group(2)) / 1000.0)
        for reading, share in terra_shares.get(chr(code), {}).items():
            if reading in mainland:
                score[reading] += TERRA_WEIGHT * share
        for syllable, share in luna_shares.get(chr(code), {}).items():
            for reading in mainland:
                if reading[0] == syllable:
                    score[reading] += LUNA_WEIGHT * share
        if "kMandarin" in f:
            score[parse_marked(f["kMandarin"].split()[0])] += CUSTOMARY_WEIGHT
        standard = set(listed_readings(f["kTGHZ2013"])) if "kTGHZ2013" in f else set(mainland)
        standard |= {r for r in mainland if r[0] in SYLLABIC_NASALS}
        # a neutral tone is how a word reads the character (萝卜 luó bo), not how it reads alone
        weak = {r for r in mainland if r not in standard or (r[1] == 5 and chr(code) not in NEUTRAL_PARTICLES)}
        order = sorted(mainland, key=lambda r: (r in weak, -score[r], mainland.index(r)))
        if not order and "kHanyuPinyin" in f:
            order = list(dict.fromkeys(listed_readings(f["kHanyuPinyin"])))
        if order:
            table[code] = order
    return table


def read_variants(path):
    """Traditional character -> its simplified forms: its kSimplifiedVariant, and the characters that
    name it as their kTraditionalVariant; a character outside GB2312 with neither takes the simplified
    forms of its semantic variants (爲, a variant of 為, is written 为)."""
    simplified = {}
    traditional = defaultdict(list)
    semantic = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            char = chr(int(code[2:], 16))
            targets = [chr(int(v[2:].split("<")[0], 16)) for v in value.split()]
            if field == "kSimplifiedVariant":
                simplified[char] = targets
            elif field == "kTraditionalVariant":
                for target in targets:
                    if target != char:
                        traditional[target].append(char)
            elif field == "kSemanticVariant":
                semantic[char] = targets
    for trad, forms in traditional.items():
        if trad not in simplified:
            simplified[trad] = forms
    for char, variants in semantic.items():
        if char in simplified or in_gb2312(char):
            continue
        forms = [f for v in variants for f in simplified.get(v, []) if f != char]
        if forms:
            simplified[char] = list(dict.fromkeys(forms))
    return simplified


def in_gb2312(char):
    try:
        char.encode("gb2312")
        return True
    except UnicodeEncodeError:
        return False


def rime_entries(path):
    """(word, [syllable strings], share or None) of a rime dictionary's body."""
    text = Path(path).read_text(encoding="utf-8")
    body = text.split("\n...\n", 1)[1]
    for line in body.split("\n"):
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) < 2:
            continue
        share = None
        if len(parts) >= 3 and parts[2].endswith("%"):
            share = float(parts[2][:-1]) / 100.0
        yield parts[0], parts[1].split(), share


def simplify(word, syllables, simplified, chars):
    """The word in simplified characters; of several simplified forms, the first that has the syllable.
    A traditional character that simplified text also keeps for one sense stays only where no other
    form has the syllable: 乾 is 干 in 乾淨 gān and stays 乾 in 乾坤 qián."""
    out = []
    for ch, syllable in zip(word, syllables):
        forms = simplified.get(ch)
        if not forms:
            out.append(ch)
            continue
        having = [f for f in forms if any(r[0] == syllable for r in chars.get(ord(f), []))]
        having.sort(key=lambda f: f == ch)
        out.append(having[0] if having else forms[0])
    return "".join(out)


def citation(word, readings):
    """Words list 一 and 不 with their tone changes; the converter applies those itself."""
    out = []
    for ch, (syllable, tone) in zip(word, readings):
        if ch == "一" and syllable == "yi":
            tone = 1
        elif ch == "不" and syllable == "bu":
            tone = 4
        out.append((syllable, tone))
    return out


def is_cjk(ch):
    return unicodedata.name(ch, "").startswith("CJK ")


def build():
    fields = read_unihan(UNIHAN)
    simplified = read_variants(VARIANTS)

    terra = list(rime_entries(TERRA))
    luna = list(rime_entries(LUNA))
    terra_shares = rime_shares(terra, simplified, parse_numbered)
    luna_shares = rime_shares(luna, simplified, lambda s: s.replace("u:", "v"))

    merged_forms = {form for trad, forms in simplified.items() for form in forms if form != trad}
    chars = character_readings(fields, terra_shares, luna_shares, merged_forms)
    chars = {c: r for c, r in chars.items() if c < 0x10000}
    # compatibility ideographs read as the ideograph they stand for; a few characters that Unihan
    # gives no Mandarin reading (〇, the one-character units of measure) take terra's
    for code in range(0xF900, 0xFB00):
        unified = unicodedata.normalize("NFC", chr(code))
        if code not in chars and unified != chr(code) and ord(unified) in chars:
            chars[code] = chars[ord(unified)]
    for word, syllables, _ in terra:
        if len(word) == 1 and ord(word) < 0x10000 and ord(word) not in chars and (is_cjk(word) or word == "〇"):
            parsed = parse_numbered(syllables[0])
            if parsed:
                chars[ord(word)] = [parsed]

    def is_hanzi(ch):
        return ord(ch) in chars

    # words with readings. Luna's syllables follow the mainland where the two lists differ; the tone
    # comes from terra where it spells the same syllable and the mainland references know that tone,
    # else from the character's own list. Terra writes many words with the neutral tone that the
    # references, and readers, give the full tone; only particles keep it.
    # of several terra readings of a word (好處 hao3 chu3, hao3 chu4), the one closest to its
    # characters' most likely readings
    terra_words = {}

    def rank(word, parsed):
        return sum(chars[ord(c)].index(r) if r in chars.get(ord(c), []) else 99 for c, r in zip(word, parsed))

    for word, syllables, _ in terra:
        if 2 <= len(word) <= MAX_WORD_LENGTH and len(syllables) == len(word):
            parsed = [parse_numbered(s) for s in syllables]
            if None not in parsed and (word not in terra_words or rank(word, parsed) < rank(word, terra_words[word])):
                terra_words[word] = parsed
    luna_words = {}
    for word, syllables, _ in luna:
        if 2 <= len(word) <= MAX_WORD_LENGTH and len(syllables) == len(word) and word not in luna_words:
            luna_words[word] = [s.replace("u:", "v") for s in syllables]
    # a word's tone stands where the mainland references know it; where the 2013 standard lists a
    # character, it alone decides (阆中 làng, not the older láng)
    mainland = {code: set(listed_readings(f["kTGHZ2013"]) if "kTGHZ2013" in f else mainland_readings(f))
                for code, f in fields.items()}

    # a simplified character that stands for several traditional ones has the readings of all of them,
    # but a word written with one of those has only that one's: where terra's tone is not the
    # mainland's, 頭髮 takes 髮's fà, not 发's first reading fā. (Only there: for a traditional character
    # Unihan often lists fewer readings than for its simplified form, 鮮 no xiǎn as in 朝鮮.)
    sources = defaultdict(set)
    for trad, forms in simplified.items():
        for form in forms:
            sources[form].add(trad)

    def own_readings(simple_ch, traditional_ch):
        readings = mainland.get(ord(simple_ch), set())
        if len(sources[simple_ch]) < 2:
            return readings
        return readings & mainland.get(ord(traditional_ch), set()) or readings

    def toned(word, syllables, tones):
        simple = simplify(word, syllables, simplified, chars)
        out = []
        for i, (ch, trad, syllable, tone) in enumerate(zip(simple, word, syllables, tones)):
            known = chars.get(ord(ch))
            if not known:
                return None, None
            neutral_kept = ch in NEUTRAL_PARTICLES or (ch in NEUTRAL_SUFFIXES and i == len(word) - 1)
            if (tone != 5 and (syllable, tone) in mainland.get(ord(ch), ())) or (tone == 5 and neutral_kept):
                out.append((syllable, tone))
                continue
            same = [r for r in known if r[0] == syllable and r[1] != 5]
            if not same:
                return None, None
            own = own_readings(ch, trad)
            same.sort(key=lambda r: r not in own)
            out.append(same[0])
        return simple, citation(simple, out)

    # terra's words first, keyed by their simplified spelling, so that a luna word written with another
    # traditional form of the same simplified word (成爲, 成為) does not take its place without tones
    luna_simple = {}
    for word, syllables in luna_words.items():
        luna_simple.setdefault(simplify(word, syllables, simplified, chars), syllables)
    # where several traditional words become one simplified word with other tones (長髮 fà, 長發 fā),
    # the one that luna, closer to the mainland, lists wins (大麯 qū over 大曲 qǔ), then the one written
    # as simplified text writes it (蒙蔽 méng over 矇蔽 mēng), then the first
    word_readings = {}
    preference = {}
    for word, terra_reading in terra_words.items():
        terra_syllables = [s for s, _ in terra_reading]
        syllables = luna_simple.get(simplify(word, terra_syllables, simplified, chars), terra_syllables)
        tones = [t if s == syllables[i] else 0 for i, (s, t) in enumerate(terra_reading)]
        simple, parsed = toned(word, syllables, tones)
        if parsed is None and syllables != terra_syllables:
            # luna's syllable is one the simplified character lacks (卷髮 quán): terra's stands
            simple, parsed = toned(word, terra_syllables, [t for _, t in terra_reading])
        if parsed is None or not all(is_hanzi(c) for c in simple):
            continue
        preferred = (word in luna_words, sum(a == b for a, b in zip(word, simple)))
        if simple not in word_readings or preferred > preference[simple]:
            word_readings[simple] = parsed
            preference[simple] = preferred
    for word, syllables in luna_words.items():
        simple, parsed = toned(word, syllables, [0] * len(word))
        if parsed is not None and simple not in word_readings and all(is_hanzi(c) for c in simple):
            word_readings[simple] = parsed

    # the phrase database spells the mainland's syllables: where it reads a word otherwise, it wins, and
    # the tone follows the character's list for the new syllable
    phrases = database_phrases(PHRASES)

    def mainland_tones(word, syllables, readings=None):
        out = []
        for i, (ch, syllable) in enumerate(zip(word, syllables)):
            if readings and readings[i][0] == syllable:
                out.append(readings[i])
                continue
            # the neutral tone only for a particle, or for a syllable the character has in no other tone
            # (萝卜 luó bo)
            same = [r for r in chars.get(ord(ch), []) if r[0] == syllable]
            full = [r for r in same if r[1] != 5 or ch in NEUTRAL_PARTICLES]
            if not same:
                return None
            out.append((full or same)[0])
        return citation(word, out)

    for word, readings in list(word_readings.items()):
        spelled = phrases.get(word)
        if spelled and spelled != [r[0] for r in readings]:
            fixed = mainland_tones(word, spelled, readings)
            if fixed:
                word_readings[word] = fixed

    # a particle in a word may take the neutral tone its own list lacks; a syllable that the simplified
    # character never has marks a wrong simplification, and the word is left out
    for word, readings in list(word_readings.items()):
        known = [chars[ord(c)] for c in word]
        if any(r[0] not in {k[0] for k in ks} for ks, r in zip(known, readings)):
            del word_readings[word]
            continue
        for ks, r in zip(known, readings):
            if r not in ks:
                ks.append(r)

    frequencies = {}
    with open(JIEBA, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and all(is_hanzi(c) for c in parts[0]):
                frequencies[parts[0]] = frequencies.get(parts[0], 0) + int(parts[1])

    def unusual(word, readings):
        return any(chars[ord(c)][0] != r for c, r in zip(word, readings))

    candidates = {}
    for word, freq in frequencies.items():
        if len(word) > MAX_WORD_LENGTH:
            continue
        if len(word) == 1:
            candidates[word] = (freq, None)
            continue
        readings = word_readings.get(word)
        if not readings and word in phrases:
            readings = mainland_tones(word, phrases[word])
        if not readings:
            readings = compose_reading(word, word_readings, chars)
        candidates[word] = (freq, readings)
    for word, readings in word_readings.items():
        if word not in frequencies:
            candidates[word] = (RIME_ONLY_FREQUENCY, readings)

    # the phrase database has no tones, and a syllable that one simplified character has in two tones
    # takes the first: 一只 would read zhǐ, though 只 after a number or a demonstrative is the
    # measure word 隻 zhī
    for word, (freq, readings) in candidates.items():
        if readings is not None:
            readings = list(readings)
            for i in range(1, len(word)):
                if word[i] in MEASURE_WORDS and word[i - 1] in COUNTING_CHARACTERS:
                    readings[i] = MEASURE_WORDS[word[i]]
            candidates[word] = (freq, readings)

    words = {}
    for word, (freq, readings) in candidates.items():
        if readings is None:
            words[word] = (freq, [chars[ord(word)][0]])
        elif (freq >= KEEP_FREQUENCY and word in frequencies) or unusual(word, readings):
            words[word] = (freq, readings)

    for word, (_, readings) in words.items():
        if any(chars[ord(c)].index(r) >= 1 << CHOICE_BITS for c, r in zip(word, readings)):
            raise GenerationError(f"{word} takes a reading too far down its character's list")

    for ch, expected in EXPECTED_FIRST.items():
        got = "".join(map(str, chars[ord(ch)][0]))
        if got != expected:
            raise GenerationError(f"{ch} reads {got} first, expected {expected}")
    for word, expected in EXPECTED_WORDS.items():
        got = " ".join(s + str(t) for s, t in words[word][1]) if word in words else None
        if got != expected:
            raise GenerationError(f"{word} reads {got}, expected {expected}")
    return chars, words


def compose_reading(word, word_readings, chars):
    """A reading for a word that no list spells: the longest listed words inside it, else each
    character's most likely reading."""
    out = []
    i = 0
    while i < len(word):
        for length in range(len(word) - i, 1, -1):
            part = word[i:i + length]
            if part in word_readings:
                out.extend(word_readings[part])
                i += length
                break
        else:
            out.append(chars[ord(word[i])][0])
            i += 1
    return out


def build_trie(words):
    """Words in breadth-first order: the children of node n are nodes first[n] to first[n + 1] - 1,
    in code order, and the first level holds the first characters."""
    root = {}
    for word in words:
        node = root
        for ch in word:
            node = node.setdefault(ch, {})
        node[None] = word
    order = []
    level = [(ch, root[ch]) for ch in sorted(k for k in root if k is not None)]
    first_level = len(level)
    while level:
        order.extend(level)
        level = [(k, child[k]) for _, child in level for k in sorted(k for k in child if k is not None)]
    first = []
    counter = first_level
    for _, child in order:
        first.append(counter)
        counter += sum(1 for k in child if k is not None)
    first.append(counter)
    return order, first, first_level


def pair_slot(key):
    """Must match pairSlot in TextReadings.cpp."""
    return ((key * 0x9E3779B1) & 0xFFFFFFFF) >> (32 - PAIR_SLOT_BITS)


def node_cost_of(nodes, node, words, cost):
    """The cost of the one-character word at a first-level node, 0 for none."""
    child = nodes[node][1]
    return cost(words[child[None]][0]) if None in child else 0


def wrapped(pieces, width=118):
    lines = []
    line = ""
    for piece in pieces:
        if line and len(line) + len(piece) > width:
            lines.append(line)
            line = ""
        line += piece
    if line:
        lines.append(line)
    return lines


def array(type_, name, values):
    return ([f"const std::array<{type_}, {len(values)}> {name} = {{{{"] + wrapped(f"{v}," for v in values) +
            ["}};", ""])


def render(chars, words):
    readings = sorted({r for rs in chars.values() for r in rs})
    reading_id = {r: i + 1 for i, r in enumerate(readings)}
    total = sum(f for f, _ in words.values())

    def cost(freq):
        value = int(round(-math.log(freq / total) * COST_SCALE))
        if not 1 <= value < CHOSEN_FLAG:
            raise GenerationError(f"a cost of {value} does not fit in 7 bits")
        return value

    nodes, first, first_level = build_trie(words)

    char_start = []
    char_lists = []
    for code in range(FIRST_RANGE, END_RANGE):
        char_start.append(len(char_lists))
        char_lists.extend(reading_id[r] for r in chars.get(code, []))
    char_start.append(len(char_lists))
    extra = []
    for code in sorted(c for c in chars if c < FIRST_RANGE or c >= END_RANGE):
        extra.append((code, len(char_lists)))
        char_lists.extend(reading_id[r] for r in chars[code])
    extra.append((0x110000, len(char_lists)))

    if len(readings) + 1 > 1 << 11 or first_level >= (1 << 14) - 1:
        raise GenerationError("readings or first characters too many for the packed character table")
    # what reading a character needs first, packed in one word so that it costs one memory access
    first_node = {ord(nodes[n][0]): n for n in range(first_level)}
    character_info = []
    for code in range(FIRST_RANGE, END_RANGE):
        node = first_node.get(code)
        reading = reading_id[chars[code][0]] if code in chars else 0
        word_cost = node_cost_of(nodes, node, words, cost) if node is not None else 0
        character_info.append(reading | ((node if node is not None else 0x3FFF) << 11) | (word_cost << 25))

    node_text = []
    node_costs = []
    choices = []
    for n, (ch, child) in enumerate(nodes):
        node_text.append(ch)
        if None not in child:
            node_costs.append(0)
            continue
        word = child[None]
        freq, rs = words[word]
        packed = 0
        for i, (c, r) in enumerate(zip(word, rs)):
            packed |= chars[ord(c)].index(r) << (CHOICE_BITS * i)
        node_costs.append(cost(freq) | (CHOSEN_FLAG if packed else 0))
        if packed:
            choices.append((n, packed))

    # the second step of every word, from its first two characters, in a hash table: a frequent first
    # character has hundreds of children, and searching among them was most of the time spent reading
    slots = 1 << PAIR_SLOT_BITS
    pair_entries = [0] * slots
    for n in range(first_level, first[first_level]):
        parent = bisect.bisect_right(first, n) - 1
        key = (ord(nodes[parent][0]) << 16) | ord(nodes[n][0])
        slot = pair_slot(key)
        while pair_entries[slot]:
            slot = (slot + 1) & (slots - 1)
        pair_entries[slot] = key | ((n - first_level) << 32) | (node_costs[n] << 48)
    if first[first_level] - first_level >= 0x10000:
        raise GenerationError("too many second-level nodes for 16-bit numbers")

    h = [
        "// Generated by tools/generate_text_readings.py; edit the script, not this file.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace pinyin::tables {",
        "",
        f"inline constexpr std::size_t kReadingCount = {len(readings) + 1};",
        f"inline constexpr char32_t kFirstRangeCharacter = 0x{FIRST_RANGE:04X};",
        f"inline constexpr char32_t kEndRangeCharacter = 0x{END_RANGE:04X};",
        f"inline constexpr std::size_t kCharacterReadingCount = {len(char_lists)};",
        f"inline constexpr std::size_t kExtraCharacterCount = {len(extra) - 1};",
        f"inline constexpr std::size_t kNodeCount = {len(nodes)};",
        f"inline constexpr std::size_t kFirstLevelNodeCount = {first_level};",
        f"inline constexpr std::size_t kWordChoiceCount = {len(choices)};",
        f"inline constexpr std::size_t kMaxWordLength = {MAX_WORD_LENGTH};",
        f"inline constexpr unsigned kChoiceBits = {CHOICE_BITS};",
        f"inline constexpr std::uint8_t kChosenFlag = 0x{CHOSEN_FLAG:02X};",
        f"inline constexpr unsigned kPairSlotBits = {PAIR_SLOT_BITS};",
        f"/** The cost of a character that no word holds, as if it had a frequency of one half. */",
        f"inline constexpr std::uint8_t kUnknownCharacterCost = {cost(0.5)};",
        "",
        "/** Reading r (1-based; 0 is no reading): toneless syllable, ü written v, then the tone digit 1-5. */",
        "extern const std::array<const char*, kReadingCount> readings;",
        "",
        "/**",
        " * The readings of character c of the range, most likely first, are characterReadings[s] to",
        " * characterReadings[e - 1] with s = characterReadingStart[c - kFirstRangeCharacter] and e the next entry.",
        " */",
        "extern const std::array<std::uint32_t, kEndRangeCharacter - kFirstRangeCharacter + 1> characterReadingStart;",
        "",
        "struct ExtraCharacter",
        "{",
        "    char32_t character;",
        "    std::uint32_t start;",
        "};",
        "",
        "/** Characters outside the range, by code, each one's readings ending where the next one's start; the",
        "    last entry only ends the one before it. */",
        "extern const std::array<ExtraCharacter, kExtraCharacterCount + 1> extraCharacters;",
        "",
        "extern const std::array<std::uint16_t, kCharacterReadingCount> characterReadings;",
        "",
        "/**",
        " * The word trie, breadth first: nodes 0 to kFirstLevelNodeCount - 1 are the first characters in code",
        " * order; the children of node n, in code order, are nodes nodeFirstChild[n] to nodeFirstChild[n + 1] - 1.",
        " * nodeCosts[n] is 0 when no word ends at n, else the word's cost: 6 times minus the natural log of its",
        " * share of the word list's frequencies, with kChosenFlag set when the word has an entry in wordChoices.",
        " */",
        "extern const char16_t nodeCharacters[kNodeCount + 1];",
        "/**",
        " * Per character of the range, what reading it needs first: bits 0-10 its first reading (0 for none),",
        " * bits 11-24 its first-level node (0x3FFF for none), bits 25-31 the cost of that node's word (0 for none).",
        " */",
        "extern const std::array<std::uint32_t, kEndRangeCharacter - kFirstRangeCharacter> characterInfo;",
        "extern const std::array<std::uint32_t, kNodeCount + 1> nodeFirstChild;",
        "extern const std::array<std::uint8_t, kNodeCount> nodeCosts;",
        "",
        "/**",
        " * The words that do not read every character with its first reading, in node order: kChoiceBits per",
        " * character, the first in the lowest bits, say which of its readings the word takes. The entry of",
        " * node n (whose cost has kChosenFlag) is the number of such nodes before it: chosenBefore[n / 64] plus",
        " * the bits of chosenNodes[n / 64] below bit n % 64.",
        " */",
        "extern const std::array<std::uint32_t, kWordChoiceCount> wordChoices;",
        "extern const std::array<std::uint64_t, kNodeCount / 64 + 1> chosenNodes;",
        "extern const std::array<std::uint32_t, kNodeCount / 64 + 1> chosenBefore;",
        "",
        "/**",
        " * The second-level nodes by their first two characters a, b: the key (a << 16) | b in the low 32 bits,",
        " * the node less kFirstLevelNodeCount in bits 32-47 and its nodeCosts entry in bits 48-55, at slot",
        " * (key * 0x9E3779B1) >> (32 - kPairSlotBits) or the first free slot after it; 0 marks a free slot.",
        " */",
        "extern const std::array<std::uint64_t, std::size_t{1} << kPairSlotBits> pairEntries;",
        "",
        "} // namespace pinyin::tables",
        "",
    ]
    c = [
        "// Generated by tools/generate_text_readings.py from Unihan (unicode-data), the terra and luna pinyin",
        "// dictionaries (rime-data-terra-pinyin, rime-data-luna-pinyin) and jieba's word list (python3-jieba);",
        "// edit the script, not this file.",
        "#include \"pinyin/TextReadingTables.h\"",
        "",
        "namespace pinyin::tables {",
        "",
        "// clang-format off",
        "const std::array<const char*, kReadingCount> readings = {{",
        "nullptr,",
    ]
    c += wrapped(f'"{s}{t}",' for s, t in readings)
    c += ["}};", ""]
    c += array("std::uint32_t", "characterReadingStart", char_start)
    c += ["const std::array<ExtraCharacter, kExtraCharacterCount + 1> extraCharacters = {{"]
    c += wrapped(f"{{0x{code:04X},{start}}}," for code, start in extra)
    c += ["}};", ""]
    c += array("std::uint16_t", "characterReadings", char_lists)
    c += ["const char16_t nodeCharacters[kNodeCount + 1] ="]
    text = "".join(node_text)
    c += [f'u"{text[i:i + 36]}"' for i in range(0, len(text), 36)]
    c[-1] += ";"
    c += [""]
    c += array("std::uint32_t", "characterInfo", character_info)
    c += array("std::uint32_t", "nodeFirstChild", first)
    c += array("std::uint8_t", "nodeCosts", node_costs)
    blocks = len(nodes) // 64 + 1
    chosen_nodes = [0] * blocks
    for n, _ in choices:
        chosen_nodes[n >> 6] |= 1 << (n & 63)
    chosen_before = []
    running = 0
    for bits in chosen_nodes:
        chosen_before.append(running)
        running += bin(bits).count("1")
    c += array("std::uint32_t", "wordChoices", [p for _, p in choices])
    c += array("std::uint64_t", "chosenNodes", [f"0x{v:X}" if v else "0" for v in chosen_nodes])
    c += array("std::uint32_t", "chosenBefore", chosen_before)
    c += array("std::uint64_t", "pairEntries", [f"0x{v:X}" if v else "0" for v in pair_entries])
    c += ["// clang-format on", "", "} // namespace pinyin::tables", ""]
    return "\n".join(h), "\n".join(c)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(DEFAULT_OUT))
    args = parser.parse_args()
    try:
        chars, words = build()
    except (GenerationError, OSError) as error:
        print(f"generate_text_readings: {error}", file=sys.stderr)
        return 1
    header, source = render(chars, words)
    out = Path(args.out)
    (out / "TextReadingTables.h").write_text(header, encoding="utf-8")
    (out / "TextReadingTables.cpp").write_text(source, encoding="utf-8")
    print(f"{len(chars)} characters, {len(words)} words written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
