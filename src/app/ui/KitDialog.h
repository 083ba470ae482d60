#pragma once

#include "ui/Closing.h"
#include "ui_kit/Roles.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The frame of the kit's dialogs: on the card colour, in the language's
// direction (following a change of language while open), a title line, a
// scrollable body and a row of actions at the end. Opened with open(), never
// exec(); it deletes itself once closed, and a dialog over a page goes when
// that page goes. Its waiter gets the answer given, or nothing when the
// dialog is dismissed (Escape, the window's close) or destroyed.
class KitDialog : public QDialog {
    Q_OBJECT
public:
    struct Head {
        QString title{};
        // The title line stays even for an empty title.
        bool always = false;
        std::optional<char32_t> icon{};
        ColorRole iconColor{}; // none: C::accent
    };

    KitDialog(QWidget *context, const Head &head);
    ~KitDialog() override;

    // The body, laid out at this width and scrolled when taller than the room
    // there is; the dialog follows its size as it changes. Actions that do not
    // fit beside each other in that width stand one above the other.
    void setBody(QWidget *body, int width = 400);
    void addAction(QWidget *action);
    // The action Enter takes, and Space while no other button has the focus;
    // it has the focus when the dialog opens. Enter on another focused
    // button takes that one.
    void setDefaultAction(QAbstractButton *action);
    QWidget *body() const { return body_; }

    // Closes the dialog with this answer.
    void answer(const QVariant &result);
    const Closing &closing() const { return closing_; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Sizes the dialog again, after its actions changed say.
    void fitBody();

private:
    void fitActions();

    Closing closing_;
    QVBoxLayout *column_;
    QScrollArea *scroll_;
    QHBoxLayout *actions_;
    QWidget *body_ = nullptr;
    QPointer<QAbstractButton> default_;
    int width_ = 400;
};
