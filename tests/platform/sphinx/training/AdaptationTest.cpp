// Speaker adaptation end to end: prompts spoken by an espeak-ng voice the model was not trained on,
// adapted with the real tools, and the word error rate on held-out sentences of that voice.
#include "platform/sphinx/training/Adaptation.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include <QProcess>
#include <QTemporaryDir>

#include "WordErrors.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/Decoder.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/training/Prompts.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::sphinx;
using namespace platform::sphinx::training;

// Sentences never used in training; wordErrorRate pairs audio[i] with kHeldOut[i] by index, so the
// held-out audio must be made in this order.
const char* const kHeldOut[] = {
    "the small pup gnawed a hole in the sock",      "the fish twisted and turned on the bent hook",
    "press the pants and sew a button on the vest", "the swan dive was far short of perfect",
    "the beauty of the view stunned the young boy", "two blue fish swam in the tank",
    "her purse was full of useless trash",          "the colt reared and threw the tall rider",
    "it snowed rained and hailed the same morning", "read verse out loud for pleasure",
};

// a voice far enough from the model's speakers that adaptation has something to learn
const char* voice()
{
    // The environment variable chooses the espeak-ng voice; when it is unset, en-us.
    const char* chosen = std::getenv("MARQETH_TRAINING_VOICE");
    return chosen ? chosen : "en-us";
}

/** Speech of a sentence at 16 kHz mono; empty when espeak-ng or sox failed. */
std::vector<std::int16_t> speak(const std::string& text, const fs::path& folder, const std::string& name)
{
    // espeak-ng's own output and sox's 16 kHz mono 16-bit copy are two files in the caller's
    // folder; only the copy is read back.
    const fs::path raw = folder / (name + "-22k.wav");
    const fs::path wav = folder / (name + ".wav");
    if (QProcess::execute("espeak-ng", {"-v", voice(), "-w", QString::fromStdString(raw.string()),
                                        QString::fromStdString(text)}) != 0)
        return {};
    if (QProcess::execute("sox", {QString::fromStdString(raw.string()), "-r", "16000", "-c", "1", "-b", "16",
                                  QString::fromStdString(wav.string())}) != 0)
        return {};
    return readSamples(wav.string());
}

// Splits on whitespace, for comparing word by word.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Sums each sentence's word edit distance and divides by the reference words: 3 errors over 60
// words gives 0.05. It returns -1 when no decoder could be created, which callers check before
// comparing.
double wordErrorRate(const Engine& engine, const std::vector<std::vector<std::int16_t>>& audio)
{
    // A fresh decoder on each call, so the baseline, the adapted run and the run after reset each
    // measure their own decoder.
    auto decoder = Decoder::create(engine, Decoder::Search::Dictation);
    if (!decoder)
        return -1;
    std::size_t errors = 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const auto reference = words(kHeldOut[i]);
        errors += testsupport::wordEditDistance(reference, words(decoder->decodeWhole(audio[i])));
        total += reference.size();
    }
    return double(errors) / double(total);
}

TEST(Adaptation, LowersErrorsForTheSpeakerWhoTrained)
{
    const auto engine = debianEnglishEngine("/usr/share/pocketsphinx/model/en-us");
    ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
    QTemporaryDir run;
    QTemporaryDir audio;
    ASSERT_TRUE(run.isValid() && audio.isValid());
    // Points the run directory at a temporary folder that QTemporaryDir removes when the test
    // ends.
    app::useRunDirectory(run.path().toStdString());
    const fs::path audioFolder = audio.path().toStdString();

    std::vector<Recording> recordings;
    int n = 0;
    for (const auto& prompt : trainingPrompts(*engine)) {
        auto samples = speak(app::toUtf8(prompt), audioFolder, "p" + std::to_string(++n));
        ASSERT_FALSE(samples.empty())
            << "espeak-ng or sox could not make the prompt: " << app::toUtf8(prompt);
        recordings.push_back({prompt, std::move(samples)});
    }
    std::vector<std::vector<std::int16_t>> heldOut;
    for (const char* sentence : kHeldOut) {
        heldOut.push_back(speak(sentence, audioFolder, "h" + std::to_string(heldOut.size())));
        ASSERT_FALSE(heldOut.back().empty());
    }

    // The baseline that adaptation must lower.
    const double before = wordErrorRate(*engine, heldOut);
    ASSERT_GE(before, 0) << "the decoder did not load";

    // Never set, so the run is not cancelled.
    std::atomic<bool> cancel{false};
    int lastDone = -1;
    const auto result = Adapter().run(
        *engine, recordings,
        [&](int done, int total, const QString&) {
            // Every progress report carries the same total and a larger done than the last, ending
            // at kSteps.
            EXPECT_EQ(total, Adapter::kSteps);
            EXPECT_GT(done, lastDone) << "progress went backwards";
            lastDone = done;
        },
        cancel);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(lastDone, Adapter::kSteps);
    const auto transform = storedTransform(*engine);
    ASSERT_TRUE(transform) << "no transform stored under " << adaptationFolder(*engine);
    EXPECT_TRUE(fs::exists(adaptationFolder(*engine) / "base" / "mixture_weights"))
        << "the rebuilt mixture weights are not kept for the next training";

    const double after = wordErrorRate(*engine, heldOut);
    std::cout << "[ WER      ] voice " << voice() << ": before " << before * 100 << "%, after " << after * 100
              << "%\n";
    // Requires a drop of at least 10 points: a baseline of 0.35 needs the adapted rate under 0.25.
    EXPECT_LT(after, before - 0.1) << "adaptation did not lower the error rate clearly";

    // a second training reuses the rebuilt weights and replaces the transform; reset removes it
    EXPECT_TRUE(Adapter().run(*engine, recordings, {}, cancel).ok);
    EXPECT_TRUE(resetAdaptation(*engine));
    EXPECT_FALSE(storedTransform(*engine));
    // After reset the rate must match the baseline to within 1e-9, so the decoding is the same as
    // before any training.
    EXPECT_NEAR(wordErrorRate(*engine, heldOut), before, 1e-9)
        << "after reset the model should be the packaged one";
}

} // namespace
