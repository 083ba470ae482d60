#pragma once

#include "data/Picked.h"
#include "native/Geo.h"
#include "net/Json.h"
#include "net/VisitRow.h"
#include "ui_kit/QelJob.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QUrl>
#include <array>
#include <optional>
#include <utility>

// What the customer visit log holds: the entry form, the location fix and the
// log's rows, with the visit payload the server takes. No widgets.
struct VisitsPageState {
    struct Type {
        qint64 code;
        QString text;
    };

    static constexpr qint64 logDays = 30;

    bool quick = false;
    // The form's customer; in quick mode the one the screen was opened for.
    std::optional<Picked> customer;
    // "latitude,longitude", or empty while no fix was taken.
    QString location;
    QString locText;
    bool locating = false;
    bool showForm = false;
    QDate date;
    QTime time;
    int typeIdx = 0;
    QString note;
    bool saving = false;
    bool busy = false;
    QList<VisitRow> rows;

    // The date and time are those of now; quick mode starts with the form shown.
    VisitsPageState(bool quick, std::optional<Picked> customer);

    // Codes 1 to 4 with their texts in the current language.
    static QList<Type> types();
    static const std::array<QelJob, 4> &typeJobs();
    // The type's text; 0 reads "in process", an unknown code its number.
    static QString typeName(qint64 code);
    qint64 typeCode() const;

    // The text key of the reason the form cannot be saved, or none.
    std::optional<QString> saveRefusal() const;
    JsonObjectPtr payload() const;
    QString descr() const;
    // The moment of the visit: the form's day at the form's hour and minute.
    QDateTime when() const;
    // "HH:mm".
    QString timeText() const;

    void resetForm();
    void toggleForm();
    // The outcome of a capture: a fix replaces the location, no fix keeps an
    // earlier one and only says so.
    void took(const std::optional<Geo::Fix> &fix);

    // The 30 days that end today, as the log asks the server for them.
    static std::pair<QString, QString> logWindow(const QDateTime &now);
    // The public map search for a location text exactly as stored.
    static QUrl mapLink(const QString &location);
    static inline const QString mapSite = QStringLiteral("https://maps.google.com/");
};
