#include "ui/TimeBox.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimeEdit>

TimeBox::TimeBox(const QTime &time, const QString &id, QWidget *parent)
    : FrameBox(height, true, parent), editor_(new QTimeEdit(time, this))
{
    editor_->setObjectName(id);
    // The digits are the program's own, as in every date and number it shows.
    editor_->setLocale(QLocale::c());
    showHoursFirst();
    editor_->setFrame(false);
    editor_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    editor_->setLayoutDirection(Qt::LeftToRight);
    editor_->setAlignment(Qt::AlignCenter);
    editor_->setWrapping(true);
    content()->addWidget(editor_);
    setFocusProxy(editor_);
    connect(editor_, &QTimeEdit::timeChanged, this, [this](const QTime &chosen) {
        if (!settingTime_)
            emit picked(chosen);
    });
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
}

void TimeBox::showHoursFirst()
{
    // Qt lays the sections out in reverse while the application runs right to
    // left; the time still reads hours first, left to right, as everywhere.
    editor_->setDisplayFormat(QGuiApplication::isRightToLeft() ? QStringLiteral("mm:HH") : QStringLiteral("HH:mm"));
}

void TimeBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ApplicationLayoutDirectionChange)
        showHoursFirst();
    FrameBox::changeEvent(event);
}

QTime TimeBox::time() const { return editor_->time(); }

void TimeBox::setTime(const QTime &time)
{
    settingTime_ = true;
    editor_->setTime(time);
    settingTime_ = false;
}

void TimeBox::restyle()
{
    const TextStyle text = T::reg(14);
    editor_->setFont(text.font);
    editor_->setPalette(WidgetLook::editor(editor_->palette(), text.color, C::muted()));
}
