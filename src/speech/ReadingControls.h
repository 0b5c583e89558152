#pragma once

#include <cstdint>

#include <QObject>
#include <QStringList>

#include "app/Text.h"

class QComboBox;
class QPushButton;
class QSlider;

namespace app {
class HostServices;
class LineEditBox;
} // namespace app

namespace speech {

class SpeechVoice;

/** The main window's controls that read its output box aloud. */
struct ReadingWidgets
{
    QComboBox* voiceList = nullptr;     ///< "组合框1"
    QPushButton* applyVoice = nullptr;  ///< "按钮3" 语音库
    QPushButton* readText = nullptr;    ///< "按钮5" 读文本
    QPushButton* stopReading = nullptr; ///< "按钮4" 停止朗读
    QSlider* rate = nullptr;            ///< "滑块条1"
    app::LineEditBox* output = nullptr; ///< "编辑框2"
};

/**
 * Wires the reading controls to the voice: fills the voice list at creation, applies voices, reads
 * the output box on request and afresh after every change of it. The voice may be null or
 * unavailable: then nothing is heard.
 */
class ReadingControls : public QObject
{
    Q_OBJECT
public:
    ReadingControls(const ReadingWidgets& widgets, SpeechVoice* voice, app::HostServices& host,
                    QObject* parent = nullptr);

    /**
     * The creation step: fill the voice list, select its first item and make that voice current. When
     * the voice remembers the voices its engine listed before, the list shows those and the engine is
     * started at the user's first key or click in any window; the list is filled again if the engine
     * lists others.
     */
    void fillVoiceList();

    /** "语音库": makes current the voice of the selected list item (never the typed text). */
    void applyChosenVoice();
    /** "读文本": sets the rate from the slider and queues the output box behind what is being read. */
    void readOutput();
    /** "停止朗读": stops reading and drops what is queued. */
    void stopReading();
    /** A change of the output box: empties the clipboard, then reads the whole box anew from its start. */
    void readOutputAfresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showVoices(const QStringList& voices);
    /** Once the engine is made: the list shows what it lists, keeping the chosen voice where it can. */
    void showEngineVoices();
    app::GbkText selectedVoiceText() const;
    std::int32_t currentRate() const;
    app::GbkText outputContent() const;

    ReadingWidgets m_widgets;
    SpeechVoice* m_voice;
    QStringList m_shownVoices;
    app::HostServices& m_host;
};

} // namespace speech
