#pragma once

#include "ui/SoftButton.h"

// The soft button that retries taking the location on the visit form.
class GlassRetry : public SoftButton {
    Q_OBJECT
public:
    explicit GlassRetry(QWidget *parent = nullptr);
};
