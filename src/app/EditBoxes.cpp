#include "app/EditBoxes.h"

#include <limits>

#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

#include "app/Logging.h"

namespace app {

namespace {

QString fromCrlf(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

LineEditBox::LineEditBox(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textEdited, this, &LineEditBox::contentChanged);
}

QString LineEditBox::content() const
{
    return text();
}

void LineEditBox::setContent(const QString& text)
{
    setText(text);
    emit contentChanged();
}

void LineEditBox::append(const QString& text)
{
    // insert() would count as typing (textEdited); a program write raises exactly one change.
    setText(this->text() + text);
    end(false);
    emit contentChanged();
}

TextEditBox::TextEditBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_systemWrite)
            emit contentChanged();
    });
}

QString TextEditBox::content() const
{
    QString s = toPlainText();
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

void TextEditBox::setContent(const QString& text)
{
    m_systemWrite = true;
    setPlainText(fromCrlf(text));
    m_systemWrite = false;
    emit contentChanged();
}

void TextEditBox::append(const QString& text)
{
    m_systemWrite = true;
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    cursor.insertText(fromCrlf(text));
    setTextCursor(cursor);
    m_systemWrite = false;
    emit contentChanged();
}

// The clipboard's data arrive from its owner only when asked for, and an owner that does not answer
// leaves Qt with nothing after its timeout. Asking once, and only for plain text, keeps that to a
// single wait; Qt's own insertion crashed on the empty answer.
bool TextEditBox::canInsertFromMimeData(const QMimeData* source) const
{
    const QPointer<const QMimeData> guard(source);
    const bool hasText = source && source->hasText();
    return guard && hasText;
}

void TextEditBox::insertFromMimeData(const QMimeData* source)
{
    const QPointer<const QMimeData> guard(source);
    if (!source || isReadOnly())
        return;
    const bool hasText = source->hasText();
    const QString text = guard && hasText ? source->text() : QString();
    if (!guard || text.isEmpty()) {
        qCDebug(lcApp) << "nothing pasted: the clipboard held no text, or its owner gave none in time";
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace app
