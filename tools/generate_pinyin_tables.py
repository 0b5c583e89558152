#!/usr/bin/env python3
"""Generates the built-in pinyin tables, src/pinyin/PinyinTables.h and PinyinTables.cpp.

Characters with one reading take the first kMandarin value of the Unicode Han Database
(Unihan_Readings.txt, Debian package unicode-data), tone marks removed, u-umlaut written u and
e-circumflex written e. Characters with several readings, and the characters that get no reading,
are fixed below: for them Unihan is not consulted. The GB2312 code of each character comes from
Python's gb2312 codec.

Standard library only. Run by hand after changing the lists; the output is committed and the build
needs neither this script nor the data package:

    python3 tools/generate_pinyin_tables.py [--unihan PATH] [--out DIR]
"""

import argparse
import bz2
import sys
import unicodedata
from pathlib import Path

DEFAULT_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# Codes 1-23 are initials, 24-55 finals; a reading is an initial with a final, or a final alone.
SYLLABLE_PARTS = [
    "zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "r", "z",
    "c", "s", "y", "w",
    "ang", "eng", "an", "ai", "ao", "ou", "er", "en", "ei", "a", "o", "e", "uang", "iang", "iong",
    "ing", "ong", "uai", "uan", "iao", "ian", "ui", "iu", "ie", "ue", "in", "un", "ia", "ua", "uo",
    "i", "u",
]
LAST_INITIAL = 23

# Syllabic nasals and interjections that no initial+final pair spells, and the spellable syllable
# each one is stored as. Only n (嗯) occurs among the single readings of GB2312; the others keep a
# future Unihan from failing on a reading it might give.
UNSPELLABLE = {
    "n": "en",
    "ng": "eng",
    "hng": "heng",
    "m": "mu",
    "hm": "hen",
}

# Characters with three readings, in stored order.
TRIPLE_READINGS = """
堡 bao, bu, pu; 参 can, cen, shen; 侧 ce, ze, zhai; 单 dan, chan, shan; 龟 gui, jun, qiu;
呵 he, a, ke; 和 he, hu, huo; 貉 hao, he, mo; 嘿 hei, hai, mo; 咯 ge, ka, luo;
落 luo, la, lao; 哪 na, ne, nei; 呢 ne, na, ni; 尿 niao, ni, sui; 魄 po, bo, tuo;
朴 pu, piao, po; 说 shuo, shui, yue; 行 xing, hang, heng; 咋 za, ze, zha;
着 zhe, zhao, zhuo; 伽 jia, qia, qie; 陂 pi, bei, po; 埤 bei, bi, pi; 挲 sa, sha, suo;
镡 chan, tan, xin; 繇 yao, you, zhou
"""

