#pragma once

#include <QWidget>

#include "voice/RecognitionWindow.h"

class QLabel;
class QTimer;

namespace app {
class LineEditBox;
}
namespace speech {
class ReadingControls;
}

namespace pinyin {

/**
 * The first window: type a character, get its readings appended to the output box (which is read
 * aloud), count the look-ups, show the clock, open the recognition window, switch skins.
 * Its constructor builds the controls and runs the creation handler.
 */
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    /** The services are those of the recognition window it opens; their host reads aloud too. */
    explicit MainWindow(const voice::RecognitionServices& services = {}, QWidget* parent = nullptr);

    /** "获取拼音": append every reading of the input's first character; count when both boxes hold text. */
    void lookUp();
    /** "清空数据": empty the output box, the counter shows "0". */
    void clearOutput();
    /** One period of the clock timer. */
    void clockTick();

private:
    void buildControls();
    void buildSkinButtons();

    app::LineEditBox* m_input = nullptr;
    app::LineEditBox* m_output = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_counterPrefix = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    speech::ReadingControls* m_reading = nullptr;
    voice::RecognitionServices m_services;
};

} // namespace pinyin
