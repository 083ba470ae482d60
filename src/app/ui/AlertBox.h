#pragma once

#include <QWidget>

class TextBlock;

// The error strip of a form ("alert"): the error sign and the text in the
// danger colour on its pale fill. An empty text takes no space at all.
class AlertBox : public QWidget {
    Q_OBJECT
public:
    explicit AlertBox(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextBlock *line_;
};
