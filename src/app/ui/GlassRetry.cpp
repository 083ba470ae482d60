/*
 * Presets a soft button with an icon and no label.
 */
#include "ui/GlassRetry.h"

#include "ui_kit/Sym.h"

GlassRetry::GlassRetry(QWidget *parent) : SoftButton(QString(), QStringLiteral("vis.locretry"), Look{.icon = Sym::refresh}, parent) {}
