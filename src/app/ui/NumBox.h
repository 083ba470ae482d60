#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

// A compact framed number field for amounts: at most 12 digits before the
// decimal separator and the field's decimals after it, groups of three by the
// interface language's separators, no sign, left to right in every language.
// A keystroke that would make anything else is refused and the text stays as
// it was. A read-only box shrinks its figure to fit rather than clip it. The
// editor carries the identifier.
class NumBox : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // None: as wide as its parent.
        std::optional<qreal> width{};
        qreal height = 40;
        qreal fontSize = 14;
        bool centred = false;
        bool readOnly = false;
        QString hint{};
        int decimals = 2;
    };

    NumBox(const QString &id, const Look &look, QWidget *parent = nullptr);

    QLineEdit *line() const { return line_; }
    QString text() const;
    // Replaces the text only when it differs; the caret ends after the last character.
    void setText(const QString &text);
    // Refuses typing whose value this answers false for (a figure too large for its line).
    void setAccepts(std::function<bool(double)> accepts);

signals:
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();
    void fitText();

    Look look_;
    std::function<bool(double)> accepts_;
    QLineEdit *line_;
};
