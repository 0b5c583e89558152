/*
 * Loads the word list file up to kMaxWordListBytes. A cut read is trimmed back to its last whole
 * line, readWordList splits the bytes into phrases, and at most kMaxWordListPhrases of them are
 * kept; each cut is logged on lcFiles.
 */
#include "voice/WordListFile.h"

#include "app/Files.h"
#include "app/Logging.h"
#include "voice/WordList.h"

namespace voice {

LoadedWordList loadWordList(const std::filesystem::path& file)
{
    LoadedWordList list;
    app::FileRead read = app::readRegularFile(file, kMaxWordListBytes);
    if (read.status == app::ReadStatus::Cut) {
        // a phrase cut in the middle would be a phrase nobody wrote: keep whole lines only
        const std::size_t lastLineEnd = read.content.rfind('\n');
        // With no LF in the bytes read, nothing is kept, so one over-long line gives no phrases. A
        // cut read whose last LF sits at index 900 keeps 901 bytes.
        read.content.resize(lastLineEnd == app::ByteBlock::npos ? 0 : lastLineEnd + 1);
        qCInfo(lcFiles) << file.c_str() << "is longer than" << kMaxWordListBytes
                        << "bytes: only its lines within that are read";
    }
    list.fileBytes = std::move(read.content);
    list.phrases = readWordList(list.fileBytes);
    if (list.phrases.size() > kMaxWordListPhrases) {
        qCInfo(lcFiles) << file.c_str() << "holds" << list.phrases.size()
                        << "phrases; the recognizer gets the first" << kMaxWordListPhrases;
        list.phrases.resize(kMaxWordListPhrases);
    }
    return list;
}

} // namespace voice
