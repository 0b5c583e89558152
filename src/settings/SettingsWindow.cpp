#include "settings/SettingsWindow.h"

#include <cerrno>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/AppState.h"
#include "app/Buttons.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "app/Logging.h"
#include "app/WindowLook.h"
#include "app/WindowManager.h"
#include "app/WriteFailure.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsKeys.h"

namespace settings {

namespace {

constexpr int kDroppedListHeight = 160; // the dropped list, counted with the box

const QString kChineseEngineNote = QStringLiteral("创建中文识别引擎");
const QString kEnglishEngineNote = QStringLiteral("创建英文识别引擎");
const QString kSystemScopeNote =
    QStringLiteral("指的是无论识别程序是否拥有系统焦点该识别程序都能进行语音识别");
const QString kProgramScopeNote =
    QStringLiteral("指的是只有在识别程序拥有系统焦点的时候该识别程序才能进行语音识别。");

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect place, bool wraps = false)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(wraps);
    // Black in the plain look; under a skin the skin's text colour, or a dark skin would hide it.
    label->setStyleSheet(QStringLiteral("QLabel { color: palette(window-text); background: transparent; }"));
    return label;
}

// Named after its caption label. Qt on Linux reports a drop-down list's name as its current item and
// its caption through the label's buddy relation, so the caption label is made its buddy as well.
QComboBox* makeDropDownList(QWidget* parent, const char* name, const QString& accessibleName, QRect place,
                            const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setAccessibleName(accessibleName);
    box->setEditable(false);
    box->addItems(items);
    box->setGeometry(place);
    box->view()->setMinimumHeight(kDroppedListHeight - place.height());
    box->setCurrentIndex(0);
    return box;
}

app::GbkText readSetting(const char* key)
{
    return readProfileText(settingsFilePath(), stored(kSection), stored(key));
}

// The lists' items are the words the settings file stores: GBK once they leave the window.
app::GbkText storedItem(const QComboBox* box)
{
    return app::gbkFromQString(app::comboItemText(box, box->currentIndex()));
}

} // namespace

std::filesystem::path settingsFilePath()
{
    const std::filesystem::path& path = app::appState().settingsPath;
    return path.empty() ? app::runPath(stored(kSettingsFileName)) : path;
}

SettingsWindow::SettingsWindow(app::HostServices& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    app::makeFixedDialogWindow(this, 338, 217, QStringLiteral("设置"));
    buildControls();
    loadSettings();
}

void SettingsWindow::buildControls()
{
    auto* languageCaption = makeLabel(this, "标签1", QStringLiteral("识别引擎"), {8, 8, 56, 24});
    m_language = makeDropDownList(this, "组合框1", QStringLiteral("识别引擎"), {61, 10, 51, 20},
                                  {QStringLiteral("中文"), QStringLiteral("英文")});
    languageCaption->setBuddy(m_language);
    m_languageNote = makeLabel(this, "标签4", kChineseEngineNote, {120, 13, 104, 16});

    auto* scopeCaption = makeLabel(this, "标签3", QStringLiteral("识别区域为："), {8, 48, 80, 24});
    m_scope = makeDropDownList(this, "组合框2", QStringLiteral("识别区域"), {88, 51, 80, 20},
                               {QStringLiteral("系统"), QStringLiteral("程序本身")});
    scopeCaption->setBuddy(m_scope);
    // 12 px higher than the form's 40: both explanations need three lines at the GUI font's line
    // height, and the third would otherwise be cut in half. Nothing sits in the gap below it.
    m_scopeNote = makeLabel(this, "标签2", kSystemScopeNote, {174, 44, 152, 52}, true);

    auto* startOnOpenCaption =
        makeLabel(this, "标签5", QStringLiteral("是否在运行本程序时自动开启语音识别"), {8, 99, 216, 16});
    m_startOnOpen = makeDropDownList(this, "组合框3", QStringLiteral("是否在运行本程序时自动开启语音识别"),
                                     {224, 98, 56, 20}, {QStringLiteral("是的"), QStringLiteral("不好")});
    startOnOpenCaption->setBuddy(m_startOnOpen);

    m_autoPaste = new QCheckBox(QStringLiteral("识别到语音后自动粘贴识别文本"), this);
    m_autoPaste->setObjectName(QStringLiteral("选择框1"));
    m_autoPaste->setGeometry(8, 127, 192, 21);

    app::makeButton(this, "按钮2", QStringLiteral("加入常用单词"), {160, 153, 88, 27});
    auto* saveButton = app::makeButton(this, "按钮1", QStringLiteral("设置"), {256, 153, 71, 27});

    // activated, not currentIndexChanged: a selection set by the program leaves the notes alone
    connect(m_language, &QComboBox::activated, this, &SettingsWindow::explainLanguage);
    connect(m_scope, &QComboBox::activated, this, &SettingsWindow::explainScope);
    connect(saveButton, &QPushButton::clicked, this, &SettingsWindow::save);
}

void SettingsWindow::loadSettings()
{
    const app::GbkText language = readSetting(kLanguageKey);
    const app::GbkText scope = readSetting(kScopeKey);
    const app::GbkText startOnOpen = readSetting(kStartOnOpenKey);
    const app::GbkText autoPaste = readSetting(kAutoPasteKey);

    m_language->setCurrentIndex(language == stored(kWordEnglish) ? 1 : 0);
    m_scope->setCurrentIndex(scope == stored(kWordProgramOnly) ? 1 : 0);
    m_startOnOpen->setCurrentIndex(startOnOpen == stored(kWordNo) ? 1 : 0);
    m_autoPaste->setChecked(autoPaste == stored(kWordTrue));
}

void SettingsWindow::explainLanguage()
{
    m_languageNote->setText(m_language->currentIndex() == 0 ? kChineseEngineNote : kEnglishEngineNote);
}

void SettingsWindow::explainScope()
{
    m_scopeNote->setText(m_scope->currentIndex() == 0 ? kSystemScopeNote : kProgramScopeNote);
}

void SettingsWindow::save()
{
    const ProfileEntry entries[] = {
        {stored(kLanguageKey), storedItem(m_language)},
        {stored(kScopeKey), storedItem(m_scope)},
        {stored(kStartOnOpenKey), storedItem(m_startOnOpen)},
        {stored(kAutoPasteKey), stored(m_autoPaste->isChecked() ? kWordTrue : kWordFalse)},
    };
    const std::filesystem::path file = settingsFilePath();
    errno = 0;
    if (!writeProfileTexts(file, stored(kSection), entries)) {
        const QString reason = app::writeFailureReason(file, errno);
        qCInfo(lcFiles) << "settings not saved to" << file.c_str() << ":" << reason;
        // the window stays open with the user's choices, so a second try needs no new picking
        m_host.messageBox(QStringLiteral("设置没有保存。\n\n无法写入 %1：%2")
                              .arg(QString::fromStdString(file.string()), reason),
                          app::kStyleWarning, QStringLiteral("保存失败"));
        return;
    }

    m_host.messageBox(QStringLiteral("设置成功!!"), app::kStyleInformation, QStringLiteral("成功"));
    app::closeWindow(this);
}

void openSettingsWindow(app::HostServices& host, QWidget* opener)
{
    app::WindowManager::instance().openModeless(
        "SettingsWindow", [&host] { return new SettingsWindow(host); }, opener);
}

} // namespace settings
