// The db.txt word-list reader on any file content.
// - The text ends at the first zero byte: nothing after it changes the list.
// - The list is the text split into lines that end at LF or CR LF: each line is the text up to its
//   line end, together they cover the text, and no LF is taken from inside a double-byte character.
// - A file that is well-formed UTF-8 beyond ASCII (or starts with a byte-order mark) is that text in
//   GBK, the mark left out, and the lines above are the lines of that text.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "app/GbkCodec.h"
#include "app/Utf8.h"
#include "voice/WordList.h"

namespace {

std::string asRead(const std::string& text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    std::string_view content = text;
    const bool marked = content.starts_with(mark);
    if (marked)
        content.remove_prefix(mark.size());
    const bool beyondAscii = std::any_of(content.begin(), content.end(),
                                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!(marked || beyondAscii) || !app::isWellFormedUtf8(content))
        return text;
    return app::gbkFromUtf8(std::string(content)).bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const app::ByteBlock bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = fuzz::bytesOf(voice::readWordList(bytes));

    fuzz::check(fuzz::bytesOf(voice::readWordList(bytes + '\0' + "x\r\ny\r\n")) == words,
                "a zero byte ends the file");
    const std::string text = asRead(bytes.substr(0, bytes.find('\0')));
    if (text.empty()) {
        fuzz::check(words.empty(), "an empty file gives no words");
        return 0;
    }
    std::size_t at = 0;
    for (const std::string& word : words) {
        fuzz::check(word.find('\0') == std::string::npos, "no entry holds a zero byte");
        fuzz::check(text.compare(at, word.size(), word) == 0, "each line is the text up to its line end");
        for (std::size_t c = at; c < at + word.size(); c += fuzz::isLeadByte(text[c]) ? 2 : 1)
            fuzz::check(text[c] != '\n', "no line feed at a character start stays inside a line");
        at += word.size();
        if (text.compare(at, 2, "\r\n") == 0)
            at += 2;
        else if (at < text.size() && text[at] == '\n')
            at += 1;
        else
            fuzz::check(at == text.size(), "a line ends at LF, CR LF or the end of the text");
    }
    fuzz::check(at == text.size(), "the lines cover the whole text");
    return 0;
}
