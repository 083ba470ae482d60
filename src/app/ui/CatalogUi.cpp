/*
 * Finds the picture of an item, shrinks it and remembers it by item id. A request looks in the
 * cache first, then at the picture text the item carries, and only then downloads, under a limited
 * number of slots. The cache and the slots sit in one static state shared by all callers. Failures
 * in a fetch end as an empty result or a cleared request flag, so the item can be asked for again.
 */
#include "ui/CatalogUi.h"

#include "data/Data.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cmath>

namespace {

// Half away from zero, kept within 1..144.
int scaledSide(int side, int longer)
{
    // For 400 by 300 the shorter side becomes 300 * 144 / 400 = 108. For 1000 by 2 it comes to
    // 0.288, which rounds to 0 and is raised to 1, since an image needs at least one pixel.
    const double exact = double(side) * CatalogUi::thumbSide / double(longer);
    return std::clamp(int(std::floor(exact + 0.5)), 1, CatalogUi::thumbSide);
}

CatalogUi::Bytes shrunk(const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    QImageReader reader(&source);
    const QSize size = reader.size();
    if (!reader.canRead() || size.width() < 1 || size.height() < 1)
        return std::nullopt;
    const int longer = std::max(size.width(), size.height());
    // Small pictures keep their own bytes and format; only larger ones are written anew as PNG.
    if (longer <= CatalogUi::thumbSide)
        return bytes;
    reader.setScaledSize(QSize(scaledSide(size.width(), longer), scaledSide(size.height(), longer)));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

}

CatalogUi::State &CatalogUi::state()
{
    static State s;
    return s;
}

bool CatalogUi::hasEntry(qint64 itemId) { return state().cache.contains(itemId); }

// A missing entry and a stored null look the same here; hasEntry tells them apart.
CatalogUi::Bytes CatalogUi::cachedOf(qint64 itemId) { return state().cache.value(itemId); }

CatalogUi::Bytes CatalogUi::bytesOf(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QString rest = *text;
    const qsizetype comma = rest.indexOf(u',');
    // Drops the head of a data URL: "data:image/png;base64,AAAA" leaves "AAAA". Text without that
    // head is decoded as it is, and one invalid character rejects the whole.
    if (rest.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && comma > 0)
        rest = rest.mid(comma + 1);
    const auto decoded = QByteArray::fromBase64Encoding(rest.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QCoro::Task<CatalogUi::Bytes> CatalogUi::thumb(QByteArray bytes)
{
    try {
        co_return shrunk(bytes);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

void CatalogUi::_keep(qint64 itemId, const Bytes &bytes)
{
    // The cache is emptied as a whole, not entry by entry: with 901 entries held, the next insert
    // leaves just the new one.
    if (state().cache.size() > keptEntries)
        state().cache.clear();
    state().cache.insert(itemId, bytes);
}

QCoro::Task<CatalogUi::Bytes> CatalogUi::fotoSource(qint64 itemId, QString text)
{
    const Bytes cached = cachedOf(itemId);
    // A stored null does not count as a hit here, so the text is decoded again.
    if (cached)
        co_return cached;
    const Bytes bytes = bytesOf(text);
    if (!bytes)
        co_return std::nullopt;
    const Bytes small = co_await thumb(*bytes);
    _keep(itemId, small);
    co_return small;
}

QCoro::Task<> CatalogUi::_enter() { return state().downloads.enter(); }

void CatalogUi::_leave() { state().downloads.leave(); }

QCoro::Task<bool> CatalogUi::_download(qint64 itemId)
{
    co_await _enter();
    bool known = true;
    std::optional<QString> text;
    Bytes bytes;
    Bytes small;
    try {
        // Looked up again after the wait for a slot, because another download may have stored the
        // same item meanwhile.
        if (!hasEntry(itemId)) {
            text = co_await Data::itemImage(itemId);
            // No text at all means the answer is unknown: nothing is stored and the caller may ask
            // again. An empty text is an answer, and is stored as null.
            known = text.has_value();
            bytes = bytesOf(text);
            if (bytes)
                small = co_await thumb(*bytes);
            if (known)
                _keep(itemId, small);
        }
    } catch (const std::exception &) {
        known = false;
    }
    // Reached on success and failure alike, since exceptions end in the catch above; without it
    // the slot would stay taken and waiting downloads would stall.
    _leave();
    co_return known;
}

QCoro::Task<bool> CatalogUi::_fill(PosItemVmPtr vm)
{
    const qint64 itemId = vm->mid();
    if (hasEntry(itemId)) {
        vm->setImg(cachedOf(itemId));
        co_return true;
    }
    const std::optional<QString> foto = vm->item().getFoto();
    if (foto && !foto->trimmed().isEmpty()) {
        const Bytes small = co_await fotoSource(itemId, *foto);
        vm->setImg(small);
        co_return true;
    }
    const bool known = co_await _download(itemId);
    if (hasEntry(itemId))
        vm->setImg(cachedOf(itemId));
    co_return known;
}

QCoro::Task<> CatalogUi::ensureImage(PosItemVmPtr vm, bool listMode)
{
    if (listMode || !vm || vm->imageRequested())
        co_return;
    // Set before the first suspension, so further paints during the fetch do not start a second
    // one.
    vm->setImageRequested(true);
    bool done = false;
    try {
        done = co_await _fill(vm);
    } catch (const std::exception &) {
        done = false;
    }
    if (!done)
        vm->setImageRequested(false);
}

void CatalogUi::resetForTest()
{
    state().cache.clear();
    state().downloads.reset();
}
