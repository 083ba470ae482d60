/*
 * Shows a number between two buttons and turns presses into requests. A press emits the wanted
 * value but leaves value_ alone; the display moves only when the owner answers with setValue.
 * showValue runs after each change to keep the text and both buttons in step.
 */
#include "ui/Stepper.h"

#include "ui/GhostButton.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <algorithm>

// The limits must be in order, as std::clamp requires. value_ is initialised before the limit
// members, so it is clamped against the parameters.
Stepper::Stepper(int value, int minimum, int maximum, const QString &id, QWidget *parent)
    : QWidget(parent), value_(std::clamp(value, minimum, maximum)), minimum_(minimum), maximum_(maximum),
      minus_(new GhostButton(QString::fromUtf8("−"), id + QStringLiteral(".minus"))),
      plus_(new GhostButton(QStringLiteral("+"), id + QStringLiteral(".plus"))),
      shown_(new TextBlock({}, [] { return T::bold(14); }))
{
    shown_->setObjectName(id + QStringLiteral(".v"));
    shown_->setAlignment(Qt::AlignCenter);
    shown_->setFixedWidth(36);
    for (GhostButton *button : {minus_, plus_})
        button->setFixedWidth(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The children were created without a parent; adding them to this layout makes the stepper
    // their owner.
    row->addWidget(minus_);
    row->addWidget(shown_);
    row->addWidget(plus_);
    // Nothing is clamped here: at the minimum the button is disabled, so no click arrives.
    connect(minus_, &QAbstractButton::clicked, this, [this] { emit stepped(value_ - 1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { emit stepped(value_ + 1); });
    showValue();
}

void Stepper::setValue(int value)
{
    // No signal is sent, so a slot on stepped can call this without looping.
    value_ = std::clamp(value, minimum_, maximum_);
    showValue();
}

void Stepper::showValue()
{
    shown_->setText(QString::number(value_));
    // With equal limits both buttons are off.
    minus_->setEnabled(value_ > minimum_);
    plus_->setEnabled(value_ < maximum_);
}
