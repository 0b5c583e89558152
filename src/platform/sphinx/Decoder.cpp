#include "platform/sphinx/Decoder.h"

#include <cstdlib>
#include <string_view>

#include "platform/sphinx/ModelFiles.h"
#include "platform/sphinx/SphinxLibrary.h"

namespace platform::sphinx {

namespace {

constexpr const char* kGrammarName = "wordlist";

using Cepstra = std::vector<std::vector<mfcc_t>>;

std::optional<Cepstra> cepstraOf(const SphinxLibrary& sphinx, ps_decoder_t* decoder,
                                 std::span<const std::int16_t> samples)
{
    fe_t* frontEnd = sphinx.ps_get_fe(decoder);
    const int size = frontEnd ? sphinx.fe_get_output_size(frontEnd) : 0;
    if (size <= 0 || sphinx.fe_start_utt(frontEnd) < 0)
        return std::nullopt;
    mfcc_t** block = nullptr;
    int32 frames = 0;
    Cepstra cepstra;
    if (!samples.empty() &&
        sphinx.fe_process_utt(frontEnd, samples.data(), samples.size(), &block, &frames) >= 0 && block)
        for (int32 f = 0; f < frames; ++f)
            cepstra.emplace_back(block[f], block[f] + size);
    if (block)
        sphinx.fe_free_2d(block);
    std::vector<mfcc_t> last(static_cast<std::size_t>(size));
    int32 lastFrames = 0;
    if (sphinx.fe_end_utt(frontEnd, last.data(), &lastFrames) >= 0 && lastFrames > 0)
        cepstra.push_back(last);
    return cepstra;
}

std::vector<double> meanOf(const Cepstra& cepstra)
{
    std::vector<double> mean(cepstra.empty() ? 0 : cepstra.front().size(), 0.0);
    for (const auto& frame : cepstra)
        for (std::size_t i = 0; i < mean.size(); ++i)
            mean[i] += MFCC2FLOAT(frame[i]) / static_cast<double>(cepstra.size());
    return mean;
}

} // namespace

std::unique_ptr<Decoder> Decoder::create(const Engine& engine, Search search, Adaptation adaptation)
{
    const std::string hmm = engine.acousticModel.string();
    // a loop of phones needs no dictionary: loading one takes 0.1 s and 20 MB
    const std::string dict = search == Search::PhoneLoop ? "/dev/null" : engine.dictionary.string();
    const std::string lm = engine.languageModel.string();
    const std::string rate = std::to_string(engine.sampleRate);
    const SphinxLibrary* const sphinx = sphinxLibrary();
    if (!sphinx)
        return nullptr;
    cmd_ln_t* config =
        sphinx->cmd_ln_init(nullptr, sphinx->ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(),
                            "-samprate", rate.c_str(), "-logfn", "/dev/null", nullptr);
    if (!config)
        return nullptr;
    if (search == Search::Dictation) {
        sphinx->cmd_ln_set_str_r(config, "-lm", lm.c_str());
        // ends an utterance 0.2 s after speech stops, so phrases arrive promptly
        sphinx->cmd_ln_set_int_r(config, "-vad_postspeech", 20);
    }
    // the user's speaker transform, when trained and fit for the model; one that does not load is skipped
    ps_decoder_t* decoder = nullptr;
    if (const auto transform = adaptation == Adaptation::Stored ? usableTransform(engine) : std::nullopt) {
        sphinx->cmd_ln_set_str_r(config, "-mllr", transform->string().c_str());
        decoder = sphinx->ps_init(config);
        sphinx->cmd_ln_set_str_r(config, "-mllr", nullptr);
    }
    if (!decoder)
        decoder = sphinx->ps_init(config);
    sphinx->cmd_ln_free_r(config);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<Decoder>(new Decoder(*sphinx, decoder, search));
}

Decoder::Decoder(const SphinxLibrary& sphinx, ps_decoder_s* decoder, Search search)
    : m_sphinx(sphinx)
    , m_decoder(decoder)
    , m_search(search)
{
}

Decoder::~Decoder()
{
    // The grammar search holds the lists of its active states until its utterance ends, and freeing
    // the decoder leaves them behind; ending costs it nothing, since its hypothesis is only worked
    // out when asked for. The dictation search frees everything, and ending its utterance would run
    // the final search pass over everything heard, which can take seconds after a long utterance:
    // there an utterance in progress is dropped unsearched.
    if (m_inUtterance && m_search != Search::Dictation)
        m_sphinx.ps_end_utt(m_decoder);
    m_sphinx.ps_free(m_decoder);
}

std::optional<std::string> Decoder::lookup(const std::string& word) const
{
    char* phones = m_sphinx.ps_lookup_word(m_decoder, word.c_str());
    if (!phones)
        return std::nullopt;
    std::string result = phones;
    std::free(phones);
    return result;
}

bool Decoder::addWord(const std::string& word, const std::string& phones)
{
    if (const auto known = lookup(word))
        return *known == phones;
    return m_sphinx.ps_add_word(m_decoder, word.c_str(), phones.c_str(), FALSE) >= 0;
}

bool Decoder::addPronunciation(const std::string& word, const std::string& phones)
{
    const auto known = lookup(word);
    if (!known)
        return false;
    if (*known == phones)
        return true;
    // the dictionary numbers a word's pronunciations from 2; some already have a few
    for (int number = 2; number < 100; ++number) {
        std::string alternative = word;
        alternative += '(';
        alternative += std::to_string(number);
        alternative += ')';
        const auto other = lookup(alternative);
        if (!other)
            return m_sphinx.ps_add_word(m_decoder, alternative.c_str(), phones.c_str(), FALSE) >= 0;
        if (*other == phones)
            return true;
    }
    return false;
}

bool Decoder::setGrammar(const std::string& jsgf)
{
    // pocketsphinx refuses a new search while an utterance is open, as one given up midway leaves
    // it; a grammar search's utterance costs nothing to end
    if (m_inUtterance) {
        m_inUtterance = false;
        m_sphinx.ps_end_utt(m_decoder);
    }
    // ps_set_jsgf_string keeps the parsed grammar (about 8 kB a call): parse and free it here
    jsgf_t* grammar = m_sphinx.jsgf_parse_string(jsgf.c_str(), nullptr);
    if (!grammar)
        return false;
    jsgf_rule_t* rule = m_sphinx.jsgf_get_public_rule(grammar);
    fsg_model_t* fsg =
        rule ? m_sphinx.jsgf_build_fsg(
                   grammar, rule, m_sphinx.ps_get_logmath(m_decoder),
                   static_cast<float32>(m_sphinx.cmd_ln_float_r(m_sphinx.ps_get_config(m_decoder), "-lw")))
             : nullptr;
    const bool set = fsg && m_sphinx.ps_set_fsg(m_decoder, kGrammarName, fsg) == 0;
    if (fsg)
        m_sphinx.fsg_model_free(fsg);
    m_sphinx.jsgf_grammar_free(grammar);
    return set && m_sphinx.ps_set_search(m_decoder, kGrammarName) == 0;
}

bool Decoder::beginUtterance()
{
    if (m_inUtterance)
        m_sphinx.ps_end_utt(m_decoder);
    m_inUtterance = m_sphinx.ps_start_utt(m_decoder) == 0;
    return m_inUtterance;
}

bool Decoder::process(std::span<const std::int16_t> samples)
{
    if (!m_inUtterance)
        return false;
    m_sphinx.ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE);
    return m_sphinx.ps_get_in_speech(m_decoder) != 0;
}

