#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// Lets store calls wait while the file is being opened or repaired.
class StoreGate : public QObject {
    Q_OBJECT
public:
    bool closed() const { return opening_ || holds_ > 0; }
    // Returns once neither an opening nor a hold is under way.
    QCoro::Task<> pass();

    void beginOpening();
    void endOpening();
    void hold();
    void release();
    void reset();

signals:
    void changed();

private:
    bool opening_ = false;
    int holds_ = 0;
};
