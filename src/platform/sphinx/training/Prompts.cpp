#include "platform/sphinx/training/Prompts.h"

#include "app/GbkCodec.h"

namespace platform::sphinx::training {

namespace {

const char* const kEnglish[] = {
    "the birch canoe slid on the smooth planks",
    "glue the sheet to the dark blue background",
    "it is easy to tell the depth of a well",
    "these days a chicken leg is a rare dish",
    "rice is often served in round bowls",
    "the juice of lemons makes fine punch",
    "the box was thrown beside the parked truck",
    "the hogs were fed chopped corn and garbage",
    "four hours of steady work faced us",
    "a large size in stockings is hard to sell",
    "the boy was there when the sun rose",
    "a rod is used to catch pink salmon",
    "the source of the huge river is the clear spring",
    "kick the ball straight and follow through",
    "help the woman get back to her feet",
    "a pot of tea helps to pass the evening",
    "smoky fires lack flame and heat",
    "the soft cushion broke the man's fall",
    "the salt breeze came across from the sea",
    "the girl at the booth sold fifty bonds",
};

const char* const kChinese[] = {
    "今天天气很好我们去公园散步",
    "请把窗户打开让新鲜空气进来",
    "他每天早上六点起床跑步",
    "这本书的内容非常有意思",
    "我们明天下午三点在学校门口见面",
    "妈妈在厨房里做晚饭",
    "小朋友们在操场上唱歌跳舞",
    "春天来了花园里开满了鲜花",
    "请问去火车站怎么走",
    "我喜欢喝绿茶也喜欢喝咖啡",
    "冬天的北方常常下大雪",
    "他用电脑写了一封长信",
    "周末我们一起去看电影吧",
    "这条河的水又清又凉",
    "老师认真地回答学生的问题",
    "飞机准时在机场降落",
    "秋天的树叶变成了金黄色",
    "我的手机没有电了",
    "奶奶住在一个安静的小村子里",
    "大家一起努力把工作做好",
};

} // namespace

app::GbkTexts trainingPrompts(const Engine& engine)
{
    app::GbkTexts prompts;
    if (engine.languageId == 0x804) {
        for (const char* prompt : kChinese)
            prompts.push_back(app::gbkFromUtf8(prompt));
    } else {
        for (const char* prompt : kEnglish)
            prompts.push_back(app::GbkText::fromBytes(prompt)); // ASCII: the same bytes in GBK
    }
    return prompts;
}

} // namespace platform::sphinx::training
