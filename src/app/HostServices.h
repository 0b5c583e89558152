#pragma once

#include <cstdint>

#include <QString>

#include "app/Text.h"

class QComboBox;
class QWidget;

namespace app {

class LineEditBox;
class TextEditBox;

/** Message box results: the boxes offer only OK. */
enum MessageBoxResult : std::int32_t
{
    kOk = 0
};

/** Message box styles, with the numbers the callers' logs and tests know them by. */
enum MessageBoxStyle : std::int32_t
{
    kStyleOk = 0,           ///< no icon
    kStyleWarning = 48,     ///< the warning icon
    kStyleInformation = 64, ///< the information icon
};

/**
 * The desktop services the windows' handlers reach the platform through: clipboard, message boxes
 * and programs. Virtual so that tests can stand in for what would block or touch the desktop.
 * Files and texts are plain functions (Files.h, TextOps.h, Processes.h).
 */
class HostServices
{
public:
    virtual ~HostServices() = default;

    /** Replaces the clipboard's content with the text. False when the clipboard cannot be had. */
    virtual bool setClipboardText(const QString& text);
    /** Empties the clipboard: we take it over with no content, whoever held it. */
    virtual void clearClipboard();
    /**
     * A modal message box without owner window, so it stays usable when the window that asked is
     * hidden. Title "信息：" when empty; the style picks the icon. Blocks until dismissed,
     * while timers and events go on; returns the button pressed (kOk...).
     */
    virtual std::int32_t messageBox(const QString& content, MessageBoxStyle style, const QString& title = {});
    /** Starts a program without a shell (Processes.h); the command line is GBK, as settings hold it. */
    virtual bool runProgram(const GbkText& commandLine, bool wait, std::int32_t showMode = 2);
};

/**
 * The desktop's own services. Windows take the services they use in their constructors (this one
 * by default), so a test hands in its own.
 */
HostServices& hostServices();

/**
 * Destroys the window once the handler that asked has returned to the event loop, also after a
 * message box it shows meanwhile.
 */
void closeWindow(QWidget* window);

/** Paints the control's pending changes now, before a long blocking step. */
void repaintNow(QWidget* control);

/** The combo box's item count. */
std::int32_t comboItemCount(const QComboBox* box);
/** The item's text, or the empty text for an index outside 0..count-1 (-1 included). */
QString comboItemText(const QComboBox* box, std::int32_t index);

/** Appends at the end of the box's content: one change, whose handlers have run on return. */
void editAppend(LineEditBox* box, const QString& text);
void editAppend(TextEditBox* box, const QString& text);

} // namespace app
