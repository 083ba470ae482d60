#include "ui/OrvaneMode.h"

#include "data/Settings.h"

bool &OrvaneMode::flag()
{
    static bool value = false;
    return value;
}

bool OrvaneMode::on() { return flag(); }

void OrvaneMode::set(bool value) { flag() = value; }

void OrvaneMode::loadDevice() { flag() = Settings::flag(QStringLiteral("qel.mode.device")); }
