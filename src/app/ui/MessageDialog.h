#pragma once

#include "ui/KitDialog.h"

// A message with one "OK" ("dlg.ok"), or a confirmation with "no" ("dlg.no")
// then "yes" ("dlg.yes"), the answers false and true. Without a title there
// is no title area. Enter and Space take "OK", or in a confirmation "no": a
// key pressed by mistake never does what the question guards.
class MessageDialog : public KitDialog {
    Q_OBJECT
public:
    static MessageDialog *message(QWidget *context, const QString &title, const QString &body);
    static MessageDialog *confirm(QWidget *context, const QString &title, const QString &body, const QString &yes,
                                  const QString &no);

private:
    MessageDialog(QWidget *context, const QString &title, const QString &body);
    QAbstractButton *addButton(const QString &label, const QString &id, const QVariant &answer);
};
