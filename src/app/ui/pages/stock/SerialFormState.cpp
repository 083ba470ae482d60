/*
 * Holds the editable copy of one serial row and works out what a save would send, which question
 * comes first and what the card prints. The flags and amounts start from the row, and the row then
 * serves as the baseline that change() compares them with. The result of change() is passed on to
 * questionKey() and _save(). The order offer, the state line and the details read the row, so
 * unsaved edits do not show in them.
 */
#include "ui/pages/stock/SerialFormState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "data/Data.h"
#include "net/BookItem.h"
#include "net/MenuInfo.h"
#include "net/PermInfo.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/TextOf.h"

#include <cmath>

namespace {

// Amounts no further apart than this count as equal, so small rounding differences are not taken
// for edits: 12.5 against 12.50005 is unchanged, 12.5 against 12.501 is a change.
constexpr double tolerance = 0.0001;

bool blank(const std::optional<QString> &value) { return !value || value->trimmed().isEmpty(); }

}

// The row is moved into it, so the other initialisers read it and not the parameter. That works
// because it is declared first in the class, and members are initialised in declaration order.
SerialFormState::SerialFormState(SerialDashRow row)
    : it(std::move(row)), origPrice(NumText::parse(textOf(it.price()))), blocked(it.isBlocked() == 1),
      hide(it.isHide() == 1), costText(Fmt::upTo(it.cost())), priceText(textOf(it.price())),
      mayEdit(AppSession::perms().isMain() || AppSession::user().isAdmin())
{
}

SerialChange SerialFormState::change() const
{
    SerialChange c;
    c.blockedChanged = blocked != (it.isBlocked() == 1);
    c.hiddenChanged = hide != (it.isHide() == 1);
    c.cost = NumText::parse(costText);
    c.price = NumText::parse(priceText);
    // The original price went through the same parser as the typed one, so an untouched price text
    // compares equal whatever it holds. One flag covers both amounts: changing either sets it.
    c.priceChanged = mayEdit && (std::abs(c.cost - it.cost()) > tolerance || std::abs(c.price - origPrice) > tolerance);
    return c;
}

QString SerialFormState::questionKey(const SerialChange &change) const
{
    // A changed flag that is now off means the row was reserved. With an order id of 57 the
    // release question is asked; with 0 it is the ordinary one.
    const bool releasing = change.blockedChanged && !blocked && it.oid() >= 1;
    return releasing ? QStringLiteral("sn.confirmRelease") : QStringLiteral("sn.confirm");
}

QCoro::Task<std::optional<OkResponse>> SerialFormState::_save(SerialChange change) const
{
    co_return co_await Data::serialSave(it.id(), textOf(it.serial()), it.oid(), blocked, change.blockedChanged,
                                        change.hiddenChanged, change.cost, change.price, change.priceChanged, hide,
                                        it.loc());
}

QCoro::Task<> SerialFormState::_loadImage()
{
    const std::optional<QString> text = co_await Data::itemImage(it.mid());
    // Set before the checks below, so a missing or undecodable picture counts as ended too. If the
    // read throws, this line is not reached.
    pictureAsked = true;
    if (!text || text->isEmpty())
        co_return;
    // By default Qt skips invalid characters and decodes the rest; this option rejects such text
    // as a whole, so damaged bytes never become the picture.
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty())
        picture = decoded.decoded;
}

bool SerialFormState::offersOrder() const
{
    return it.isBlocked() != 1 && it.isHide() == 0 && AppSession::canOrder() && AppSession::canMakeOrder();
}

SerialPreset SerialFormState::preset() const
{
    return {it.mid(), textOf(it.name()), NumText::parse(textOf(it.price())), textOf(it.serial()), it.cost(),
            it.colorId(), it.sizeId()};
}

std::optional<SerialOrder> SerialFormState::order() const
{
    const QList<BookItem> books = AppSession::menu().orders();
    if (books.isEmpty())
        return std::nullopt;
    // Only the first orders book is used, however many the menu holds.
    const BookItem &book = books.first();
    return SerialOrder{book.prop(), L::t("tile.order") + QStringLiteral(" — ") + book.name(), preset()};
}

QString SerialFormState::stateLine() const
{
    if (!reserved())
        return L::t("sn.avail");
    QString line = L::f("sn.reservedSince", {it.oDays(), textOf(it.oDate())});
    if (!blank(it.iNum()))
        line += QStringLiteral(" — ") + L::f("sn.orderNo", {*it.iNum()});
    return line;
}

QList<SerialDetail> SerialFormState::details() const
{
    QString supplier = textOf(it.supplier());
    // The supplier's name is isolated so the purchase number stays after it in either direction.
    if (!supplier.trimmed().isEmpty() && !blank(it.buyNum()))
        supplier = L::iso(supplier) + QStringLiteral(" — ") + *it.buyNum();
    const QList<SerialDetail> all{
        {L::t("sn.color"), textOf(it.color())},   {L::t("sn.size"), textOf(it.size())},
        {L::t("sn.agent"), textOf(it.agent())},   {L::t("sn.phone"), textOf(it.phone()), true},
        {L::t("sn.supplier"), supplier},          {L::t("sn.note"), textOf(it.note())},
    };
    // The list above sets the order on the card, and a blank value is dropped together with its
    // label.
    QList<SerialDetail> shown;
    for (const SerialDetail &detail : all)
        if (!detail.value.trimmed().isEmpty())
            shown << detail;
    return shown;
}
