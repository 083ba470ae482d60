#pragma once

#include "ui/KitDialog.h"

#include <QStringList>

// A list of options under a title line that is always there: one entry per
// option ("opt." and the option, a leading symbol drawn as its icon), then a
// muted "Cancel" without an identifier. The answer is the option's text.
class ChoiceDialog : public KitDialog {
    Q_OBJECT
public:
    ChoiceDialog(QWidget *context, const QString &title, const QStringList &options);
};
