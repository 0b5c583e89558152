#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/HostServices.h"
#include "app/Text.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"
#include "voice/SpeechRecognizer.h"
#include "voice/TranscriptFile.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace app {
class TextEditBox;
}

namespace voice {

class HotkeyFeedbackLabel;

/** Makes the recognizer of a recognition window; may return nullptr (the window then works without one). */
using RecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>(QWidget* host)>;

/**
 * What a recognition window reaches the desktop and the platform through. The defaults are the
 * program's own (the platform it links defines the factory functions); a test hands in its fakes.
 */
struct RecognitionServices
{
    app::HostServices& host = app::hostServices();
    HotkeyService& hotkeys = hotkeyService();
    KeyInjector& keys = keyInjector();
    RecognizerFactory makeRecognizer = createSpeechRecognizer;
};

/**
 * The window that listens: a start/stop toggle, a transcript saved to its own file after every
 * change, the chat program on trigger words, optional pasting of each phrase, and F3 to hide and
 * show it. Its constructor builds the controls and runs the creation steps (settings, word list,
 * auto-start, hotkey); its destruction stops a running recognizer.
 */
class RecognitionWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RecognitionWindow(const RecognitionServices& services = {}, QWidget* parent = nullptr);
    ~RecognitionWindow() override;

    /** "按钮1": starts or stops, decided by the caption. */
    void toggle();
    /** The recognizer heard a phrase: append it, then the trigger check, then the paste. */
    void phraseRecognized(const app::GbkText& phrase);
    /** "编辑框1" changed, by the program or by the user: rewrite the transcript file. */
    void saveTranscript();
    /** "按钮4": training while started, a hint while stopped. */
    void train();
    /** "按钮3": the hint about F3. */
    void showHelp();
    /** "按钮2": the settings window, modeless. */
    void openSettings();
    /** "选择框1" clicked: store its new state. */
    void autoStartChoiceClicked();
    /** F3 reached "标签1": flip shown/hidden, then start when the box is ticked and nothing listens. */
    void hotkeyPressed();

    /** The file this opening saves its transcript to. */
    const std::filesystem::path& transcriptPath() const { return m_transcript.path(); }

    /** True while the transcript's last change could not be saved (the title says so meanwhile). */
    bool lastChangeUnsaved() const { return m_lastChangeUnsaved; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /**
     * Closing with the last change unsaved keeps the text in the user's data folder
     * (unsaved/<the opening's name>.txt) and says where; when even that fails it says so and puts the
     * text on the clipboard.
     */
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void runCreation();
    void startListening();
    void tellOfStandInEngine();
    void startAndFollow();
    void finishStart();
    void keepUnsavedTranscript(bool displayThere);
    /** The transcript box as the transcript file holds it: GBK, CRLF line ends. */
    app::GbkText transcriptContent() const;

    RecognitionServices m_services;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    TranscriptFile m_transcript;
    QCheckBox* m_autoStartBox = nullptr;
    app::TextEditBox* m_transcriptBox = nullptr;
    HotkeyFeedbackLabel* m_hotkeyLabel = nullptr;
    QPushButton* m_toggleButton = nullptr;
    bool m_lastChangeUnsaved = false;
    bool m_starting = false; ///< the recognizer is loading its model: the caption says "正在开启..."
};

/** Opens the recognition window modally, transient for the opener's window; returns when it has been
 * destroyed. */
void openRecognitionWindow(const RecognitionServices& services = {}, QWidget* opener = nullptr);

} // namespace voice
