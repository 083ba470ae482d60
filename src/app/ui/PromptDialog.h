#pragma once

#include "ui/KitDialog.h"
#include "ui/widgets.h"

class BoxRorod;
class Caption;

// A one-line text prompt: the label above one field that carries the caller's
// identifier and has the focus; with a maximum length the count of typed
// against allowed characters stands under it ("prompt.count"). Accept
// ("prompt.ok") or Enter answers the text as typed, even empty.
class PromptDialog : public KitDialog {
    Q_OBJECT
public:
    PromptDialog(QWidget *context, const QString &title, const QString &label, const QString &fieldId,
                 const widgets::PromptArgs &args);

    BoxRorod *field() const { return field_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void count();

    BoxRorod *field_;
    Caption *count_ = nullptr;
    std::optional<int> maxLength_;
};
