#pragma once

#include "migrate/ImportReport.h"

#include <QCoro/QCoroTask>
#include <QString>

// Takes over, once per user, the settings, the saved sign-in and the unsent
// work of the earlier desktop app, from its own folder.
class MauiImport {
public:
    // Presence, whatever the value, means the import is done.
    static inline const QString doneKey = QStringLiteral("rorod.mauiImport");
    // The database has its own marker: a start that failed at the settings
    // must not leave the earlier app's unsent documents behind for good.
    static inline const QString databaseDoneKey = QStringLiteral("rorod.mauiImport.db");

    // Never throws. A failure lands in the report's error; when it was raised
    // nothing is stored and the next start tries again, while a damaged own
    // database after the import is reported but still marks it done.
    static QCoro::Task<ImportReport> run();
    static QCoro::Task<bool> isDone();

private:
    static QCoro::Task<ImportReport> importFolder(ImportReport report);
    static QCoro::Task<QStringList> importSettings(QString file);
    static QCoro::Task<ImportReport> importSignIn(QString file, ImportReport report);
    static QCoro::Task<ImportReport> importDatabase(QString file, ImportReport report);
    static QCoro::Task<ImportReport> checkOwnDatabase(ImportReport report);
};
