#pragma once

#include <filesystem>

#include <QWidget>

#include "app/HostServices.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace settings {

/**
 * Edits four recognition settings of the settings file: language, scope, start on opening and
 * auto-paste. Its constructor builds the controls and runs the creation handler, which shows the
 * stored values; "设置" writes all four, confirms in a message box and closes the window. The close
 * box drops any change.
 */
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWindow(app::HostServices& host = app::hostServices(), QWidget* parent = nullptr);

private:
    void buildControls();
    /** Creation: selections and the check box from the settings file. */
    void loadSettings();
    /** The user picked an item of "组合框1". */
    void explainLanguage();
    /** The user picked an item of "组合框2". */
    void explainScope();
    /** "设置": write the four values, confirm, close. */
    void save();

    QComboBox* m_language = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_startOnOpen = nullptr;
    QCheckBox* m_autoPaste = nullptr;
    QLabel* m_languageNote = nullptr;
    QLabel* m_scopeNote = nullptr;
    app::HostServices& m_host;
};

/** The settings file in use: AppState's settingsPath, or test.ini in the run directory while that is unset.
 */
std::filesystem::path settingsFilePath();

/**
 * Opens the settings window modelessly, transient for the opener's window when one is given; when it
 * is open already it is only restored or activated.
 */
void openSettingsWindow(app::HostServices& host = app::hostServices(), QWidget* opener = nullptr);

} // namespace settings