# Characters with two readings, in stored order.
DOUBLE_READINGS = """
凹 ao, wa; 扒 ba, pa; 耙 pa, ba; 柏 bai, bo; 膀 bang, pang; 磅 bang, pang; 蚌 bang, beng;
剥 bao, bo; 薄 bao, bo; 暴 bao, pu; 辟 pi, bi; 臂 bei, bi; 扁 bian, pian; 便 bian, pian;
伯 bai, bo; 泊 po, bo; 卜 bu, bo; 藏 cang, zang; 厕 ce, si; 查 cha, zha; 差 cha, chai;
拆 chai, ca; 颤 zhan, chan; 长 chang, zhang; 厂 chang, an; 朝 chao, zhao; 嘲 chao, zhao;
车 che, ju; 称 chen, cheng; 乘 cheng, sheng; 澄 cheng, deng; 匙 shi, chi; 尺 chi, che;
仇 chou, qiu; 臭 chou, xiu; 传 chuan, zhuan; 幢 zhuang, chuang; 绰 chuo, chao; 撮 cuo, zuo;
搓 cuo, zuo; 大 da, dai; 呆 dai, ai; 掸 dan, shan; 弹 tan, dan; 的 de, di; 翟 zhai, di;
底 di, de; 地 di, de; 佃 dian, tian; 调 tiao, diao; 丁 ding, zheng; 侗 dong, tong;
恫 dong, tong; 都 dou, du; 读 du, dou; 度 du, duo; 堆 dui, zui; 蹲 dun, cun; 敦 dun, dui;
顿 dun, du; 囤 tun, dun; 舵 duo, tuo; 堕 duo, hui; 恶 e, wu; 番 fan, pan; 繁 fan, po;
冯 feng, ping; 否 fou, pi; 拂 fu, bi; 脯 pu, fu; 盖 gai, ge; 镐 gao, hao; 胳 ge, ga;
革 ge, ji; 蛤 ha, ge; 给 gei, ji; 谷 gu, yu; 广 guang, an; 柜 gui, ju; 夯 ben, hang;
核 he, hu; 合 he, ge; 红 hong, gong; 唬 hu, xia; 哗 hua, ye; 划 hua, huai; 徊 huai, hui;
坏 huai, pi; 还 hai, huan; 会 hui, kuai; 荤 hun, xun; 豁 huo, hua; 稽 ji, qi; 缉 ji, qi;
祭 ji, zhai; 夹 jia, ga; 家 jia, jie; 贾 jia, gu; 价 jia, jie; 槛 kan, jian;
见 jian, xian; 将 jiang, qiang; 降 jiang, xiang; 嚼 jiao, jue; 侥 jiao, yao; 脚 jiao, jue;
角 jiao, jue; 缴 jiao, zhuo; 剿 jiao, chao; 桔 ju, jie; 解 jie, xie; 藉 jie, ji;
芥 gai, jie; 劲 jin, jing; 咀 ju, zui; 句 ju, gou; 觉 jue, jiao; 均 jun, yun;
俊 jun, juan; 浚 jun, xun; 卡 ka, qia; 楷 kai, jie; 扛 kang, gang; 壳 ke, qiao;
咳 ke, hai; 吭 keng, hang; 傀 kui, gui; 溃 kui, hui; 括 gua, kuo; 蜡 la, zha; 腊 la, xi;
蓝 lan, la; 姥 lao, mu; 烙 lao, luo; 勒 le, lei; 乐 le, yue; 肋 le, lei; 棱 leng, ling;
潦 liao, lao; 了 le, liao; 六 liu, lu; 碌 lu, liu; 露 lu, lou; 陆 lu, liu; 纶 lun, guan;
络 luo, lao; 脉 mai, mo; 蔓 man, wan; 芒 mang, wang; 氓 mang, meng; 冒 mao, mo; 么 me, ma;
没 mei, mo; 盟 meng, ming; 糜 mi, mei; 谜 mi, mei; 秘 mi, bi; 泌 mi, bi; 娩 mian, wan;
模 mo, mu; 摩 mo, ma; 抹 mo, ma; 牟 mu, mou; 呐 na, ne; 那 na, nei; 娜 na, nuo;
南 nan, na; 溺 ni, niao; 鸟 niao, diao; 弄 long, nong; 努 nu, nao; 派 pai, pa;
胖 pang, pan; 刨 pao, bao; 炮 pao, bao; 匹 pi, ya; 苹 ping, pin; 屏 ping, bing;
迫 po, pai; 埔 pu, bu; 曝 bao, pu; 瀑 pu, bao; 期 qi, ji; 栖 xi, qi; 其 qi, ji;
奇 qi, ji; 齐 qi, ji; 契 qi, xie; 砌 qie, qi; 铅 qian, yan; 乾 qian, gan; 浅 qian, jian;
嵌 kan, qian; 强 qiang, jiang; 鞘 qiao, shao; 茄 jia, qie; 且 qie, qu; 亲 qing, qin;
区 qu, ou; 券 quan, xuan; 炔 que, gui; 雀 que, qiao; 若 ruo, re; 塞 sai, se; 色 se, shai;
莎 sha, suo; 刹 sha, cha; 杉 shan, sha; 裳 shang, chang; 梢 shao, sao; 勺 shao, biao;
沈 shen, chen; 省 sheng, xing; 盛 sheng, cheng; 石 shi, dan; 什 shen, shi; 食 shi, si;
识 shi, zhi; 适 shi, kuo; 氏 shi, zhi; 熟 shu, shou; 属 shu, zhu; 术 shu, zhu;
数 shu, shuo; 衰 shuai, cui; 思 si, sai; 伺 si, ci; 似 si, shi; 宿 su, xiu; 缩 suo, su;
塔 ta, da; 汤 tang, shang; 倘 tang, chang; 陶 tao, yao; 提 ti, di; 褪 tui, tun;
屯 tun, zhun; 驮 tuo, duo; 拓 tuo, ta; 万 wan, mo; 亡 wang, wu; 蔚 wei, yu; 尉 wei, yu;
挝 wo, zhua; 涡 wo, guo; 无 wu, mo; 铣 xi, xian; 洗 xi, xian; 系 xi, ji; 戏 xi, hu;
虾 xia, ha; 厦 sha, xia; 吓 xia, he; 纤 qian, xian; 巷 xiang, hang; 削 xiao, xue;
嚣 xiao, ao; 校 xiao, jiao; 挟 xie, jia; 邪 xie, ye; 戌 xu, qu; 嘘 xu, shi; 畜 chu, xu;
血 xie, xue; 寻 xun, xin; 咽 yan, ye; 烟 yan, yin; 叶 ye, xie; 曳 ye, zhuai; 遗 yi, wei;
屹 yi, ge; 殷 yin, yan; 涌 yong, chong; 俞 yu, shu; 吁 xu, yu; 育 yu, yo; 员 yuan, yun;
约 yue, yao; 钥 yao, yue; 咱 zan, za; 攒 zan, cuan; 凿 zao, zuo; 择 ze, zhai;
曾 ceng, zeng; 扎 za, zha; 喳 zha, cha; 栅 zha, shan; 粘 zhan, nian; 召 zhao, shao;
折 zhe, she; 吱 zhi, zi; 殖 zhi, shi; 峙 shi, zhi; 种 zhong, chong; 重 zhong, chong;
粥 zhou, yu; 著 zhu, zhuo; 拽 ye, zhuai; 转 zhuan, zhuai; 赚 zhuan, zuan; 椎 zhui, chui;
琢 zhuo, zuo; 兹 zi, ci; 仔 zi, zai; 综 zong, zeng; 卒 zu, cu; 柞 zha, zuo; 鬲 ge, li;
亟 ji, qi; 乜 mie, nie; 孛 bo, bei; 嘏 gu, jia; 剡 shan, yan; 仡 ge, yi; 俟 qi, si;
偈 jie, ji; 诘 jie, ji; 阽 dian, yan; 隗 kui, wei; 郇 huan, xun; 圩 xu, wei; 圻 qi, yin;
坻 chi, di; 垌 tong, dong; 芫 yan, yuan; 芾 fei, fu; 苣 ju, qu; 芘 bi, pi; 苕 shao, tiao;
茜 xi, qian; 荑 yi, ti; 茈 ci, zi; 荠 ji, qi; 荥 xing, ying; 莩 fu, piao; 莞 wan, guan;
莨 lang, liang; 萆 bei, bi; 菀 wan, yu; 葚 ren, shen; 蓼 liao, lu; 奘 zhuang, zang;
尢 you, wang; 拚 pin, pan; 拗 niu, ao; 摺 zhe, she; 忒 te, tui; 叨 dao, tao; 呔 dai, tai;
吡 bi, pi; 呱 gua, gu; 呲 ci, zi; 啁 zhao, zhou; 啜 chuo, chuai; 喋 die, zha; 嗒 da, ta;
嗟 jie, jue; 喔 o, wo; 嗄 a, sha; 嗌 ai, yi; 嘬 chuai, zuo; 噱 jue, xue; 嚓 ca, cha;
囝 nan, jian; 圜 huan, yuan; 帱 chou, dao; 岖 qi, qu; 峒 dong, tong; 峤 jiao, qiao;
彷 pang, fang; 徵 zheng, zhi; 廑 jin, qin; 忪 song, zhong; 悝 li, kui; 慊 qian, qie;
阚 kan, han; 沌 dun, zhuan; 泷 long, shuang; 泺 luo, po; 浍 hui, kuai; 浒 hu, xu;
渑 mian, sheng; 湮 yan, yin; 湫 qiu, jiao; 溱 qin, zhen; 漯 luo, ta; 澹 dan, tan;
孱 can, chan; 骀 dai, tai; 骠 biao, piao; 纥 he, ge; 绨 di, ti; 缏 bian, pian;
缪 miao, mou; 缲 qiao, sao; 玢 fen, bin; 珩 hang, heng; 杓 shao, biao; 枸 gou, ju;
栎 li, yue; 柁 tuo, duo; 栝 gua, kuo; 桧 gui, hui; 棹 zhao, zhuo; 椹 shen, zhen;
楂 cha, zha; 槟 bin, bing; 炅 gui, jiong; 贲 bi, ben; 犍 jian, qian; 掰 bai, bo;
腌 yan, a; 腧 shu, yu; 欹 qi, yi; 歙 she, xi; 於 wu, yu; 焯 chao, zhuo; 熨 yun, yu;
焘 tao, dao; 祢 mi, ni; 禅 chan, shan; 慝 ni, te; 沓 ta, da; 砉 hua, xu; 硌 ge, luo;
睥 pi, bi; 町 ding, ting; 钯 ba, pa; 钹 bo, po; 铊 tuo, ta; 铤 ding, ting; 铫 diao, yao;
鹄 hu, gu; 疸 da, dan; 瘥 chai, cuo; 瘕 xia, jia; 窨 xun, yin; 袷 jia, qia; 褚 zhu, chu;
裼 ti, xi; 裨 bi, pi; 矜 qin, guan; 颉 jie, xie; 颌 he, ge; 蛸 shao, xiao; 蝤 qiu, you;
笮 ze, zuo; 綮 qi, qing; 趵 bao, bo; 踮 dian, die; 蹊 qi, xi; 靓 liang, jing; 瞿 qu, ju
"""

