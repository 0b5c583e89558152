// The first utterance after a start against the later ones, on real recordings: a warm-up session
// hears goforward.raw and leaves its cepstral mean (as the recognizer stores it); each start then
// begins from that mean and hears a recording of another speaker first, then the same recording
// three times more. Prints the word errors of the first hearing and of the later ones, per recording
// and in total, and a ROW line for the benchmark table. `--noise N` pads each recording with noise
// of up to N in place of digital silence (4 is the decoding tests' quiet room).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Recordings.h"
#include "WordErrors.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace {

using sphinxbench::kData;
using sphinxbench::transcriptFor;
using sphinxbench::words;

int g_noise = 0; // the largest sample of the padding's noise (--noise N); 0: digital silence

std::vector<std::int16_t> quiet(std::size_t count)
{
    std::vector<std::int16_t> samples(count, 0);
    std::uint32_t state = 777;
    if (g_noise > 0)
        for (auto& sample : samples) {
            state = state * 1103515245u + 12345u;
            sample = static_cast<std::int16_t>(static_cast<int>((state >> 16) % (2 * g_noise + 1)) - g_noise);
        }
    return samples;
}

std::vector<std::int16_t> padded(const std::vector<std::int16_t>& speech)
{
    auto samples = quiet(16000 / 2);
    samples.insert(samples.end(), speech.begin(), speech.end());
    const auto after = quiet(16000);
    samples.insert(samples.end(), after.begin(), after.end());
    return samples;
}

std::size_t errorsOf(platform::sphinx::PhraseDecoder& decoder, const std::vector<std::int16_t>& samples,
                     const std::vector<std::string>& reference, std::string& heard)
{
    heard.clear();
    for (const auto& phrase : decoder.decodeRecording(samples))
        heard += phrase.bytes() + " "; // the English model's words: ASCII
    return testsupport::wordEditDistance(reference, words(heard));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--noise")
        g_noise = std::atoi(argv[2]);
    const auto engine = platform::sphinx::chooseEngine(platform::sphinx::installedEngines(),
                                                       platform::sphinx::wantedDescription(1));
    if (!engine) {
        std::fprintf(stderr, "pocketsphinx-en-us is not installed\n");
        return 1;
    }
    auto warmUp = platform::sphinx::PhraseDecoder::create(*engine);
    if (!warmUp)
        return 1;
    warmUp->decodeRecording(padded(platform::sphinx::readSamples((kData / "goforward.raw").string())));
    const auto mean = warmUp->cepstralMean();

    struct Recording
    {
        std::filesystem::path file;
        std::vector<std::string> reference;
    };
    std::vector<Recording> list;
    for (const char* id : {"001", "002", "003", "004", "005"})
        list.push_back({kData / "cards" / (std::string(id) + ".wav"),
                        words(transcriptFor(kData / "cards" / "cards.transcription", id))});
    std::ifstream ids(kData / "librivox" / "fileids");
    for (std::string id; ids >> id;)
        list.push_back({kData / "librivox" / (id + ".wav"),
                        words(transcriptFor(kData / "librivox" / "transcription", id))});

    std::size_t firstErrors = 0, laterErrors = 0, words = 0, firstRight = 0, laterRight = 0, later = 0;
    for (const auto& recording : list) {
        const auto samples = padded(platform::sphinx::readSamples(recording.file.string()));
        auto decoder = platform::sphinx::PhraseDecoder::create(*engine);
        if (!decoder || samples.size() < 16000 || recording.reference.empty()) {
            std::fprintf(stderr, "cannot decode %s\n", recording.file.c_str());
            return 1;
        }
        decoder->setCepstralMean(mean);
        std::string heard;
        const std::size_t first = errorsOf(*decoder, samples, recording.reference, heard);
        std::printf("%-52s first: %2zu errors  %s\n", recording.file.filename().c_str(), first,
                    heard.c_str());
        firstErrors += first;
        firstRight += first == 0;
        words += recording.reference.size();
        for (int again = 0; again < 3; ++again) {
            const std::size_t errors = errorsOf(*decoder, samples, recording.reference, heard);
            laterErrors += errors;
            laterRight += errors == 0;
            ++later;
        }
        std::printf("%-52s later: %s\n", "", heard.c_str());
    }
    const double firstWer = 100.0 * firstErrors / words;
    const double laterWer = 100.0 * laterErrors / (3.0 * words);
    std::printf(
        "first hearing after a start: WER %.1f %%, %zu/%zu recordings right; later hearings: WER %.1f %%, "
        "%zu/%zu right\n",
        firstWer, firstRight, list.size(), laterWer, laterRight, later);
    std::printf("ROW\tfirst utterance after a start, WER %% (later hearings of the same "
                "recordings)\t%.1f\t%.1f\t%zu\n",
                firstWer, laterWer, list.size());
    return 0;
}
