#include "voice/WordList.h"

#include "app/TextOps.h"

namespace voice {

app::TextArray readWordList(const app::ByteBlock& fileBytes)
{
    const app::Text text = app::bytesToText(fileBytes);
    auto lines = app::splitText(text, "\n");
    // every piece but an unterminated last one was followed by LF: its CR belongs to that line end
    const std::size_t terminated = !text.empty() && text.back() == '\n' ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < terminated && i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i].back() == '\r')
            lines[i].pop_back();
    return lines;
}

} // namespace voice