# Radical and component forms, and one interjection: stored without a reading.
NO_READING = "丶 匚 刂 冂 亻 勹 亠 冫 冖 讠 卩 阝 廴 凵 艹 廾 扌 呒 彡 犭 夂 饣 忄 丬 氵 宀 辶 彐 屮 纟 攵 灬 礻 肀 钅 疒 衤 虍"

FIRST_LEAD, LAST_LEAD = 0xB0, 0xF7
FIRST_TRAIL, LAST_TRAIL = 0xA1, 0xFE
CELLS_PER_ROW = LAST_TRAIL - FIRST_TRAIL + 1
POSITION_COUNT = (LAST_LEAD - FIRST_LEAD + 1) * CELLS_PER_ROW

EXPECTED = {
    "single": 6246,
    "double": 453,
    "triple": 26,
    "none": 38,
    "unassigned": 5,
    "syllables": 398,
}

# A few rows whose content anyone would notice if it went wrong.
TELLING_ROWS = {
    "啊": ["a"], "儿": ["er"], "中": ["zhong"], "的": ["de", "di"], "了": ["le", "liao"],
    "长": ["chang", "zhang"], "重": ["zhong", "chong"], "乐": ["le", "yue"], "厂": ["chang", "an"],
    "绿": ["lu"], "略": ["lue"], "齄": ["zha"], "嗯": ["en"],
}


