/*
 * Reads and writes three scanner options through Settings, each under its own key and with no copy
 * kept here. The two text options are trimmed when written, so the getters return the stored text
 * as it is.
 */
#include "scan/ScannerSettings.h"

#include "data/Settings.h"

namespace {

const QString broadcastKey = QStringLiteral("scan.broadcast");
const QString actionKey = QStringLiteral("scan.customAction");
const QString extraKey = QStringLiteral("scan.customExtra");

}

bool ScannerSettings::broadcastEnabled() { return Settings::flag(broadcastKey, true); }

void ScannerSettings::setBroadcastEnabled(bool on) { Settings::put(broadcastKey, on); }

QString ScannerSettings::customAction() { return Settings::str(actionKey); }

void ScannerSettings::setCustomAction(const QString &action) { Settings::put(actionKey, action.trimmed()); }

QString ScannerSettings::customExtra() { return Settings::str(extraKey); }

void ScannerSettings::setCustomExtra(const QString &extra) { Settings::put(extraKey, extra.trimmed()); }
