/*
 * Walks the user through the training prompts one at a time. Each take comes from the options'
 * recorder factory and is kept per prompt, and next moves on. After the last prompt the adapter
 * runs on a QThread, with progress queued back to the GUI thread and m_cancel shared as its stop
 * flag. A successful run sets m_done, after which recording is off and only reset and closing stay
 * usable. updateButtons derives every button's state from the recorder, the worker, m_done and the
 * current take.
 */
#include "voice/training/TrainingDialog.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/GbkCodec.h"
#include "platform/sphinx/training/Prompts.h"

namespace voice::training {

using namespace platform::sphinx::training;

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false); // Enter must not start or stop a recording by surprise
    return button;
}

} // namespace

TrainingDialog::TrainingDialog(const Engine& engine, Options options, QWidget* parent)
    : QDialog(parent)
    , m_engine(engine)
    , m_options(std::move(options))
{
    // Prompts given in the options replace the engine's. m_recordings holds one sample vector per
    // prompt, indexed like m_prompts and by m_current; an empty vector means not yet recorded.
    m_prompts = m_options.prompts.empty() ? trainingPrompts(engine) : m_options.prompts;
    m_recordings.resize(m_prompts.size());
    // Without an adapt function in the options, the Adapter runs; either way the function gets
    // m_cancel as its cancel flag.
    if (!m_options.adapt)
        m_options.adapt = [](const Engine& e, const std::vector<Recording>& r, const ProgressHandler& p,
                             const std::atomic<bool>& c) { return Adapter().run(e, r, p, c); };

    setObjectName(QStringLiteral("TrainingDialog"));
    setWindowTitle(QStringLiteral("语音训练"));
    setModal(true);
    auto* intro = new QLabel(QStringLiteral("按“录音”后朗读下面的句子，读完按“停止”。全部读完后开始训练，"
                                            "语音识别将适应您的声音。"),
                             this);
    intro->setWordWrap(true);
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_promptLabel = new QLabel(this);
    m_promptLabel->setObjectName(QStringLiteral("promptLabel"));
    m_promptLabel->setWordWrap(true);
    m_promptLabel->setMinimumHeight(60);
    QFont promptFont = m_promptLabel->font();
    promptFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    promptFont.setPixelSize(22);
    m_promptLabel->setFont(promptFont);
    m_levelMeter = new QProgressBar(this);
    m_levelMeter->setObjectName(QStringLiteral("levelMeter"));
    m_levelMeter->setRange(0, 100);
    m_levelMeter->setTextVisible(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setWordWrap(true);

    m_recordButton = makeButton(this, "recordButton", QStringLiteral("录音(&R)"));
    m_redoButton = makeButton(this, "redoButton", QStringLiteral("重录(&E)"));
    m_nextButton = makeButton(this, "nextButton", QStringLiteral("下一句(&N)"));
    m_resetButton = makeButton(this, "resetButton", QStringLiteral("重置(&Z)"));
    m_cancelButton = makeButton(this, "cancelButton", QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    for (auto* button : {m_recordButton, m_redoButton, m_nextButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_resetButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_levelMeter);
    layout->addWidget(m_progress);
    layout->addWidget(m_statusLabel);
    layout->addLayout(buttons);
    resize(520, 300);

    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(50);
    // Every 50 ms while recording, the meter shows the square root of the level times 200, which
    // lifts quiet input: level 0.01 gives 20, and level 0.25 or more gives the full 100.
    connect(m_meterTimer, &QTimer::timeout, this, [this] {
        if (m_recorder)
            m_levelMeter->setValue(std::min(100, static_cast<int>(std::sqrt(m_recorder->level()) * 200)));
    });
    connect(m_recordButton, &QPushButton::clicked, this, &TrainingDialog::toggleRecording);
    connect(m_redoButton, &QPushButton::clicked, this, &TrainingDialog::redo);
    connect(m_nextButton, &QPushButton::clicked, this, &TrainingDialog::next);
    connect(m_resetButton, &QPushButton::clicked, this, &TrainingDialog::reset);
    connect(m_cancelButton, &QPushButton::clicked, this, &TrainingDialog::reject);
    showPrompt();
}

// The worker's lambda uses this dialog's members, so the cancel flag is raised and the worker
// awaited before the members go; a recording still running is stopped as well.
TrainingDialog::~TrainingDialog()
{
    m_cancel = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    if (m_recorder)
        m_recorder->stop();
}

void TrainingDialog::reject()
{
    // the adapter notices within a tenth of a second and kills the running tool; nothing is stored
    m_cancel = true;
    // The worker is deleted and nulled here, so the finished signal still queued from it finds no
    // worker in adaptationFinished and does nothing.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
    }
    m_meterTimer->stop();
    QDialog::reject();
}

void TrainingDialog::toggleRecording()
{
    if (m_recorder) {
        auto samples = m_recorder->stop();
        m_recorder.reset();
        m_meterTimer->stop();
        m_levelMeter->setValue(0);
        m_recordButton->setText(QStringLiteral("录音(&R)"));
        // A take is kept only if isSilent does not reject it and it lasts at least half a second:
        // at 16000 Hz that is 8000 samples.
        if (isSilent(samples) || samples.size() < static_cast<std::size_t>(m_engine.sampleRate / 2)) {
            m_recordings[m_current].clear();
            setStatus(QStringLiteral("没有听到声音：请检查麦克风，然后重录这一句。"));
        } else {
            m_recordings[m_current] = std::move(samples);
            setStatus(m_current + 1 < promptCount() ? QStringLiteral("录好了。可以重录，或者读下一句。")
                                                    : QStringLiteral("全部读完了。按“开始训练”。"));
        }
        updateButtons();
        return;
    }
    // Without a recorder factory, or when the recorder cannot start, the status asks for a
    // microphone and no recording begins.
    auto recorder = m_options.recorder ? m_options.recorder() : nullptr;
    if (!recorder || !recorder->start(m_engine.sampleRate)) {
        setStatus(QStringLiteral("找不到麦克风：请接好麦克风后再试。"));
        return;
    }
    m_recorder = std::move(recorder);
    m_recordButton->setText(QStringLiteral("停止(&S)"));
    setStatus(QStringLiteral("正在录音……读完请按“停止”。"));
    m_meterTimer->start();
    updateButtons();
}

// Redo drops the current take and starts recording at once; its button is enabled only while not
// recording, so toggleRecording takes its starting branch.
void TrainingDialog::redo()
{
    m_recordings[m_current].clear();
    showPrompt();
    toggleRecording();
}

void TrainingDialog::next()
{
    // Next does nothing until the current prompt has a take; on the last prompt it starts training
    // instead of moving on.
    if (m_recordings[m_current].empty())
        return;
    if (m_current + 1 < promptCount()) {
        ++m_current;
        showPrompt();
        setStatus({});
        return;
    }
    startAdaptation();
}

void TrainingDialog::reset()
{
    if (resetAdaptation(m_engine))
        setStatus(QStringLiteral("已删除训练结果：以后开启语音控制时使用原来的模型。"));
    else
        setStatus(QStringLiteral("无法删除训练结果。"));
    updateButtons();
}

void TrainingDialog::startAdaptation()
{
    // Each prompt is paired with its take. m_current only advances past a recorded prompt and next
    // needs the current one recorded, so every take here is non-empty.
    std::vector<Recording> recordings;
    recordings.reserve(m_prompts.size());
    for (int i = 0; i < promptCount(); ++i)
        recordings.push_back({m_prompts[i], m_recordings[i]});
    m_cancel = false;
    // From here on the progress bar shows the adapter's steps instead of the count of recorded
    // prompts, and updateButtons leaves the bar alone.
    m_showingSteps = true;
    m_progress->setRange(0, Adapter::kSteps);
    m_progress->setValue(0);
    setStatus(QStringLiteral("正在训练……"));
    auto progress = [this](int done, int total, const QString& what) {
        // queued to the GUI thread; the dialog waits for the worker before it goes away
        QMetaObject::invokeMethod(
            this,
            [this, done, total, what] {
                m_progress->setRange(0, total);
                m_progress->setValue(done);
                setStatus(what);
            },
            Qt::QueuedConnection);
    };
    // The recordings are moved into the thread's lambda, so the worker reads its own copy.
    // m_result is written there and read on the GUI thread only after the thread has finished.
    m_worker = QThread::create([this, recordings = std::move(recordings), progress] {
        m_result = m_options.adapt(m_engine, recordings, progress, m_cancel);
    });
    // Queued, so adaptationFinished runs on the GUI thread, not on the finishing worker.
    connect(m_worker, &QThread::finished, this, &TrainingDialog::adaptationFinished, Qt::QueuedConnection);
    m_worker->start();
    updateButtons();
}

void TrainingDialog::adaptationFinished()
{
    if (!m_worker)
        return;
    // Waiting makes sure the thread has fully returned before it is deleted.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Only a successful run sets m_done; it disables recording and turns Cancel into Close.
    m_done = m_result.ok;
    if (m_result.ok)
        m_progress->setValue(m_progress->maximum());
    setStatus(m_result.message);
    updateButtons();
}

void TrainingDialog::showPrompt()
{
    m_progressLabel->setText(QStringLiteral("第 %1 / %2 句").arg(m_current + 1).arg(promptCount()));
    m_promptLabel->setText(m_prompts.empty() ? QString() : app::toQString(m_prompts[m_current]));
    updateButtons();
}

void TrainingDialog::updateButtons()
{
    const bool busy = m_worker != nullptr;
    const bool recording = m_recorder != nullptr;
    // recorded is false when there are no prompts, so the empty m_recordings is never indexed.
    const bool recorded = !m_prompts.empty() && !m_recordings[m_current].empty();
    const bool last = m_current + 1 >= promptCount();
    // The record button stays enabled while recording, since it is then the stop button; otherwise
    // it is enabled only while the current prompt has no take.
    m_recordButton->setEnabled(!busy && !m_done && !m_prompts.empty() && (recording || !recorded));
    m_redoButton->setEnabled(!busy && !m_done && !recording && recorded);
    m_nextButton->setEnabled(!busy && !m_done && !recording && recorded);
    m_nextButton->setText(last ? QStringLiteral("开始训练(&T)") : QStringLiteral("下一句(&N)"));
    // Reset needs a stored transform and no worker or recording; unlike the other buttons it stays
    // usable after a successful run.
    m_resetButton->setEnabled(!busy && !recording && storedTransform(m_engine).has_value());
    m_cancelButton->setText(m_done ? QStringLiteral("关闭") : QStringLiteral("取消"));
    // Before training, the bar counts recorded prompts: with 3 of 10 recorded it shows 3 out of
    // 10.
    if (!m_showingSteps) {
        int recordedCount = 0;
        for (const auto& r : m_recordings)
            recordedCount += r.empty() ? 0 : 1;
        m_progress->setRange(0, promptCount());
        m_progress->setValue(recordedCount);
    }
}

void TrainingDialog::setStatus(const QString& text)
{
    m_statusLabel->setText(text);
}

void runTrainingDialog(QObject* host, const Engine& engine)
{
    // The QPointer turns null when the host is destroyed during exec and takes the dialog with it.
    QPointer<TrainingDialog> dialog = new TrainingDialog(engine, {}, qobject_cast<QWidget*>(host));
    // Window-modal blocks only the host's window, replacing the application-wide modality that
    // setModal set in the constructor.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->exec();
    delete dialog.data(); // already gone when the parent window was destroyed meanwhile
}

} // namespace voice::training
