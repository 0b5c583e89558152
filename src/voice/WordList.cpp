#include "voice/WordList.h"

#include <algorithm>

#include "app/GbkCodec.h"
#include "app/TextOps.h"
#include "app/Utf8.h"

namespace voice {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Editors here save UTF-8. GBK text with a hanzi in it is almost never well-formed UTF-8 (its lead
// bytes B0-C1 and F5-F7 cannot start a sequence, and its pairs rarely chain up), so a file that is
// well-formed UTF-8 and not plain ASCII is taken for UTF-8; everything else stays GBK.
app::GbkText inCodePage(const app::GbkText& text)
{
    std::string_view content = text.bytes();
    const bool marked = content.starts_with(kUtf8Mark);
    if (marked)
        content.remove_prefix(kUtf8Mark.size());
    const bool ascii = std::all_of(content.begin(), content.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if ((!marked && ascii) || !app::isWellFormedUtf8(content))
        return text;
    return app::gbkFromUtf8(std::string(content));
}

} // namespace

app::GbkTexts readWordList(const app::ByteBlock& fileBytes)
{
    const app::GbkText text = inCodePage(app::bytesToText(fileBytes));
    app::GbkTexts lines = app::splitText(text, app::GbkText::fromBytes("\n"));
    // every piece but an unterminated last one was followed by LF: its CR belongs to that line end
    const std::size_t terminated =
        !text.empty() && text.bytes().back() == '\n' ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < terminated && i < lines.size(); ++i) {
        const std::string& line = lines[i].bytes();
        if (!line.empty() && line.back() == '\r')
            lines[i] = app::GbkText::fromBytes(line.substr(0, line.size() - 1));
    }
    return lines;
}

} // namespace voice