class GenerationError(Exception):
    """A check failed; nothing is written."""


def parse_reading_list(text, size):
    """Parses "字 a, b; 字 c, d" into an ordered dict of character -> readings."""
    result = {}
    for item in " ".join(text.split()).split(";"):
        item = item.strip()
        if not item:
            continue
        char, readings = item.split(" ", 1)
        values = [r.strip() for r in readings.split(",")]
        if len(char) != 1 or len(values) != size or not all(values):
            raise GenerationError(f"bad entry in the {size}-reading list: {item!r}")
        if char in result:
            raise GenerationError(f"{char} is listed twice")
        result[char] = values
    return result


def toneless(reading):
    """Removes tone marks; u-umlaut becomes u, e-circumflex e."""
    decomposed = unicodedata.normalize("NFD", reading)
    plain = "".join(c for c in decomposed if not unicodedata.combining(c)).lower()
    if not plain.isascii() or not plain.isalpha():
        raise GenerationError(f"reading {reading!r} does not reduce to plain letters")
    return plain


def first_mandarin_readings(path):
    """Character -> first kMandarin value, from Unihan_Readings.txt (.bz2 or plain)."""
    opener = bz2.open if str(path).endswith(".bz2") else open
    readings = {}
    with opener(path, "rt", encoding="utf-8") as source:
        for line in source:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "kMandarin":
                readings[chr(int(fields[0][2:], 16))] = fields[2].split()[0]
    return readings


