#pragma once

// The characters with several readings and those with none, as the product ships them, written
// down independently of the generator so that a slip in either shows up as a difference.

namespace testdata {

/** "字 reading, reading, reading; ..." in stored reading order. */
inline constexpr const char* kTripleReadings = R"(
堡 bao, bu, pu; 参 can, cen, shen; 侧 ce, ze, zhai; 单 dan, chan, shan; 龟 gui, jun, qiu;
呵 he, a, ke; 和 he, hu, huo; 貉 hao, he, mo; 嘿 hei, hai, mo; 咯 ge, ka, luo;
落 luo, la, lao; 哪 na, ne, nei; 呢 ne, na, ni; 尿 niao, ni, sui; 魄 po, bo, tuo;
朴 pu, piao, po; 说 shuo, shui, yue; 行 xing, hang, heng; 咋 za, ze, zha;
着 zhe, zhao, zhuo; 伽 jia, qia, qie; 陂 pi, bei, po; 埤 bei, bi, pi; 挲 sa, sha, suo;
镡 chan, tan, xin; 繇 yao, you, zhou)";

/** "字 reading, reading; ..." in code order, readings in stored order. */
inline constexpr const char* kDoubleReadings = R"(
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
笮 ze, zuo; 綮 qi, qing; 趵 bao, bo; 踮 dian, die; 蹊 qi, xi; 靓 liang, jing; 瞿 qu, ju)";

/** Radical and component forms and one interjection: they have no reading. */
inline constexpr const char* kNoReading = "丶 匚 刂 冂 亻 勹 亠 冫 冖 讠 卩 阝 廴 凵 艹 廾 扌 呒 彡 犭 夂 饣 "
                                          "忄 丬 氵 宀 辶 彐 屮 纟 攵 灬 礻 肀 钅 疒 衤 虍";

} // namespace testdata