std::string Decoder::endUtterance()
{
    if (!m_inUtterance)
        return {};
    m_inUtterance = false;
    if (m_sphinx.ps_end_utt(m_decoder) != 0)
        return {};
    const char* hypothesis = m_sphinx.ps_get_hyp(m_decoder, nullptr);
    return hypothesis ? hypothesis : "";
}

Decoder::PathScore Decoder::lastPathScore() const
{
    PathScore path;
    m_sphinx.ps_get_hyp(m_decoder, &path.score);
    path.frames = m_sphinx.ps_get_n_frames(m_decoder);
    bool first = true;
    for (ps_seg_t* segment = m_sphinx.ps_seg_iter(m_decoder); segment;
         segment = m_sphinx.ps_seg_next(segment)) {
        // silence, fillers (<sil>, [NOISE], ++COUGH++) and the null steps of a grammar say nothing
        const char* word = m_sphinx.ps_seg_word(segment);
        if (!word || std::string_view("<[+(").find(word[0]) != std::string_view::npos)
            continue;
        int start = 0;
        int end = 0;
        m_sphinx.ps_seg_frames(segment, &start, &end);
        ++path.words;
        if (first)
            path.speechStart = start;
        first = false;
        path.speechEnd = end + 1;
    }
    return path;
}

std::string Decoder::decodeWhole(std::span<const std::int16_t> samples)
{
    if (!beginUtterance())
        return {};
    m_sphinx.ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, TRUE);
    return endUtterance();
}

