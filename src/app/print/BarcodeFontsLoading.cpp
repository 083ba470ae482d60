/*
 * Fills the shared font store, letting callers that overlap wait on one load. The first caller
 * starts the load and publishes it as pending; later ones find it there and await its signal. A
 * font that could not be read leaves the store short, so the next call starts again.
 */
#include "print/BarcodeFonts.h"

#include "core/AppAssets.h"
#include "core/Crash.h"
#include "core/NextSignal.h"
#include "print/BarcodeFontFile.h"
#include "print/BarcodeFontLoad.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

std::shared_ptr<BarcodeFontLoad> &BarcodeFonts::_pending()
{
    static std::shared_ptr<BarcodeFontLoad> pending;
    return pending;
}

int &BarcodeFonts::_loadsStarted()
{
    static int count = 0;
    return count;
}

QCoro::Task<> BarcodeFonts::ensureLoaded()
{
    if (_bytes().size() == qsizetype(barcodeFontFiles.size()))
        co_return;
    if (!_pending()) {
        _pending() = std::make_shared<BarcodeFontLoad>();
        ++_loadsStarted();
        Crash::run(_loadMissing(_pending()), QStringLiteral("BarcodeFonts"));
    }
    // This copy keeps the load alive while waiting, because the loader clears the pending slot
    // before it signals.
    const std::shared_ptr<BarcodeFontLoad> load = _pending();
    if (load && !load->done)
        co_await NextSignal(load.get(), &BarcodeFontLoad::finished);
}

QCoro::Task<> BarcodeFonts::_loadMissing(std::shared_ptr<BarcodeFontLoad> load)
{
    for (const BarcodeFontFile &font : barcodeFontFiles) {
        const QString family = QString::fromUtf16(font.family);
        if (_bytes().contains(family))
            continue;
        // One file per turn of the event loop, so a screen opening meanwhile stays responsive.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (const std::optional<QByteArray> bytes = AppAssets::read(QString::fromUtf16(font.asset)))
            _bytes().insert(family, *bytes);
    }
    // Both the flag and the slot are settled before the signal, so a resumed waiter sees no
    // running load.
    load->done = true;
    // After a reset the slot may hold a newer load, which must stay.
    if (_pending() == load)
        _pending().reset();
    emit load->finished();
}

int BarcodeFonts::loadsStarted() { return _loadsStarted(); }

void BarcodeFonts::resetForTest()
{
    _bytes().clear();
    _pending().reset();
    _loadsStarted() = 0;
}
