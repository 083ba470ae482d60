#pragma once

#include "ui/Keyboard.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QPainter;
class QPlainTextEdit;

// The framed text field of the kit. The hint's leading symbol (or the given
// icon) stands at the start of the box. The editor carries the identifier, so
// a page keeps it as its text state and tests type into it by that name.
class BoxRorod : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString hint{};
        // Hides the text behind "•" and forces one line.
        bool obscure = false;
        // For fields that stand on the header band.
        bool onDark = false;
        // Left to right in every language (addresses, codes).
        bool ltr = false;
        std::optional<Keyboard> keyboard{};
        std::optional<char32_t> icon{};
        qreal height = 48;
        int maxLines = 1;
        bool enabled = true;
        // Typed text is cut at this many characters; no counter is shown.
        std::optional<int> maxLength{};
    };

    BoxRorod(const QString &id, const Look &look, QWidget *parent = nullptr);

    // The editor: a line edit for one line, a plain text edit for several.
    QLineEdit *line() const { return line_; }
    QPlainTextEdit *lines() const { return lines_; }
    QWidget *editor() const;
    QString text() const;
    // Replaces the text only when it differs; the caret ends after the last character.
    void setText(const QString &text);
    std::optional<char32_t> icon() const { return icon_; }

signals:
    // The user changed the text.
    void edited(const QString &text);
    // Enter in a one-line field.
    void submitted(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();
    void cutToMaxLength();
    void alignLines();
    QRectF iconBox() const;
    void paintHint(QPainter &painter) const;

    Look look_;
    std::optional<char32_t> icon_;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *lines_ = nullptr;
    bool settingText_ = false;
    QString hint_;
};
