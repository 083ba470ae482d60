#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CatChip;
class GhostButton;
class QHBoxLayout;

// The bar over a catalogue: the button that switches between photos and a list,
// then the category chips in a row that scrolls; a chip's press picks its category.
class CatsBar : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        qint64 id = 0;
        QString label;
        QString key;
    };

    // viewId names the switch; chipsHeight is the height of the chips' row.
    CatsBar(const QString &viewId, int chipsHeight, QWidget *parent = nullptr);

    // The switch offers the other look: photos while the list shows, else the list.
    void setListMode(bool listMode);
    // Makes the chips again when their categories changed.
    void setChips(const QList<Chip> &chips);
    void select(qint64 id);

signals:
    void viewToggled();
    void picked(qint64 id);

private:
    GhostButton *view_;
    QHBoxLayout *chipsRow_;
    QList<CatChip *> chips_;
    QList<qint64> ids_;
};
