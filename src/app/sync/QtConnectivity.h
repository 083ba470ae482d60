#pragma once

#include "sync/ConnectivitySource.h"

// Link changes as Qt's network information reports them.
class QtConnectivity : public ConnectivitySource {
    Q_OBJECT
public:
    using ConnectivitySource::ConnectivitySource;
    void start() override;

private:
    void report();
};
