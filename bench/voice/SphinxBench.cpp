// Decodes pocketsphinx's test recordings three ways and prints real-time factors and word error
// rates: pocketsphinx's own streaming decoder (as its continuous listener runs it), our recognizer's
// decoder with dictation alone, and ours with a word list of 20 phrases loaded.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <pocketsphinx.h>
#include <sstream>
#include <string>
#include <vector>

#include "WordErrors.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace {

const std::filesystem::path kData = "/usr/share/pocketsphinx/test/data";

struct Recording
{
    std::string set;
    std::vector<std::int16_t> samples;
    std::vector<std::string> reference;
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        if (word != "<s>" && word != "</s>" && word.front() != '(')
            result.push_back(word);
    return result;
}

// "<s> ten of clubs </s> (001)" lines, keyed by the id in parentheses.
std::string transcriptFor(const std::filesystem::path& file, const std::string& id)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("(" + id + ")") != std::string::npos)
            return line;
    return {};
}

std::vector<Recording> recordings()
{
    std::vector<Recording> list;
    list.push_back({"goforward", platform::sphinx::readSamples((kData / "goforward.raw").string()),
                    words("go forward ten meters")});
    for (const char* id : {"001", "002", "003", "004", "005"})
        list.push_back(
            {"cards", platform::sphinx::readSamples((kData / "cards" / (std::string(id) + ".wav")).string()),
             words(transcriptFor(kData / "cards" / "cards.transcription", id))});
    std::ifstream ids(kData / "librivox" / "fileids");
    std::string id;
    while (ids >> id)
        list.push_back({"librivox",
                        platform::sphinx::readSamples((kData / "librivox" / (id + ".wav")).string()),
                        words(transcriptFor(kData / "librivox" / "transcription", id))});
    return list;
}

// pocketsphinx's own decoder, streamed as its continuous listener does: 2048-sample reads,
// utterances cut where it stops hearing speech.
class PlainDecoder
{
public:
    explicit PlainDecoder(const platform::sphinx::Engine& engine)
    {
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", engine.acousticModel.c_str(),
                                       "-dict", engine.dictionary.c_str(), "-lm",
                                       engine.languageModel.c_str(), "-logfn", "/dev/null", nullptr);
        m_decoder = ps_init(config);
        cmd_ln_free_r(config);
    }
    ~PlainDecoder() { ps_free(m_decoder); }
    bool ok() const { return m_decoder != nullptr; }

    std::vector<std::string> decode(const std::vector<std::int16_t>& samples)
    {
        std::vector<std::string> hypotheses;
        ps_start_utt(m_decoder);
        bool wasInSpeech = false;
        auto take = [&] {
            ps_end_utt(m_decoder);
            if (const char* hyp = ps_get_hyp(m_decoder, nullptr); hyp && *hyp)
                hypotheses.push_back(hyp);
        };
        for (std::size_t at = 0; at < samples.size(); at += 2048) {
            const std::size_t n = std::min<std::size_t>(2048, samples.size() - at);
            ps_process_raw(m_decoder, samples.data() + at, n, FALSE, FALSE);
            const bool inSpeech = ps_get_in_speech(m_decoder);
            if (wasInSpeech && !inSpeech) {
                take();
                ps_start_utt(m_decoder);
            }
            wasInSpeech = inSpeech;
        }
        take();
        return hypotheses;
    }

private:
    ps_decoder_t* m_decoder = nullptr;
};

struct Result
{
    double seconds = 0;
    std::map<std::string, std::pair<std::size_t, std::size_t>> errors; // set -> (errors, reference words)
};

bool verbose = false;

using Decode = std::function<std::vector<std::string>(const Recording&)>;

