#pragma once

#include <QString>
#include <QUrl>

// Hands work to the desktop's own programs: web addresses to the default
// browser, saved files to the file manager. Nothing goes through a shell.
class Launch {
public:
    // Opens a web address in the default browser. Only http and https
    // addresses with a host are opened: a link built from server or user text
    // must never start a program or open a local file. False when the address
    // is refused or no browser could be asked.
    static bool openUrl(const QUrl &url);
    // Shows a saved file in the file manager: selected in Explorer on Windows,
    // its folder elsewhere. False when the file does not exist or nothing could
    // be started.
    static bool revealFile(const QString &path);
};
