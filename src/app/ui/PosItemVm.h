#pragma once

#include "net/PosItem.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class PosItemVm;
using PosItemVmPtr = std::shared_ptr<PosItemVm>;

// One catalogue item as a tile or a row shows it. The texts are worked out at
// their first read and kept, so items never shown cost nothing and a repaint
// formats nothing again. The picture and the cart badge change while the item
// is on screen; setting either to the value held tells nobody.
class PosItemVm {
public:
    class Listener {
    public:
        virtual void vmChanged(const PosItemVm &vm) = 0;

    protected:
        ~Listener() = default;
    };

    explicit PosItemVm(PosItem item, bool alternate = false, std::optional<double> priceOverride = std::nullopt);
    static PosItemVmPtr make(PosItem item, bool alternate = false,
                             std::optional<double> priceOverride = std::nullopt);

    const PosItem &item() const { return item_; }
    bool alternate() const { return alternate_; }
    std::optional<double> priceOverride() const { return priceOverride_; }
    qint64 mid() const { return item_.getMID(); }

    double price() const;
    const QString &name() const;
    const QString &unitText() const;
    const QString &tileCode() const;
    bool showListCode() const;
    const QString &listCode() const;
    const QString &priceText() const;
    const QString &balanceText() const;

    bool badgeOn() const { return !badgeText_.isEmpty(); }
    const QString &badgeText() const { return badgeText_; }
    void setBadgeText(const QString &text);

    bool imageRequested() const { return imageRequested_; }
    void setImageRequested(bool requested) { imageRequested_ = requested; }
    const std::optional<QByteArray> &img() const { return img_; }
    void setImg(const std::optional<QByteArray> &img);

    // One listener at a time: the list that shows the item.
    void listen(Listener *listener) { listener_ = listener; }
    void unlisten(const Listener *listener);

private:
    struct Texts;
    const Texts &texts() const;
    void notify() const;

    PosItem item_;
    bool alternate_;
    std::optional<double> priceOverride_;
    mutable std::shared_ptr<const Texts> texts_;
    QString badgeText_;
    bool imageRequested_ = false;
    std::optional<QByteArray> img_;
    Listener *listener_ = nullptr;
};
