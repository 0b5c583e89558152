// Decodes pocketsphinx's test recordings with our recognizer's decoder, with dictation alone and with
// a word list of 20 phrases loaded, one pass not counted and one timed (Recordings.h);
// sphinx_bench_plain decodes them with pocketsphinx's own streaming decoder on the same model.
//   sphinx_bench [-v]     RTF and WER lines of the timed pass; -v prints every hypothesis on stderr
//   sphinx_bench --model  the acoustic model, dictionary and language model, one a line
#include <string>

#include "Recordings.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

int main(int argc, char** argv)
{
    const std::string option = argc > 1 ? argv[1] : "";
    const auto engine = platform::sphinx::chooseEngine(platform::sphinx::installedEngines(),
                                                       platform::sphinx::wantedDescription(1));
    if (!engine) {
        std::fprintf(stderr, "pocketsphinx-en-us is not installed\n");
        return 1;
    }
    if (option == "--model") {
        std::printf("%s\n%s\n%s\n", engine->acousticModel.c_str(), engine->dictionary.c_str(),
                    engine->languageModel.c_str());
        return 0;
    }
    auto dictation = platform::sphinx::PhraseDecoder::create(*engine);
    auto withList = platform::sphinx::PhraseDecoder::create(*engine);
    app::GbkTexts phrases; // ASCII: the same bytes in GBK
    for (const char* phrase :
         {"open file",     "close window", "next page",   "previous page", "stop listening",
          "start reading", "read aloud",   "call mother", "turn left",     "turn right",
          "check mail",    "send message", "save it",     "undo that",     "select all",
          "copy that",     "paste here",   "scroll down", "scroll up",     "go home"})
        phrases.push_back(app::GbkText::fromBytes(phrase));
    if (!dictation || !withList || !withList->setWordList(phrases)) {
        std::fprintf(stderr, "the decoders could not be set up\n");
        return 1;
    }
    auto decodeWith = [](platform::sphinx::PhraseDecoder& decoder) {
        return [&decoder](const std::vector<std::int16_t>& samples) {
            std::vector<std::string> texts;
            for (const auto& phrase : decoder.decodeRecording(samples))
                texts.push_back(phrase.bytes()); // the English model's words: ASCII
            return texts;
        };
    };
    return sphinxbench::decodeTwice(
        {{"ours, dictation", decodeWith(*dictation)}, {"ours, word list of 20", decodeWith(*withList)}},
        option == "-v");
}
