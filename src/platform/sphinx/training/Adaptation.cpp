#include "platform/sphinx/training/Adaptation.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QProcess>
#include <QTemporaryDir>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "pinyin/PronunciationDictionary.h"
#include "platform/sphinx/PinyinPhones.h"
#include "platform/sphinx/WordListGrammar.h"
#include "platform/sphinx/training/MixtureWeights.h"

namespace sphinx::training {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTransformName = "mllr_matrix";

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::map<std::string, std::string> readFeatureParams(const fs::path& path)
{
    std::map<std::string, std::string> params;
    std::istringstream in(readText(path));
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
        auto text = line.substr(phones);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        words[word] = text;
    }
    return words;
}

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

AdaptationResult failure(const QString& message)
{
    return {false, false, message};
}

AdaptationResult cancelled()
{
    return {false, true, QStringLiteral("已取消，语音模型保持原样。")};
}

/** Runs one tool without a shell; an empty result on success, else the message for the user. */
std::optional<AdaptationResult> runTool(const fs::path& program, const QStringList& arguments,
                                        const fs::path& workFolder, const std::atomic<bool>& cancel)
{
    const QString name = QString::fromStdString(program.filename().string());
    QProcess process;
    process.setProgram(q(program));
    process.setArguments(arguments);
    process.setWorkingDirectory(q(workFolder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(q(workFolder / (program.filename().string() + ".log")));
    process.start();
    if (!process.waitForStarted(10000))
        return failure(
            QStringLiteral("无法运行 %1：请安装 sphinxtrain、sphinxbase-utils 和 pocketsphinx 软件包。")
                .arg(name));
    while (!process.waitForFinished(100)) {
        if (cancel) {
            process.kill();
            process.waitForFinished(5000);
            return cancelled();
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return failure(
            QStringLiteral("%1 运行失败（退出码 %2），语音模型保持原样。").arg(name).arg(process.exitCode()));
    return std::nullopt;
}

QString writeFailure(const fs::path& path)
{
    return QStringLiteral("无法写入 %1（磁盘已满或没有写权限），语音模型保持原样。").arg(q(path));
}

} // namespace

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
    return app::runDirectory() / "models" / "adaptation" / engineId(engine);
}

std::optional<fs::path> storedTransform(const Engine& engine)
{
    const fs::path path = adaptationFolder(engine) / kTransformName;
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec)
        return path;
    return std::nullopt;
}

bool resetAdaptation(const Engine& engine)
{
    std::error_code ec;
    fs::remove(adaptationFolder(engine) / kTransformName, ec);
    return !storedTransform(engine);
}

std::vector<app::Text> promptWords(const app::Text& prompt)
{
    std::vector<app::Text> words;
    app::Text word;
    auto flush = [&] {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(prompt[i]);
        if (c >= 0x81 && c <= 0xfe && i + 1 < prompt.size()) {
            flush();
            const app::Text character = prompt.substr(i, 2);
            ++i;
            // Chinese punctuation (row A1-A9) is not spoken
            if (c < 0xa1 || c > 0xa9)
                words.push_back(character);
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
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / samples.size()) / 32768.0;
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
    auto report = [&](int done, const QString& what) {
        if (progress)
            progress(done, kSteps, what);
    };
    if (recordings.empty())
        return failure(QStringLiteral("没有录音，无法训练。"));
    for (const auto& recording : recordings)
        if (isSilent(recording.samples))
            return failure(QStringLiteral("有一句录音是静音：请检查麦克风后重录。"));

    // 1. the model as the tools read it
    report(0, QStringLiteral("准备声学模型……"));
    const fs::path model = engine.acousticModel;
    const fs::path folder = adaptationFolder(engine);
    const fs::path base = folder / "base";
    std::error_code ec;
    for (const char* needed : {"mdef", "means", "variances", "transition_matrices", "noisedict"})
        if (!fs::is_regular_file(model / needed, ec))
            return failure(QStringLiteral("声学模型 %1 缺少文件 %2，无法训练。")
                               .arg(q(model), QString::fromLatin1(needed)));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/marqeth-training-XXXXXX"));
    if (!work.isValid())
        return failure(QStringLiteral("无法建立临时文件夹（磁盘已满？），语音模型保持原样。"));
    const fs::path workFolder = work.path().toStdString();

    fs::path mixtureWeights = model / "mixture_weights";
    if (!fs::is_regular_file(mixtureWeights, ec)) {
        mixtureWeights = base / "mixture_weights";
        if (!fs::is_regular_file(mixtureWeights, ec)) {
            std::string why;
            const auto weights = readSendump(app::readFile(model / "sendump"), &why);
            if (!weights)
                return failure(
                    QStringLiteral("无法读取声学模型的混合权重（%1）。").arg(QString::fromStdString(why)));
            fs::create_directories(base, ec);
            if (!app::writeFile(mixtureWeights, mixtureWeightsFile(*weights)))
                return failure(writeFailure(mixtureWeights));
        }
    }
    if (cancel)
        return cancelled();
    fs::path mdef = model / "mdef";
    if (isBinaryMdef(mdef)) {
        mdef = base / "mdef.txt";
        if (!fs::is_regular_file(mdef, ec)) {
            if (auto failed =
                    runTool(m_tools.mdefConvert,
                            {QStringLiteral("-text"), q(model / "mdef"), q(workFolder / "mdef.txt")},
                            workFolder, cancel))
                return *failed;
            fs::create_directories(base, ec);
            const app::ByteBlock text = app::readFile(workFolder / "mdef.txt");
            if (text.empty())
                return failure(QStringLiteral("无法转换声学模型的 mdef 文件。"));
            if (!app::writeFile(mdef, text))
                return failure(writeFailure(mdef));
        }
    }

    // the prompts, their transcripts and a dictionary that can say every word
    std::vector<std::vector<app::Text>> promptTokens;
    std::set<std::string> wanted;
    for (const auto& recording : recordings) {
        promptTokens.push_back(promptWords(recording.prompt));
        for (const auto& word : promptTokens.back())
            wanted.insert(app::gbkToUtf8(word));
    }
    const auto dictionary = readDictionary(engine.dictionary, wanted);
    const auto table = PinyinPhoneTable::forName(engine.pinyinTable);
    auto lookup = [&](const std::string& word) -> std::optional<std::string> {
        const auto it = dictionary.find(word);
        return it == dictionary.end() ? std::nullopt : std::optional(it->second);
    };
    PronunciationSources sources;
    sources.lookup = lookup;
    sources.pinyin = table ? &*table : nullptr;
    sources.readings = [](const app::Text& character) { return pinyin::allReadings(character); };
    std::string fileIds;
    std::string transcription;
    std::string addedWords;
    std::set<std::string> added;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "p%02zu", i + 1);
        std::string line = "<s>";
        for (const auto& word : promptTokens[i]) {
            const auto spelling = pronounceWord(word, sources);
            if (!spelling)
                return failure(
                    QStringLiteral("提示句中的“%1”无法读出，无法训练。").arg(app::gbkToQString(word)));
            if (spelling->token.empty())
                continue; // punctuation only
            line += " " + spelling->token;
            if (!spelling->phones.empty() && added.insert(spelling->token).second)
                addedWords += spelling->token + " " + spelling->phones + "\n";
        }
        transcription += line + " </s> (" + id + ")\n";
        fileIds += std::string(id) + "\n";
        if (!app::writeFile(workFolder / (std::string(id) + ".wav"),
                            wavFile(recordings[i].samples, engine.sampleRate)))
            return failure(writeFailure(workFolder));
    }
    fs::path dictionaryPath = engine.dictionary;
    if (!addedWords.empty()) {
        dictionaryPath = workFolder / "training.dict";
        if (!app::writeFile(dictionaryPath, {app::readFile(engine.dictionary), "\n" + addedWords}))
            return failure(writeFailure(dictionaryPath));
    }
    if (!app::writeFile(workFolder / "adapt.fileids", fileIds) ||
        !app::writeFile(workFolder / "adapt.transcription", transcription))
        return failure(writeFailure(workFolder));
    if (cancel)
        return cancelled();

    // 2. features
    report(1, QStringLiteral("提取语音特征……"));
    const auto params = readFeatureParams(model / "feat.params");
    QStringList fe;
    if (fs::is_regular_file(model / "feat.params", ec))
        fe << QStringLiteral("-argfile") << q(model / "feat.params");
    fe << QStringLiteral("-samprate") << QString::number(engine.sampleRate) << QStringLiteral("-c")
       << QStringLiteral("adapt.fileids") << QStringLiteral("-di") << q(workFolder) << QStringLiteral("-do")
       << q(workFolder) << QStringLiteral("-ei") << QStringLiteral("wav") << QStringLiteral("-eo")
       << QStringLiteral("mfc") << QStringLiteral("-mswav") << QStringLiteral("yes");
    if (auto failed = runTool(m_tools.featureExtractor, fe, workFolder, cancel))
        return *failed;
    if (cancel)
        return cancelled();

    // 3. Baum-Welch counts against the speaker-independent model
    report(2, QStringLiteral("统计 Baum-Welch 计数……"));
    auto param = [&](const std::string& key, const std::string& fallback) {
        const auto it = params.find(key);
        return QString::fromStdString(it == params.end() ? fallback : it->second);
    };
    const auto type = params.count("-model")
                          ? params.at("-model")
                          : (fs::exists(model / "sendump", ec) ? std::string("semi") : std::string("cont"));
    QStringList bw{QStringLiteral("-moddeffn"), q(mdef),
                   QStringLiteral("-ts2cbfn"),  QString::fromStdString("." + type + "."),
                   QStringLiteral("-meanfn"),   q(model / "means"),
                   QStringLiteral("-varfn"),    q(model / "variances"),
                   QStringLiteral("-mixwfn"),   q(mixtureWeights),
                   QStringLiteral("-tmatfn"),   q(model / "transition_matrices"),
                   QStringLiteral("-feat"),     param("-feat", "1s_c_d_dd"),
                   QStringLiteral("-cmn"),      param("-cmn", "current"),
                   QStringLiteral("-agc"),      param("-agc", "none"),
                   QStringLiteral("-dictfn"),   q(dictionaryPath),
                   QStringLiteral("-fdictfn"),  q(model / "noisedict"),
                   QStringLiteral("-ctlfn"),    QStringLiteral("adapt.fileids"),
                   QStringLiteral("-lsnfn"),    QStringLiteral("adapt.transcription"),
                   QStringLiteral("-cepdir"),   q(workFolder),
                   QStringLiteral("-accumdir"), q(workFolder)};
    if (params.count("-svspec"))
        bw << QStringLiteral("-svspec") << param("-svspec", "");
    if (params.count("-varnorm"))
        bw << QStringLiteral("-varnorm") << param("-varnorm", "no");
    if (auto failed = runTool(m_tools.baumWelch, bw, workFolder, cancel))
        return *failed;
    if (cancel)
        return cancelled();

    // 4. the transform
    report(3, QStringLiteral("求解 MLLR 变换……"));
    const fs::path solved = workFolder / kTransformName;
    if (auto failed = runTool(m_tools.mllrSolve,
                              {QStringLiteral("-meanfn"), q(model / "means"), QStringLiteral("-varfn"),
                               q(model / "variances"), QStringLiteral("-outmllrfn"), q(solved),
                               QStringLiteral("-accumdir"), q(workFolder)},
                              workFolder, cancel))
        return *failed;
    const app::ByteBlock transform = app::readFile(solved);
    if (transform.empty())
        return failure(QStringLiteral("没有得到 MLLR 变换：录音可能与提示句不符，请重新训练。"));
    if (cancel)
        return cancelled();

    // 5. stored in one rename: a later start sees the old transform or the new one, never half of it
    report(4, QStringLiteral("保存……"));
    fs::create_directories(folder, ec);
    if (!app::writeFile(folder / kTransformName, transform))
        return failure(writeFailure(folder / kTransformName));
    report(kSteps, QStringLiteral("完成"));
    return {true, false, QStringLiteral("训练完成：以后开启语音控制时使用适应您声音的模型。")};
}

} // namespace sphinx::training