def reading_word(syllable):
    """Packs a syllable into its 16-bit word: first part code in the low byte, second in the high."""
    codes = {text: code for code, text in enumerate(SYLLABLE_PARTS, start=1)}
    if syllable in codes and codes[syllable] > LAST_INITIAL:
        return codes[syllable]
    for initial in sorted(SYLLABLE_PARTS[:LAST_INITIAL], key=len, reverse=True):
        final = syllable[len(initial):]
        if syllable.startswith(initial) and final in codes and codes[final] > LAST_INITIAL:
            return codes[initial] | codes[final] << 8
    raise GenerationError(f"no initial+final pair spells {syllable!r}")


def spellable(syllable):
    try:
        reading_word(syllable)
        return True
    except GenerationError:
        return False


def gb2312_positions():
    """(lead, trail, character or None) for every cell of the hanzi rows, in code order."""
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            try:
                char = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                char = None
            yield lead, trail, char


def build(unihan):
    triples = parse_reading_list(TRIPLE_READINGS, 3)
    doubles = parse_reading_list(DOUBLE_READINGS, 2)
    no_reading = NO_READING.split()
    if set(triples) & set(doubles) or set(no_reading) & (set(triples) | set(doubles)):
        raise GenerationError("a character is in more than one of the fixed lists")

    positions = list(gb2312_positions())
    assigned = {char for _, _, char in positions if char}
    for char in list(triples) + list(doubles) + no_reading:
        if char not in assigned:
            raise GenerationError(f"{char} is not a GB2312 hanzi")

    mapped = {}
    characters = []  # (lead, trail, char, readings)
    for lead, trail, char in positions:
        if char is None:
            readings = []
        elif char in no_reading:
            readings = []
        elif char in triples:
            readings = triples[char]
        elif char in doubles:
            readings = doubles[char]
        else:
            if char not in unihan:
                raise GenerationError(f"Unihan has no kMandarin for {char} (U+{ord(char):04X})")
            syllable = toneless(unihan[char])
            if not spellable(syllable):
                if syllable not in UNSPELLABLE:
                    raise GenerationError(f"{char} reads {syllable!r}, which no part pair spells: map it")
                mapped[char] = (syllable, UNSPELLABLE[syllable])
                syllable = UNSPELLABLE[syllable]
            readings = [syllable]
        characters.append((lead, trail, char, readings))

    entries = []
    sets = []
    for lead, trail, char, readings in characters:
        words = [reading_word(r) for r in readings]
        if len(words) == 0:
            entries.append(0)
        elif len(words) == 1:
            entries.append(words[0])
        else:
            entries.append(0x8000 | len(sets))
            sets.append((char, readings, words + [0] * (3 - len(words))))

    counts = {
        "single": sum(1 for c in characters if len(c[3]) == 1),
        "double": sum(1 for c in characters if len(c[3]) == 2),
        "triple": sum(1 for c in characters if len(c[3]) == 3),
        "none": sum(1 for c in characters if c[2] and not c[3]),
        "unassigned": sum(1 for c in characters if c[2] is None),
        "syllables": len({r for c in characters for r in c[3]}),
    }
    if counts != EXPECTED:
        raise GenerationError(f"counts {counts} differ from the expected {EXPECTED}")
    by_char = {c[2]: c[3] for c in characters if c[2]}
    for char, readings in TELLING_ROWS.items():
        if by_char[char] != readings:
            raise GenerationError(f"{char} reads {by_char[char]}, expected {readings}")
    return characters, entries, sets, mapped, counts


