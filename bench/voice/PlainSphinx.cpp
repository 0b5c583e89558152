// The anchor of the recognizer benchmark: pocketsphinx's own decoder, streamed as its continuous
// listener does (2048-sample reads, utterances cut where it stops hearing speech), over the same
// recordings and passes as sphinx_bench. Nothing of the program is compiled in or linked.
//   sphinx_bench_plain ACOUSTIC_MODEL DICTIONARY LANGUAGE_MODEL [-v]   (sphinx_bench --model gives them)
#include <algorithm>
#include <pocketsphinx.h>
#include <string>

#include "Recordings.h"

namespace {

class PlainDecoder
{
public:
    PlainDecoder(const char* acousticModel, const char* dictionary, const char* languageModel)
    {
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel, "-dict", dictionary,
                                       "-lm", languageModel, "-logfn", "/dev/null", nullptr);
        m_decoder = config ? ps_init(config) : nullptr;
        if (config)
            cmd_ln_free_r(config);
    }
    ~PlainDecoder()
    {
        if (m_decoder)
            ps_free(m_decoder);
    }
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ACOUSTIC_MODEL DICTIONARY LANGUAGE_MODEL [-v]\n", argv[0]);
        return 2;
    }
    PlainDecoder plain(argv[1], argv[2], argv[3]);
    if (!plain.ok()) {
        std::fprintf(stderr, "pocketsphinx could not be set up\n");
        return 1;
    }
    return sphinxbench::decodeTwice(
        {{"pocketsphinx", [&](const std::vector<std::int16_t>& samples) { return plain.decode(samples); }}},
        argc > 4 && std::string(argv[4]) == "-v");
}
