#pragma once

#include "print/SrvMedia.h"
#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

class BoxRorod;
class KitButton;
class SignPad;

// The full screen on which the customer signs a service visit and the
// signer's name is typed. It closes with the pair (Base64 PNG, name trimmed)
// as a QStringList, or with nothing when it is left.
class SrvSignPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr double fallbackWidth = 600;
    static constexpr double fallbackHeight = 280;

    explicit SrvSignPage(QString signerName, QWidget *parent = nullptr);

    // The pad's strokes as drawn so far.
    const QList<SrvMedia::Stroke> &strokes() const { return *strokes_; }
    // The pad's size as laid out on screen, or the fallback before it is.
    QSizeF padSize() const;

    QCoro::Task<> save();

private:
    PageHeader *header();
    QWidget *body();
    void clear();
    void refresh();
    bool hasLine() const;

    QString signerName_;
    std::shared_ptr<QList<SrvMedia::Stroke>> strokes_ = std::make_shared<QList<SrvMedia::Stroke>>();
    SignPad *pad_ = nullptr;
    BoxRorod *name_ = nullptr;
    KitButton *save_ = nullptr;
    bool saving_ = false;
};
