#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/training/Adaptation.h"
#include "voice/training/Recorder.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace voice::training {

using platform::sphinx::Engine;
using platform::sphinx::training::AdaptationResult;
using platform::sphinx::training::ProgressHandler;
using platform::sphinx::training::Recording;

/**
 * The training dialog: shows one prompt at a time, records the user reading it (with a level
 * meter), lets them record it again, then adapts the engine off the GUI thread with progress.
 * "重置" removes the stored adaptation. Cancelling (the button, Esc or the close box) at any point
 * stops a running adaptation and leaves the stored state as it was.
 */
class TrainingDialog : public QDialog
{
    Q_OBJECT
public:
    using AdaptFunction = std::function<AdaptationResult(const Engine&, const std::vector<Recording>&,
                                                         const ProgressHandler&, const std::atomic<bool>&)>;
    struct Options
    {
        RecorderFactory recorder = createMicrophoneRecorder;
        AdaptFunction adapt;   ///< the sphinxtrain adapter when empty
        app::GbkTexts prompts; ///< the engine's training prompts when empty
    };

    TrainingDialog(const Engine& engine, Options options, QWidget* parent = nullptr);
    ~TrainingDialog() override;

    /** Index of the prompt shown, 0-based. */
    int currentPrompt() const { return m_current; }
    int promptCount() const { return static_cast<int>(m_prompts.size()); }
    bool isRecording() const { return m_recorder != nullptr; }
    bool isAdapting() const { return m_worker != nullptr; }

public slots:
    void reject() override;

private:
    void toggleRecording();
    void redo();
    void next();
    void reset();
    void startAdaptation();
    void adaptationFinished();
    void showPrompt();
    void updateButtons();
    void setStatus(const QString& text);

    Engine m_engine;
    Options m_options;
    app::GbkTexts m_prompts;
    std::vector<std::vector<std::int16_t>> m_recordings; // one per prompt, empty until recorded
    int m_current = 0;
    std::unique_ptr<Recorder> m_recorder; // while recording
    QThread* m_worker = nullptr;          // while adapting
    std::atomic<bool> m_cancel{false};
    AdaptationResult m_result;
    bool m_done = false;
    bool m_showingSteps = false; // the progress bar counts adaptation steps, not prompts

    QLabel* m_progressLabel;
    QLabel* m_promptLabel;
    QLabel* m_statusLabel;
    QProgressBar* m_levelMeter;
    QProgressBar* m_progress;
    QPushButton* m_recordButton;
    QPushButton* m_redoButton;
    QPushButton* m_nextButton;
    QPushButton* m_resetButton;
    QPushButton* m_cancelButton;
    QTimer* m_meterTimer;
};

/**
 * Opens the dialog modally for the engine over the host, when the host is a window, and returns once
 * it has been closed: the recognizer's training, as the program plugs it in.
 */
void runTrainingDialog(QObject* host, const Engine& engine);

} // namespace voice::training
