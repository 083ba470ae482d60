/*
 * Turns a catalogue item into the strings a view paints. The first text getter called works out
 * all of them in texts(), and the later ones read the kept block, so a change of language or of
 * the list code setting does not reach an object already read. Badge and picture work the other
 * way: their setters compare, store and notify the one listener.
 */
#include "ui/PosItemVm.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "session/AppSession.h"

struct PosItemVm::Texts {
    double price = 0;
    QString name;
    QString unitText;
    QString tileCode;
    bool showListCode = false;
    QString listCode;
    QString priceText;
    QString balanceText;
};

namespace {

// A space, not an empty string, stands for a missing unit, a missing tile code or a zero balance.
const QString blank = QStringLiteral(" ");

bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

QString firstNamed(const std::optional<QString> &preferred, const std::optional<QString> &other)
{
    if (!isBlank(preferred))
        return *preferred;
    if (!isBlank(other))
        return *other;
    return QString();
}

// The record keeps its names in the order of the language it was last read in
// (the interface language's name under "GetANa"), so the Arabic and the English
// name are told apart by that order, not by the key alone.
QString nameOf(const PosItem &item)
{
    // If the record is arranged for Arabic, getANa() holds the Arabic name; otherwise it holds the
    // English one and getENa() the Arabic. The interface language then decides which is tried
    // first, and the other serves when that one is blank.
    const bool arabicFirst = item.namesArrangedFor(QStringLiteral("ar"));
    const std::optional<QString> arabic = arabicFirst ? item.getANa() : item.getENa();
    const std::optional<QString> english = arabicFirst ? item.getENa() : item.getANa();
    if (L::lang() == QLatin1String("ar"))
        return firstNamed(arabic, english);
    return firstNamed(english, arabic);
}

// A price of zero or less falls back to the sale price: price 0 with sale price 7.5 gives 7.5.
double ownPrice(const PosItem &item) { return item.getPrice() > 0 ? item.getPrice() : item.getSalePrice(); }

QString balanceOf(const PosItem &item)
{
    const double balance = item.getMatBalance();
    // Only an exact zero is left blank; a negative balance is still shown.
    if (balance == 0)
        return blank;
    return L::t(QStringLiteral("pos.available")) + Fmt::upTo(balance);
}

}

PosItemVm::PosItemVm(PosItem item, bool alternate, std::optional<double> priceOverride)
    : item_(std::move(item)), alternate_(alternate), priceOverride_(priceOverride)
{
}

PosItemVmPtr PosItemVm::make(PosItem item, bool alternate, std::optional<double> priceOverride)
{
    return std::make_shared<PosItemVm>(std::move(item), alternate, priceOverride);
}

const PosItemVm::Texts &PosItemVm::texts() const
{
    if (texts_)
        return *texts_;
    auto t = std::make_shared<Texts>();
    // An override wins whenever it is present, even when it is 0, and then the item's own prices
    // are not looked at.
    t->price = priceOverride_ ? *priceOverride_ : ownPrice(item_);
    t->name = nameOf(item_);
    const std::optional<QString> unit = item_.getUnitName();
    t->unitText = isBlank(unit) ? blank : *unit;
    const std::optional<QString> code = item_.getCode();
    t->tileCode = isBlank(code) ? blank : *code;
    // Needs both the setting and a code that is not blank, which also makes it safe to dereference
    // code on the next line.
    t->showListCode = AppSession::showMatCode() && !isBlank(code);
    t->listCode = t->showListCode ? *code + QStringLiteral("  ") : QString();
    t->priceText = Fmt::n(t->price);
    t->balanceText = balanceOf(item_);
    texts_ = std::move(t);
    return *texts_;
}

double PosItemVm::price() const { return texts().price; }
const QString &PosItemVm::name() const { return texts().name; }
const QString &PosItemVm::unitText() const { return texts().unitText; }
const QString &PosItemVm::tileCode() const { return texts().tileCode; }
bool PosItemVm::showListCode() const { return texts().showListCode; }
const QString &PosItemVm::listCode() const { return texts().listCode; }
const QString &PosItemVm::priceText() const { return texts().priceText; }
const QString &PosItemVm::balanceText() const { return texts().balanceText; }

void PosItemVm::setBadgeText(const QString &text)
{
    if (text == badgeText_)
        return;
    badgeText_ = text;
    notify();
}

void PosItemVm::setImg(const std::optional<QByteArray> &img)
{
    // No picture and an empty picture are different values here, so going from one to the other
    // notifies the listener.
    if (img == img_)
        return;
    img_ = img;
    notify();
}

void PosItemVm::unlisten(const Listener *listener)
{
    // Only the listener now registered can remove itself. If a second list has called listen()
    // since, a late unlisten() from the first changes nothing. The pointer is not owned, so a
    // listener has to unlisten before it is destroyed.
    if (listener_ == listener)
        listener_ = nullptr;
}

void PosItemVm::notify() const
{
    if (listener_)
        listener_->vmChanged(*this);
}
