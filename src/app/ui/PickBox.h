#pragma once

#include <QComboBox>

// A drop-down list of texts in a framed box. An index outside the options
// selects nothing and shows the hint. Picking reports the index only when it
// differs from the one shown; closing the list without a pick reports nothing.
// Disabled, the list cannot be opened and the box is drawn unfilled.
class PickBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int height = 44;

    PickBox(const QStringList &options, int selected, const QString &id, const QString &hint = {},
            QWidget *parent = nullptr);

    // Shows the option at the index, or the hint when there is none there.
    void setSelected(int index);
    QString hint() const { return hint_; }
    // What the box shows now: the selected option, or the hint.
    QString shownText() const;

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QString hint_;
    int shown_ = -1;
};
