/*
 * Adapts a pocketsphinx acoustic model to one speaker's voice by running the sphinxtrain tools
 * over recorded prompts. Adapter::run first checks the recordings and model files and makes a
 * temporary work folder. It then runs the steps in a fixed order, each needing the files the one
 * before it left: prepare the model files, write WAVs and transcripts, extract features, collect
 * Baum-Welch counts, solve the MLLR transform, store it. Every step returns a StepResult, and the
 * first failure or cancellation ends the run with a user-facing message. The steps share a
 * Workspace holding the work folder and the caller's cancel flag.
 */
#include "platform/sphinx/training/Adaptation.h"

#include <cmath>
#include <concepts>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <variant>

#include <QProcess>
#include <QTemporaryDir>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/TextOps.h"
#include "pinyin/PronunciationDictionary.h"
#include "platform/sphinx/PinyinPhones.h"
#include "platform/sphinx/WordListGrammar.h"
#include "platform/sphinx/training/MixtureWeights.h"

namespace platform::sphinx::training {

namespace {

namespace fs = std::filesystem;

// The solver writes this name in the work folder, and the stored copy keeps it, where
// storedTransform and resetAdaptation look for it.
constexpr const char* kTransformName = "mllr_matrix";

// Reads whitespace-separated key/value pairs; a repeated key keeps its last value, and a trailing
// key with no value is dropped.
std::map<std::string, std::string> readFeatureParams(const fs::path& path)
{
    std::map<std::string, std::string> params;
    std::istringstream in(app::readFile(path));
    std::string key;
    std::string value;
    while (in >> key >> value)
        params[key] = value;
    return params;
}

/** Words of a pocketsphinx dictionary with their first pronunciation. */
std::map<std::string, std::string> readDictionary(const fs::path& path, const std::set<std::string>& wanted)
{
    std::map<std::string, std::string> words;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto end = line.find_first_of(" \t");
        if (end == std::string::npos)
            continue;
        const std::string word = line.substr(0, end);
        if (!wanted.count(word) || words.count(word))
            continue;
        const auto phones = line.find_first_not_of(" \t", end);
        if (phones == std::string::npos)
            continue;
        words[word] = app::trimmedRight(std::string_view(line).substr(phones));
    }
    return words;
}

// Builds a 44-byte header for mono 16-bit PCM followed by little-endian samples; for 16000 samples
// at 16000 Hz, dataBytes is 32000, the RIFF size 32036 and the byte rate 32000.
app::ByteBlock wavFile(const std::vector<std::int16_t>& samples, std::int32_t rate)
{
    auto le32 = [](std::uint32_t v) {
        char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
        return std::string(b, 4);
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                      le32(static_cast<std::uint32_t>(rate)) + le32(static_cast<std::uint32_t>(rate) * 2) +
                      le16(2) + le16(16) + "data" + le32(dataBytes);
    for (const std::int16_t s : samples)
        out += le16(static_cast<std::uint16_t>(s));
    return out;
}

// A file shorter than four bytes, or a missing one, reads as text.
bool isBinaryMdef(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::memcmp(magic, "BMDF", 4) == 0;
}

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

/** Why a step ended the adaptation early: the user cancelled, or what went wrong, worded for the user. */
struct StepFailure
{
    // Kept apart from the message so endedBy can report a cancel differently from an error.
    bool cancelled = false;
    QString message;
};

StepFailure stepFailure(const QString& message)
{
    return {false, message};
}

StepFailure cancellation()
{
    return {true, QStringLiteral("已取消，语音模型保持原样。")};
}

/**
 * A step's product, or the failure that ended the adaptation there: the part of C++23's
 * std::expected this file needs. StepResult<> is a step that only acts; `{}` is its success.
 */
template <typename Product = std::monostate> class StepResult
{
public:
    // Only StepResult<> has a default constructor, so `return {};` is success there, while steps
    // with a product must return one.
    StepResult() requires std::same_as<Product, std::monostate> {}
    // Implicit, so a step can return its product directly, e.g. a path.
    StepResult(Product product)
        : m_outcome(std::move(product))
    {
    }
    // Also implicit, so a step returns stepFailure(...) or passes on another step's error()
    // unchanged.
    StepResult(StepFailure failure)
        : m_outcome(std::move(failure))
    {
    }

    explicit operator bool() const { return std::holds_alternative<Product>(m_outcome); }
    // value and error throw when the other alternative is held, so callers test the bool first.
    const Product& value() const { return std::get<Product>(m_outcome); }
    const StepFailure& error() const { return std::get<StepFailure>(m_outcome); }

private:
    std::variant<Product, StepFailure> m_outcome;
};

/** The step's result, or a cancellation when the user asked to stop while it ran. */
template <typename Product>
StepResult<Product> unlessCancelled(StepResult<Product> step, const std::atomic<bool>& cancel)
{
    // A step that succeeded while cancel was set is dropped as cancelled; a failed step keeps its
    // own failure even when cancel is also set.
    if (step && cancel)
        return cancellation();
    return step;
}

AdaptationResult endedBy(const StepFailure& failure)
{
    // The result is never a success: it carries the failure's cancelled flag and message.
    return {false, failure.cancelled, failure.message};
}

QString writeFailure(const fs::path& path)
{
    return QStringLiteral("无法写入 %1（磁盘已满或没有写权限），语音模型保持原样。").arg(q(path));
}

/** Where the tools run and what stops them: a temporary folder and the user's cancel flag. */
struct Workspace
{
    fs::path folder;
    const std::atomic<bool>& cancel;
};

/** Runs one tool without a shell, its output in <tool>.log in the work folder; killed on cancel. */
StepResult<> runTool(const fs::path& program, const QStringList& arguments, const Workspace& work)
{
    // The bare tool name is used in messages and for the log file's name.
    const QString name = QString::fromStdString(program.filename().string());
    QProcess process;
    process.setProgram(q(program));
    process.setArguments(arguments);
    process.setWorkingDirectory(q(work.folder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(q(work.folder / (program.filename().string() + ".log")));
    process.start();
    // A tool that cannot start within ten seconds is reported as not installed, naming the
    // packages that provide it.
    if (!process.waitForStarted(10000))
        return stepFailure(
            QStringLiteral("无法运行 %1：请安装 sphinxtrain、sphinxbase-utils 和 pocketsphinx 软件包。")
                .arg(name));
    // Polling every 100 ms lets a cancel stop the tool quickly; it is killed and given up to five
    // seconds to exit.
    while (!process.waitForFinished(100)) {
        if (work.cancel) {
            process.kill();
            process.waitForFinished(5000);
            return cancellation();
        }
        // waitForFinished also returns false when the process is no longer running, so this break
        // keeps the loop from spinning forever.
        if (process.state() == QProcess::NotRunning)
            break;
    }
    // A crash or a nonzero exit code is a failure; the details are in the tool's log in the work
    // folder.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return stepFailure(
            QStringLiteral("%1 运行失败（退出码 %2），语音模型保持原样。").arg(name).arg(process.exitCode()));
    return {};
}

/** Recordings the tools can learn from: at least one, and none silent. */
StepResult<> checkRecordings(const std::vector<Recording>& recordings)
{
    if (recordings.empty())
        return stepFailure(QStringLiteral("没有录音，无法训练。"));
    // One silent recording fails the whole run, before any tool is started.
    for (const auto& recording : recordings)
        if (isSilent(recording.samples))
            return stepFailure(QStringLiteral("有一句录音是静音：请检查麦克风后重录。"));
    return {};
}

/** The files of an acoustic model that every step reads. */
StepResult<> checkModelFiles(const fs::path& model)
{
    std::error_code ec;
    // With an error_code, a file that cannot be checked counts as missing instead of throwing.
    for (const char* needed : {"mdef", "means", "variances", "transition_matrices", "noisedict"})
        if (!fs::is_regular_file(model / needed, ec))
            return stepFailure(QStringLiteral("声学模型 %1 缺少文件 %2，无法训练。")
                                   .arg(q(model), QString::fromLatin1(needed)));
    return {};
}

/** The model's mixture weights; when it ships only compressed ones, rebuilt once into `base`. */
StepResult<fs::path> mixtureWeightsOf(const fs::path& model, const fs::path& base)
{
    // Tried in order: the model's own file, a copy rebuilt by an earlier run in `base`, then
    // decoding `sendump`.
    std::error_code ec;
    if (fs::is_regular_file(model / "mixture_weights", ec))
        return model / "mixture_weights";
    const fs::path rebuilt = base / "mixture_weights";
    if (fs::is_regular_file(rebuilt, ec))
        return rebuilt;
    std::string why;
    const auto weights = readSendump(app::readFile(model / "sendump"), &why);
    if (!weights)
        return stepFailure(
            QStringLiteral("无法读取声学模型的混合权重（%1）。").arg(QString::fromStdString(why)));
    // A failure to create the folder is not reported here; the writeFile just after fails and
    // names the file.
    fs::create_directories(base, ec);
    if (!app::writeFile(rebuilt, mixtureWeightsFile(*weights)))
        return stepFailure(writeFailure(rebuilt));
    return rebuilt;
}

/** The model's mdef as text, the only form bw reads; a binary one is converted once into `base`. */
StepResult<fs::path> textMdefOf(const fs::path& model, const fs::path& base, const fs::path& mdefConvert,
                                const Workspace& work)
{
    // A text mdef is used where it is; a binary one is converted by the tool into the work folder,
    // then copied into `base` so later runs skip the conversion.
    const fs::path mdef = model / "mdef";
    if (!isBinaryMdef(mdef))
        return mdef;
    const fs::path converted = base / "mdef.txt";
    std::error_code ec;
    if (fs::is_regular_file(converted, ec))
        return converted;
    const auto conversion =
        runTool(mdefConvert, {QStringLiteral("-text"), q(mdef), q(work.folder / "mdef.txt")}, work);
    if (!conversion)
        return conversion.error();
    fs::create_directories(base, ec);
    const app::ByteBlock text = app::readFile(work.folder / "mdef.txt");
    // An empty or missing output counts as a failed conversion, even when the tool exited with
    // code zero.
    if (text.empty())
        return stepFailure(QStringLiteral("无法转换声学模型的 mdef 文件。"));
    if (!app::writeFile(converted, text))
        return stepFailure(writeFailure(converted));
    return converted;
}

/** The model files as the tools read them. */
struct ModelFiles
{
    fs::path folder; ///< the engine's acoustic model
    fs::path mdef;
    fs::path mixtureWeights;
};

/** Step 1: the model as the tools read it, what it lacks rebuilt into `base`, kept for later trainings. */
StepResult<ModelFiles> prepareModel(const fs::path& model, const fs::path& base, const fs::path& mdefConvert,
                                    const Workspace& work)
{
    const auto mixtureWeights = mixtureWeightsOf(model, base);
    if (!mixtureWeights)
        return mixtureWeights.error();
    // Checked between the two parts, so a cancel during the first one ends the run before the
    // conversion tool is started.
    if (work.cancel)
        return cancellation();
    const auto mdef = textMdefOf(model, base, mdefConvert, work);
    if (!mdef)
        return mdef.error();
    return ModelFiles{model, mdef.value(), mixtureWeights.value()};
}

/** What the counting tool reads about the prompts beside their recordings. */
struct Transcripts
{
    std::string fileIds;       ///< adapt.fileids: one recording id a line
    std::string transcription; ///< adapt.transcription: "<s> words </s> (id)" a line
    std::string addedWords;    ///< dictionary lines of the words the engine's dictionary lacks
};

// Index 0 gives "p01" and index 9 gives "p10"; from index 99 on there are three digits ("p100").
// The id is the stem of each recording's .wav and .mfc file.
std::string recordingId(std::size_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "p%02zu", index + 1);
    return id;
}

/**
 * The prompts' transcripts, each word spelt by the engine's dictionary or its pinyin table.
 * Fails naming the first word that neither can say.
 */
StepResult<Transcripts> transcribe(const Engine& engine, const std::vector<Recording>& recordings)
{
    // The words are kept per recording, so the second loop spells exactly the words that were
    // looked up in the dictionary.
    std::vector<app::GbkTexts> promptTokens;
    std::set<std::string> wanted;
    for (const auto& recording : recordings) {
        promptTokens.push_back(promptWords(recording.prompt));
        for (const auto& word : promptTokens.back())
            wanted.insert(app::toUtf8(word));
    }
    const auto dictionary = readDictionary(engine.dictionary, wanted);
    // When the engine names no known table, pinyin stays null and only dictionary words can be
    // spelt.
    const auto table = PinyinPhoneTable::forName(engine.pinyinTable);
    auto lookup = [&](const std::string& word) -> std::optional<std::string> {
        const auto it = dictionary.find(word);
        return it == dictionary.end() ? std::nullopt : std::optional(it->second);
    };
    PronunciationSources sources;
    sources.lookup = lookup;
    sources.pinyin = table ? &*table : nullptr;
    // No letterToSound is set, so a word only letter-to-sound could say fails the step.
    sources.readings = [](const app::GbkText& character) { return pinyin::allReadings(character); };
    Transcripts transcripts;
    std::set<std::string> added;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        std::string line = "<s>";
        for (const auto& word : promptTokens[i]) {
            const auto spelling = pronounceWord(word, sources);
            if (!spelling)
                return stepFailure(
                    QStringLiteral("提示句中的“%1”无法读出，无法训练。").arg(app::toQString(word)));
            if (spelling->token.empty())
                continue; // punctuation only
            line += " " + spelling->token;
            // A word with phones is missing from the engine's dictionary; the set writes each such
            // token's line once, however many prompts use it.
            if (!spelling->phones.empty() && added.insert(spelling->token).second)
                transcripts.addedWords += spelling->token + " " + spelling->phones + "\n";
        }
        // Each line has the form "<s> tok tok </s> (p01)", the id matching the line in
        // adapt.fileids.
        transcripts.transcription += line + " </s> (" + recordingId(i) + ")\n";
        transcripts.fileIds += recordingId(i) + "\n";
    }
    return transcripts;
}

/**
 * Step 2: the recordings as WAV files, their transcripts and file list in the work folder. Gives the
 * dictionary the counts read: the engine's own, or a copy with the words it lacks added.
 */
StepResult<fs::path> writeTranscripts(const Engine& engine, const std::vector<Recording>& recordings,
                                      const fs::path& workFolder)
{
    const auto transcribed = transcribe(engine, recordings);
    if (!transcribed)
        return transcribed.error();
    const Transcripts& transcripts = transcribed.value();
    // One WAV per recording at the engine's sample rate, named by recordingId as the file list
    // expects.
    for (std::size_t i = 0; i < recordings.size(); ++i)
        if (!app::writeFile(workFolder / (recordingId(i) + ".wav"),
                            wavFile(recordings[i].samples, engine.sampleRate)))
            return stepFailure(writeFailure(workFolder));
    fs::path dictionary = engine.dictionary;
    // Only when words were added is a copy made: the engine's dictionary, then a newline, so the
    // first added line starts on a line of its own, then the added lines.
    if (!transcripts.addedWords.empty()) {
        dictionary = workFolder / "training.dict";
        if (!app::writeFile(dictionary, {app::readFile(engine.dictionary), "\n" + transcripts.addedWords}))
            return stepFailure(writeFailure(dictionary));
    }
    if (!app::writeFile(workFolder / "adapt.fileids", transcripts.fileIds) ||
        !app::writeFile(workFolder / "adapt.transcription", transcripts.transcription))
        return stepFailure(writeFailure(workFolder));
    return dictionary;
}

/** Step 3: the recordings' features (.mfc beside each .wav), extracted as the model's feat.params asks. */
StepResult<> extractFeatures(const fs::path& model, std::int32_t sampleRate, const fs::path& featureExtractor,
                             const Workspace& work)
{
    QStringList fe;
    std::error_code ec;
    // The model's feat.params, when present, makes the features match those the model was trained
    // on.
    if (fs::is_regular_file(model / "feat.params", ec))
        fe << QStringLiteral("-argfile") << q(model / "feat.params");
    // `adapt.fileids` is relative and found in the work folder, which runTool makes the working
    // directory; -mswav reads the WAV headers.
    fe << QStringLiteral("-samprate") << QString::number(sampleRate) << QStringLiteral("-c")
       << QStringLiteral("adapt.fileids") << QStringLiteral("-di") << q(work.folder) << QStringLiteral("-do")
       << q(work.folder) << QStringLiteral("-ei") << QStringLiteral("wav") << QStringLiteral("-eo")
       << QStringLiteral("mfc") << QStringLiteral("-mswav") << QStringLiteral("yes");
    return runTool(featureExtractor, fe, work);
}

/** Step 4: Baum-Welch counts of the features against the speaker-independent model, in the work folder. */
StepResult<> collectCounts(const ModelFiles& model, const fs::path& dictionary, const fs::path& baumWelch,
                           const Workspace& work)
{
    const auto params = readFeatureParams(model.folder / "feat.params");
    // A value from feat.params wins; the fallback is used only when the key is absent.
    auto param = [&](const std::string& key, const std::string& fallback) {
        const auto it = params.find(key);
        return QString::fromStdString(it == params.end() ? fallback : it->second);
    };
    std::error_code ec;
    // The model type is feat.params' -model when given, otherwise "semi" when a sendump exists,
    // else "cont"; it becomes the codebook argument ".semi." or ".cont.".
    const auto type =
        params.count("-model")
            ? params.at("-model")
            : (fs::exists(model.folder / "sendump", ec) ? std::string("semi") : std::string("cont"));
    QStringList bw{QStringLiteral("-moddeffn"), q(model.mdef),
                   QStringLiteral("-ts2cbfn"),  QString::fromStdString("." + type + "."),
                   QStringLiteral("-meanfn"),   q(model.folder / "means"),
                   QStringLiteral("-varfn"),    q(model.folder / "variances"),
                   QStringLiteral("-mixwfn"),   q(model.mixtureWeights),
                   QStringLiteral("-tmatfn"),   q(model.folder / "transition_matrices"),
                   QStringLiteral("-feat"),     param("-feat", "1s_c_d_dd"),
                   QStringLiteral("-cmn"),      param("-cmn", "current"),
                   QStringLiteral("-agc"),      param("-agc", "none"),
                   QStringLiteral("-dictfn"),   q(dictionary),
                   QStringLiteral("-fdictfn"),  q(model.folder / "noisedict"),
                   QStringLiteral("-ctlfn"),    QStringLiteral("adapt.fileids"),
                   QStringLiteral("-lsnfn"),    QStringLiteral("adapt.transcription"),
                   QStringLiteral("-cepdir"),   q(work.folder),
                   QStringLiteral("-accumdir"), q(work.folder)};
    // These options are passed only when feat.params names them, so bw's defaults apply otherwise.
    if (params.count("-svspec"))
        bw << QStringLiteral("-svspec") << param("-svspec", "");
    if (params.count("-varnorm"))
        bw << QStringLiteral("-varnorm") << param("-varnorm", "no");
    return runTool(baumWelch, bw, work);
}

/** Step 5: the MLLR transform solved from the counts; fails when the solver writes none. */
StepResult<app::ByteBlock> solveTransform(const fs::path& model, const fs::path& mllrSolve,
                                          const Workspace& work)
{
    const fs::path solved = work.folder / kTransformName;
    const auto solving = runTool(mllrSolve,
                                 {QStringLiteral("-meanfn"), q(model / "means"), QStringLiteral("-varfn"),
                                  q(model / "variances"), QStringLiteral("-outmllrfn"), q(solved),
                                  QStringLiteral("-accumdir"), q(work.folder)},
                                 work);
    if (!solving)
        return solving.error();
    app::ByteBlock transform = app::readFile(solved);
    // A run that exits normally but writes no transform is still a failure, with a hint that the
    // recordings may not match their prompts.
    if (transform.empty())
        return stepFailure(QStringLiteral("没有得到 MLLR 变换：录音可能与提示句不符，请重新训练。"));
    return transform;
}

/** Step 6: the transform stored for the engine in place of the earlier one. */
StepResult<> storeTransform(const fs::path& folder, const app::ByteBlock& transform)
{
    // Replaces the file under kTransformName in the engine's folder; a failure to create the
    // folder shows up as the write failure.
    std::error_code ec;
    fs::create_directories(folder, ec);
    // written aside and renamed: a later start sees the old transform or the new one, never half of it
    if (!app::writeFile(folder / kTransformName, transform))
        return stepFailure(writeFailure(folder / kTransformName));
    return {};
}

} // namespace