std::vector<float> Decoder::speechMean(std::span<const std::int16_t> samples)
{
    if (m_inUtterance)
        return {};
    const auto cepstra = cepstraOf(m_sphinx, m_decoder, samples);
    if (!cepstra)
        return {};
    const auto mean = meanOf(*cepstra);
    return std::vector<float>(mean.begin(), mean.end());
}

std::optional<std::string> Decoder::decodeInPieces(std::span<const std::int16_t> samples,
                                                   std::size_t pieceSamples,
                                                   const std::function<bool()>& stopped)
{
    // The cepstra of the whole utterance are computed first and normalised by their own mean, as
    // decodeWhole's batch normalisation does; the search then runs over them piece by piece, with
    // the live normalisation held at zero so it leaves them as they are.
    auto cepstra = cepstraOf(m_sphinx, m_decoder, samples);
    if (!cepstra)
        return std::nullopt;
    if (cepstra->empty())
        return std::string();
    const auto mean = meanOf(*cepstra);
    for (auto& frame : *cepstra)
        for (std::size_t i = 0; i < mean.size(); ++i)
            frame[i] = FLOAT2MFCC(MFCC2FLOAT(frame[i]) - mean[i]);

    if (!beginUtterance())
        return std::nullopt;
    setCepstralMean(std::vector<float>(mean.size(), 0.0f));
    const std::size_t piece = std::max<std::size_t>(1, pieceSamples / 160); // frames of 10 ms at 16 kHz
    std::vector<mfcc_t*> rows;
    rows.reserve(cepstra->size());
    for (auto& frame : *cepstra)
        rows.push_back(frame.data());
    for (std::size_t at = 0; at < rows.size(); at += piece) {
        if (stopped())
            return std::nullopt;
        const auto count = static_cast<int32>(std::min(piece, rows.size() - at));
        m_sphinx.ps_process_cep(m_decoder, rows.data() + at, count, FALSE, FALSE);
    }
    if (stopped())
        return std::nullopt;
    return endUtterance();
}

std::vector<float> Decoder::cepstralMean() const
{
    feat_t* features = m_sphinx.ps_get_feat(m_decoder);
    if (!features || !features->cmn_struct)
        return {};
    std::vector<mfcc_t> mean(static_cast<std::size_t>(features->cmn_struct->veclen));
    m_sphinx.cmn_live_get(features->cmn_struct, mean.data());
    return std::vector<float>(mean.begin(), mean.end());
}

bool Decoder::setCepstralMean(const std::vector<float>& mean)
{
    feat_t* features = m_sphinx.ps_get_feat(m_decoder);
    if (!features || !features->cmn_struct ||
        mean.size() != static_cast<std::size_t>(features->cmn_struct->veclen))
        return false;
    const std::vector<mfcc_t> values(mean.begin(), mean.end());
    m_sphinx.cmn_live_set(features->cmn_struct, values.data());
    return true;
}

} // namespace platform::sphinx
