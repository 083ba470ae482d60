#pragma once

#include <QWidget>

class QTextEdit;
class QAbstractButton;

// An expandable section, closed at first: its caption ("<id>.toggle") opens
// the text, which is selectable and always reads left to right (error texts,
// check results).
class DetailsBox : public QWidget {
    Q_OBJECT
public:
    DetailsBox(const QString &id, const QString &caption, const QString &text, QWidget *parent = nullptr);

    bool isOpen() const;
    QString text() const;
    void setText(const QString &text);

private:
    void flip();

    QAbstractButton *toggle_;
    QTextEdit *text_;
};
