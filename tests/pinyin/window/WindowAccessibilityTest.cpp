// What a screen reader finds in the three windows: every control a user can operate carries a name
// that says what it is, found the way assistive tools find it, through the accessibility tree.
#include <QAccessible>
#include <QTest>

#include "ProgramWindows.h"

namespace {

bool operable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ScrollBar:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    return QStringLiteral("%1 (role %2)")
        .arg(object ? object->objectName() : QStringLiteral("?"))
        .arg(int(node->role()), 0, 16);
}

/**
 * What a screen reader says the control is: its name, and the names of the labels that label it
 * (Qt on Linux names a drop-down list by its current item and gives its caption as a label).
 */
QStringList namesOf(QAccessibleInterface* node)
{
    QStringList names;
    if (const QString name = node->text(QAccessible::Name).trimmed(); !name.isEmpty())
        names << name;
    for (const auto& [label, relation] : node->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            names << label->text(QAccessible::Name).trimmed();
    return names;
}

/** The operable controls below node that have no name; a scroll bar of an edit box is part of the box. */
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (operable(child->role()) && child->role() != QAccessible::ScrollBar && namesOf(child).isEmpty())
            unnamed << describe(child);
        collectUnnamed(child, unnamed);
    }
}

QStringList namesOf(QWidget* window, const char* control)
{
    QWidget* widget = window->findChild<QWidget*>(QString::fromUtf8(control));
    QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return node ? namesOf(node) : QStringList();
}

} // namespace

class WindowAccessibilityTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ProgramWindows> m_program;

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<testsupport::ProgramWindows>();
        QVERIFY(m_program->show());
    }
    void cleanupTestCase() { m_program.reset(); }

    void everyOperableControlHasAName()
    {
        QStringList faults;
        for (QWidget* window : m_program->windows()) {
            QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
            QVERIFY(root);
            QStringList unnamed;
            collectUnnamed(root, unnamed);
            if (!unnamed.isEmpty())
                faults << window->windowTitle() + QStringLiteral(": no name on ") + unnamed.join(", ");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void namesSayWhatTheControlIs_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("input box") << 0 << "编辑框1"
                                   << "输入框";
        QTest::newRow("output box") << 0 << "编辑框2"
                                    << "拼音输出";
        QTest::newRow("voice list") << 0 << "组合框1"
                                    << "语音库";
        QTest::newRow("rate") << 0 << "滑块条1"
                              << "语速";
        QTest::newRow("language") << 1 << "组合框1"
                                  << "识别引擎";
        QTest::newRow("scope") << 1 << "组合框2"
                               << "识别区域为：";
        QTest::newRow("start on open") << 1 << "组合框3"
                                       << "是否在运行本程序时自动开启语音识别";
        QTest::newRow("transcript") << 2 << "编辑框1"
                                    << "识别记录";
    }
    void namesSayWhatTheControlIs()
    {
        QFETCH(int, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        const QStringList names = namesOf(m_program->windows()[size_t(window)], qPrintable(control));
        QVERIFY2(names.contains(name),
                 qPrintable(control + QStringLiteral(" is called ") + names.join(" / ")));
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "WindowAccessibilityTest.moc"
