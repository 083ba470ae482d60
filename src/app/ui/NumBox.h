#pragma once

#include <QWidget>
#include <optional>

class QLineEdit;

// A compact framed number field for amounts: digits and one decimal point,
// no sign, left to right in every language. The editor carries the identifier.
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
    };

    NumBox(const QString &id, const Look &look, QWidget *parent = nullptr);

    QLineEdit *line() const { return line_; }
    QString text() const;
    // Replaces the text only when it differs; the caret ends after the last character.
    void setText(const QString &text);

signals:
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();

    Look look_;
    QLineEdit *line_;
};