HEADER = """\
// Generated by tools/generate_pinyin_tables.py; edit the script, not this file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pinyin {

/** One spelling piece of a syllable: codes 1 to 23 are initials, 24 to 55 finals. */
struct SyllablePart
{
    std::uint8_t code;
    const char* text;
};

inline constexpr std::size_t kSyllablePartCount = 55;
inline constexpr std::uint8_t kLastInitialCode = 23;

/** The hanzi rows of GB2312: lead bytes 0xB0 to 0xF7, trail bytes 0xA1 to 0xFE, in code order. */
inline constexpr unsigned char kFirstLeadByte = 0xB0;
inline constexpr unsigned char kLastLeadByte = 0xF7;
inline constexpr unsigned char kFirstTrailByte = 0xA1;
inline constexpr unsigned char kLastTrailByte = 0xFE;
inline constexpr std::size_t kCellsPerRow = 94;
inline constexpr std::size_t kCharacterCount = 6768;

inline constexpr std::size_t kReadingSetCount = 479;
inline constexpr std::size_t kReadingsPerSet = 3;

/** A character entry with this bit set holds the index of its reading set in the low 15 bits. */
inline constexpr std::uint16_t kReadingSetFlag = 0x8000;

/**
 * A reading word: the first part code in the low byte, the second (a final) in the high byte or 0.
 * Part k (1-based) is syllableParts[k - 1].
 */
extern const std::array<SyllablePart, kSyllablePartCount> syllableParts;

/**
 * One entry per position of the hanzi rows, index (lead - 0xB0) * 94 + (trail - 0xA1): 0 for no
 * reading, a reading word, or kReadingSetFlag | reading-set index.
 */
extern const std::array<std::uint16_t, kCharacterCount> characterReadings;

/** Two or three reading words per entry, in stored order, ended early by 0; numbered in code order. */
extern const std::array<std::array<std::uint16_t, kReadingsPerSet>, kReadingSetCount> readingSets;

} // namespace pinyin
"""


def render_source(characters, entries, sets):
    out = [
        "// Generated by tools/generate_pinyin_tables.py from the first kMandarin readings of the Unicode",
        "// Han Database (Unicode licence) and the fixed lists in the script; edit the script, not this file.",
        '#include "pinyin/PinyinTables.h"',
        "",
        "namespace pinyin {",
        "",
        "// clang-format off",
        "const std::array<SyllablePart, kSyllablePartCount> syllableParts = {{",
    ]
    for code, text in enumerate(SYLLABLE_PARTS, start=1):
        out.append(f'    {{{code}, "{text}"}},')
    out += ["}};", "", "const std::array<std::uint16_t, kCharacterCount> characterReadings = {"]
    per_line = 8
    for row_start in range(0, len(entries), CELLS_PER_ROW):
        for start in range(row_start, row_start + CELLS_PER_ROW, per_line):
            chunk = range(start, min(start + per_line, row_start + CELLS_PER_ROW))
            words = ", ".join(f"0x{entries[i]:04X}" for i in chunk)
            lead, trail = characters[start][0], characters[start][1]
            chars = "".join(characters[i][2] or "." for i in chunk)
            out.append(f"    {words}, // {lead:02X}{trail:02X} {chars}")
    out += ["};", "", "const std::array<std::array<std::uint16_t, kReadingsPerSet>, kReadingSetCount> readingSets = {{"]
    for index, (char, readings, words) in enumerate(sets):
        body = ", ".join(f"0x{w:04X}" for w in words)
        out.append(f"    {{{body}}}, // {index} {char} {' '.join(readings)}")
    out += ["}};", "// clang-format on", "", "} // namespace pinyin", ""]
    return "\n".join(out)


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default=DEFAULT_UNIHAN, help="Unihan_Readings.txt or .txt.bz2")
    parser.add_argument("--out", default=root / "src" / "pinyin", type=Path, help="output folder")
    args = parser.parse_args()
    try:
        characters, entries, sets, mapped, counts = build(first_mandarin_readings(args.unihan))
    except (GenerationError, OSError) as error:
        print(f"generate_pinyin_tables: {error}", file=sys.stderr)
        return 1
    (args.out / "PinyinTables.h").write_text(HEADER, encoding="utf-8")
    (args.out / "PinyinTables.cpp").write_text(render_source(characters, entries, sets), encoding="utf-8")
    for char, (source, stored) in mapped.items():
        print(f"mapped {char} {source} -> {stored}")
    print(", ".join(f"{name} {value}" for name, value in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
