#pragma once

#include <QObject>

// The completion of one print job; the next job waits for it.
class JobTail : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    void finish()
    {
        if (done_)
            return;
        done_ = true;
        emit finished();
    }

signals:
    void finished();

private:
    bool done_ = false;
};
