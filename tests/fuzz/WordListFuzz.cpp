// The db.txt word-list reader on any file content.
// - The text ends at the first zero byte: nothing after it changes the list.
// - The list is the text split at CR LF: joined with CR LF it gives the text back (less a final
//   line end), and no CR LF is taken from inside a double-byte character.
#include <cstdint>

#include "FuzzCheck.h"
#include "voice/WordList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const app::ByteBlock bytes(reinterpret_cast<const char*>(data), size);
    const app::TextArray words = voice::readWordList(bytes);

    fuzz::check(voice::readWordList(bytes + '\0' + "x\r\ny\r\n") == words, "a zero byte ends the file");
    const app::Text text = bytes.substr(0, bytes.find('\0'));
    if (text.empty()) {
        fuzz::check(words.empty(), "an empty file gives no words");
        return 0;
    }
    fuzz::checkSplit(text, "\r\n", words);
    for (const app::Text& word : words)
        fuzz::check(word.find('\0') == app::Text::npos, "no entry holds a zero byte");
    return 0;
}
