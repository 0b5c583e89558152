/*
 * Checks that, once Qt's Chinese translations are installed for a China Chinese locale, texts Qt
 * itself supplies appear translated: the OK button of a message box and the first context-menu
 * entry of the program's one-line and transcript edit boxes. initTestCase installs the
 * translations first. The data function then builds each widget and records the text it shows next
 * to its English original.
 */
#include "app/SystemLanguage.h"

#include <memory>

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "app/EditBoxes.h"

namespace {

QString firstActionText(QMenu* menu)
{
    // The caller owns the menu returned by createStandardContextMenu. The unique_ptr deletes it
    // once the text has been read, also when the menu has no actions.
    const std::unique_ptr<QMenu> owned(menu);
    return menu->actions().isEmpty() ? QString() : menu->actions().first()->text();
}

// Returns true at the first Han character; empty text gives false.
bool holdsHanzi(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

} // namespace

/** Qt's own texts in the program's windows, under a Chinese locale. */
class SystemLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Stops the whole run, naming the translations folder, when no translation could be
        // installed, so no case checks untranslated widgets.
        QVERIFY2(app::installQtTranslations(QLocale(QLocale::Chinese, QLocale::China)),
                 qPrintable("no qtbase_zh_CN.qm in " + QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                            " (package qt6-translations-l10n, scripts/setup-deps.sh test)"));
    }

    void standardTextsSpeakChinese_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("shown");
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        QTest::newRow("message box button") << QStringLiteral("OK") << box.button(QMessageBox::Ok)->text();
        app::LineEditBox lineBox;
        QTest::newRow("one-line box menu")
            << QStringLiteral("&Undo") << firstActionText(lineBox.createStandardContextMenu());
        app::TextEditBox textBox;
        QTest::newRow("transcript box menu")
            << QStringLiteral("&Undo") << firstActionText(textBox.createStandardContextMenu());
    }

    void standardTextsSpeakChinese()
    {
        QFETCH(QString, english);
        QFETCH(QString, shown);
        // A text passes only if it differs from the English and holds at least one Han character.
        // For example, "&Undo" left as it is fails the first test.
        QVERIFY2(shown != english && holdsHanzi(shown), qPrintable(shown));
    }
};

QTEST_MAIN(SystemLanguageTest)
#include "SystemLanguageTest.moc"
