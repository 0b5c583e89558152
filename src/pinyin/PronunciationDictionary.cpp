#include "pinyin/PronunciationDictionary.h"

namespace pinyin {

app::TextArray allReadings(const app::Text&)
{
    return {};
}

} // namespace pinyin
