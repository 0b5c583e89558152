#include "voice/WordList.h"

#include "app/TextOps.h"

namespace voice {

app::TextArray readWordList(const app::ByteBlock& fileBytes)
{
    return app::splitText(app::bytesToText(fileBytes), "\r\n");
}

} // namespace voice