// Decodes one recording, adding its time and word errors to the decoder's result.
void decodeInto(Result& result, const char* decoder, const Recording& recording, const Decode& decode)
{
    const auto start = std::chrono::steady_clock::now();
    const auto phrases = decode(recording);
    result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string text;
    for (const auto& phrase : phrases)
        text += phrase + " ";
    if (verbose)
        std::printf("  %-22s %-9s %s\n", decoder, recording.set.c_str(), text.c_str());
    auto& [errors, total] = result.errors[recording.set];
    errors += testsupport::wordEditDistance(recording.reference, words(text));
    total += recording.reference.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool verboseWanted = false; // -v prints every hypothesis
    int rounds = 5;             // --rounds N: timed rounds after the warm-up one
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-v")
            verboseWanted = true;
        else if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    const auto engine = platform::sphinx::chooseEngine(platform::sphinx::installedEngines(),
                                                       platform::sphinx::wantedDescription(1));
    if (!engine) {
        std::fprintf(stderr, "pocketsphinx-en-us is not installed\n");
        return 1;
    }
    const auto list = recordings();
    double audioSeconds = 0;
    for (const auto& recording : list) {
        if (recording.samples.empty() || recording.reference.empty()) {
            std::fprintf(stderr, "pocketsphinx-testdata is incomplete (%s)\n", recording.set.c_str());
            return 1;
        }
        audioSeconds += recording.samples.size() / 16000.0;
    }

    PlainDecoder plain(*engine);
    auto ours = platform::sphinx::PhraseDecoder::create(*engine);
    auto oursWithList = platform::sphinx::PhraseDecoder::create(*engine);
    const app::TextArray phrases = {"open file",      "close window",  "next page",  "previous page",
                                    "stop listening", "start reading", "read aloud", "call mother",
                                    "turn left",      "turn right",    "check mail", "send message",
                                    "save it",        "undo that",     "select all", "copy that",
                                    "paste here",     "scroll down",   "scroll up",  "go home"};
    if (!plain.ok() || !ours || !oursWithList || !oursWithList->setWordList(phrases)) {
        std::fprintf(stderr, "the decoders could not be set up\n");
        return 1;
    }
    auto ourDecode = [](platform::sphinx::PhraseDecoder& decoder) {
        return [&decoder](const Recording& r) {
            std::vector<std::string> texts;
            for (const auto& phrase : decoder.decodeRecording(r.samples))
                texts.push_back(phrase);
            return texts;
        };
    };

    const char* names[3] = {"pocketsphinx", "ours, dictation", "ours, word list of 20"};
    const Decode decoders[3] = {[&](const Recording& r) { return plain.decode(r.samples); }, ourDecode(*ours),
                                ourDecode(*oursWithList)};

    // Live normalisation carries over from one utterance to the next: a first round warms every
    // decoder up alike and is not counted. Within a round the three decoders take each recording in
    // turn, in an order that rotates from recording to recording, so that a change in the machine's
    // load falls on all three alike rather than on whichever was decoding the whole set at the time.
    // A round's times make one interleaved pair; the table takes the medians and the pairs' spread.
    Result best[3];
    std::vector<double> times[3];
    for (int round = 0; round <= rounds; ++round) {
        verbose = verboseWanted && round == rounds;
        Result results[3];
        for (std::size_t r = 0; r < list.size(); ++r)
            for (std::size_t step = 0; step < 3; ++step) {
                const std::size_t i = (r + round + step) % 3;
                decodeInto(results[i], names[i], list[r], decoders[i]);
            }
        if (round == 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            times[i].push_back(results[i].seconds);
            best[i] = results[i];
        }
        std::printf("PAIR\t%.4f\t%.4f\n", results[1].seconds / audioSeconds,
                    results[0].seconds / audioSeconds);
    }
    for (int i = 0; i < 3; ++i)
        best[i].seconds = median(times[i]);

    std::printf("%.1f s of audio in %zu recordings\n\n", audioSeconds, list.size());
    std::printf("%-24s %8s %8s %10s %10s %10s\n", "decoder", "RTF", "ratio", "WER gofwd", "WER cards",
                "WER librivox");
    for (int i = 0; i < 3; ++i) {
        auto wer = [&](const std::string& set) {
            const auto [errors, total] = best[i].errors.at(set);
            return 100.0 * errors / total;
        };
        std::printf("%-24s %8.3f %8.2f %9.1f%% %9.1f%% %11.1f%%\n", names[i], best[i].seconds / audioSeconds,
                    best[i].seconds / best[0].seconds, wer("goforward"), wer("cards"), wer("librivox"));
    }
    auto overallWer = [&](int i) {
        std::size_t errors = 0, total = 0;
        for (const auto& [set, counts] : best[i].errors) {
            errors += counts.first;
            total += counts.second;
        }
        return 100.0 * errors / total;
    };
    std::printf("ROW\trecognizer WER %%, all test recordings (pocketsphinx alone)\t%.1f\t%.1f\t%d\n",
                overallWer(1), overallWer(0), rounds);
    return 0;
}