// The model folder's name with every character other than letters, digits, '-' and '_' turned into
// '_', or "model" when empty (a path ending in '/'), then eight hex digits of an FNV-1a hash of
// the whole normalized path. Two models with the same folder name in different places therefore
// get different ids.
std::string engineId(const Engine& engine)
{
    std::string name;
    for (const char c : engine.acousticModel.lexically_normal().filename().string())
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    if (name.empty())
        name = "model";
    std::uint32_t hash = 2166136261u;
    for (const char c : engine.acousticModel.lexically_normal().string()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return name + "-" + hex;
}

fs::path adaptationFolder(const Engine& engine)
{
    // The `base` subfolder here holds rebuilt model files; the transform sits beside it.
    return app::runDirectory() / "models" / "adaptation" / engineId(engine);
}

std::optional<fs::path> storedTransform(const Engine& engine)
{
    const fs::path path = adaptationFolder(engine) / kTransformName;
    std::error_code ec;
    // Only a non-empty regular file counts, and an error while reading its size counts as having
    // none.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec)
        return path;
    return std::nullopt;
}

bool resetAdaptation(const Engine& engine)
{
    std::error_code ec;
    // A failed removal is not reported here; the result is whether a transform is still found, so
    // removing one that never existed gives true. The `base` folder is left as it is.
    fs::remove(adaptationFolder(engine) / kTransformName, ec);
    return !storedTransform(engine);
}

app::GbkTexts promptWords(const app::GbkText& gbkPrompt)
{
    const std::string& prompt = gbkPrompt.bytes(); // walked byte for byte: GBK pairs and ASCII
    app::GbkTexts words;
    std::string word;
    auto flush = [&] {
        if (!word.empty())
            words.push_back(app::GbkText::fromBytes(word));
        word.clear();
    };
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(prompt[i]);
        // A GBK lead byte with a byte after it is one character and one word of its own; a lead
        // byte at the very end falls through and is dropped as a separator.
        if (c >= 0x81 && c <= 0xfe && i + 1 < prompt.size()) {
            flush();
            std::string character = prompt.substr(i, 2);
            ++i;
            // Chinese punctuation (row A1-A9) is not spoken
            if (c < 0xa1 || c > 0xa9)
                words.push_back(app::GbkText::fromBytes(std::move(character)));
        } else if (std::isalnum(c) || c == '\'') {
            word += static_cast<char>(std::tolower(c));
        } else {
            flush();
        }
    }
    flush();
    return words;
}

