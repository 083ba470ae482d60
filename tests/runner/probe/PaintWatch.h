#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

// Times from now until the widget of a name is first painted: a frame that shows
// it, not merely its making. Tells once, then deletes itself; also when the bound passes.
class PaintWatch : public QObject {
public:
    using Told = std::function<void(bool painted, double ms)>;
    PaintWatch(QString name, int boundMs, Told told);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    void tell(bool painted);

    QString name_;
    Told told_;
    QElapsedTimer clock_;
    bool toldOnce_ = false;
};
