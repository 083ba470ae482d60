#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

// Opens the settings page from another screen.
namespace settings_launch {

// Completes when the settings page closes.
QCoro::Task<> open(QPointer<QWidget> context);

}
