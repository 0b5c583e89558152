#pragma once

#include <QObject>

class QComboBox;
class QPushButton;
class QSlider;

namespace app {
class LineEditBox;
}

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
    ReadingControls(const ReadingWidgets& widgets, SpeechVoice* voice, QObject* parent = nullptr);

    /** The creation step: fill the voice list and choose the voice. */
    void fillVoiceList();

private:
    ReadingWidgets m_widgets;
    SpeechVoice* m_voice;
};

} // namespace speech
