#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace app {

/**
 * A one-line edit box with the system's change rule: contentChanged() fires exactly once for each
 * write by the program (also when the text stays the same) and once for each change the user types,
 * and its handlers have run when the write returns. No length limit.
 */
class LineEditBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditBox(QWidget* parent = nullptr);

    QString content() const;
    void setContent(const QString& text);
    /** Puts the caret at the end and inserts the text there: one change. */
    void append(const QString& text);

signals:
    void contentChanged();
};

/**
 * A multi-line edit box with the same change rule. Its content is read and written with CRLF line
 * ends, as the system's edit boxes hold them; inside, Qt keeps plain line feeds.
 */
class TextEditBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextEditBox(QWidget* parent = nullptr);

    QString content() const;
    void setContent(const QString& text);
    /** Puts the caret at the end, scrolls it into view and inserts the text there: one change. */
    void append(const QString& text);

signals:
    void contentChanged();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_systemWrite = false;
};

} // namespace app