double rmsLevel(const std::vector<std::int16_t>& samples)
{
    // An empty recording has level 0, so isSilent treats it as silent.
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += double(s) * s;
    // Scaled to full scale: a constant amplitude of 98 gives about 0.00299, just under isSilent's
    // threshold, and 99 about 0.00302.
    return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

bool isSilent(const std::vector<std::int16_t>& samples)
{
    // about -50 dBFS: a microphone's idle noise, far below a voice at any sensible gain
    return rmsLevel(samples) < 0.003;
}

Adapter::Adapter(Tools tools)
    : m_tools(std::move(tools))
{
}

AdaptationResult Adapter::run(const Engine& engine, const std::vector<Recording>& recordings,
                              const ProgressHandler& progress, const std::atomic<bool>& cancel) const
{
    // Progress goes out of kSteps: 0 to 4 as the steps start, then kSteps when done.
    auto report = [&](int done, const QString& what) {
        if (progress)
            progress(done, kSteps, what);
    };
    // The recordings are checked before any progress is reported or any folder is created.
    if (const auto usable = checkRecordings(recordings); !usable)
        return endedBy(usable.error());

    report(0, QStringLiteral("准备声学模型……"));
    if (const auto complete = checkModelFiles(engine.acousticModel); !complete)
        return endedBy(complete.error());
    // QTemporaryDir removes the folder and everything the tools wrote when run returns, on success
    // or failure.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/marqeth-training-XXXXXX"));
    if (!temporary.isValid())
        return endedBy(stepFailure(QStringLiteral("无法建立临时文件夹（磁盘已满？），语音模型保持原样。")));
    const Workspace work{temporary.path().toStdString(), cancel};
    const auto model = unlessCancelled(
        prepareModel(engine.acousticModel, adaptationFolder(engine) / "base", m_tools.mdefConvert, work),
        cancel);
    if (!model)
        return endedBy(model.error());
    // The dictionary may be the copy in the work folder, so it is valid only while `temporary`
    // lives.
    const auto dictionary = unlessCancelled(writeTranscripts(engine, recordings, work.folder), cancel);
    if (!dictionary)
        return endedBy(dictionary.error());

    report(1, QStringLiteral("提取语音特征……"));
    const auto features = unlessCancelled(
        extractFeatures(engine.acousticModel, engine.sampleRate, m_tools.featureExtractor, work), cancel);
    if (!features)
        return endedBy(features.error());

    report(2, QStringLiteral("统计 Baum-Welch 计数……"));
    const auto counts =
        unlessCancelled(collectCounts(model.value(), dictionary.value(), m_tools.baumWelch, work), cancel);
    if (!counts)
        return endedBy(counts.error());

    report(3, QStringLiteral("求解 MLLR 变换……"));
    const auto transform =
        unlessCancelled(solveTransform(engine.acousticModel, m_tools.mllrSolve, work), cancel);
    if (!transform)
        return endedBy(transform.error());

    report(4, QStringLiteral("保存……"));
    // Saving is not wrapped in unlessCancelled: once the transform is solved, a cancel no longer
    // stops it from being stored.
    if (const auto stored = storeTransform(adaptationFolder(engine), transform.value()); !stored)
        return endedBy(stored.error());
    report(kSteps, QStringLiteral("完成"));
    return {true, false, QStringLiteral("训练完成：以后开启语音控制时使用适应您声音的模型。")};
}

} // namespace platform::sphinx::training
