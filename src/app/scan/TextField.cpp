/*
 * Finds the editable field around a widget and carries its text and selection out and back as one
 * Value. enclosing picks the widget that read and write then work on. Any other kind of widget
 * reads as an empty Value and is left alone by write.
 */
#include "scan/TextField.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

QWidget *editableItself(QWidget *widget)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return line->isReadOnly() ? nullptr : line;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return rich->isReadOnly() ? nullptr : rich;
    // A spin box keeps its text in a line edit of its own.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return spin->isReadOnly() ? nullptr : spin->findChild<QLineEdit *>();
    return nullptr;
}

TextField::Value fromCursor(const QString &text, const QTextCursor &cursor)
{
    return {text, cursor.anchor(), cursor.position()};
}

QTextCursor placed(QTextCursor cursor, const TextField::Value &value)
{
    // The first call moves both ends to the anchor and the second drags only the cursor. Anchor 5
    // and cursor 2 thus select 2 to 5 with the cursor on the left.
    cursor.setPosition(value.anchor);
    cursor.setPosition(value.cursor, QTextCursor::KeepAnchor);
    return cursor;
}

}

QWidget *TextField::enclosing(QWidget *widget)
{
    // The walk ends at the window, so a field outside a dialog is not taken for one around its
    // widgets. A read-only field does not stop it.
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (QWidget *field = editableItself(w))
            return field;
    }
    return nullptr;
}

TextField::Value TextField::read(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        const int cursor = line->cursorPosition();
        if (!line->hasSelectedText())
            return {line->text(), cursor, cursor};
        const int start = line->selectionStart();
        // The line edit reports only the selection's two ends. With 2 to 5 selected and the cursor
        // at 2, the anchor must be 5.
        const int anchor = cursor == start ? line->selectionEnd() : start;
        return {line->text(), anchor, cursor};
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return fromCursor(plain->toPlainText(), plain->textCursor());
    if (auto *rich = qobject_cast<QTextEdit *>(field))
        return fromCursor(rich->toPlainText(), rich->textCursor());
    return {};
}

void TextField::write(QWidget *field, const Value &value)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // The text goes in first, since positions are limited to the text present. A backward
        // selection gets a negative length: anchor 5 and cursor 2 give -3.
        line->setText(value.text);
        if (value.anchor == value.cursor)
            line->setCursorPosition(value.cursor);
        else
            line->setSelection(value.anchor, value.cursor - value.anchor);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        plain->setPlainText(value.text);
        plain->setTextCursor(placed(plain->textCursor(), value));
    } else if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        rich->setPlainText(value.text);
        rich->setTextCursor(placed(rich->textCursor(), value));
    }
}
