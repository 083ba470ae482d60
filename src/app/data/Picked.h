#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The account or customer a picker of the sales screens hands back.
struct Picked {
    qint64 accountId = 0;
    qint64 customerId = 0;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    double balance = 0.0;

    Picked withBalance(double value) const
    {
        Picked copy = *this;
        copy.balance = value;
        return copy;
    }

    friend bool operator==(const Picked &, const Picked &) = default;
};

Q_DECLARE_METATYPE(Picked)
