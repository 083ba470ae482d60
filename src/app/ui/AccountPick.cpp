#include "ui/AccountPick.h"

AccountPick::Picker &AccountPick::_picker()
{
    static Picker picker;
    return picker;
}

void AccountPick::install(Picker picker) { _picker() = std::move(picker); }

QCoro::Task<std::optional<Picked>> AccountPick::open(QPointer<QWidget> context, Request request)
{
    const Picker picker = _picker();
    if (!picker)
        co_return std::nullopt;
    QCoro::Task<std::optional<Picked>> asked = picker(std::move(context), std::move(request));
    const std::optional<Picked> picked = co_await std::move(asked);
    co_return picked;
}

void AccountPick::resetForTest() { _picker() = nullptr; }
