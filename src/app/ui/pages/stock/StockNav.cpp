#include "ui/pages/stock/StockNav.h"

#include "core/L.h"
#include "data/OfflineDataMissing.h"
#include "net/ServerRefusal.h"
#include "session/AppSession.h"
#include "sync/Completion.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace stock_nav {

namespace {

struct Shown {
    QPointer<QWidget> page;
    std::shared_ptr<Completion> closed;
    std::shared_ptr<QVariant> result;
};

QList<Shown> &stack()
{
    static QList<Shown> pages;
    return pages;
}

void forgetGone()
{
    stack().removeIf([](const Shown &shown) { return shown.page.isNull(); });
}

QCoro::Task<> nothing() { co_return; }

// The dialogs' texts are copied into the box before anything is awaited, so
// the waiting coroutines carry nothing but the box itself.
QCoro::Task<> shown(QMessageBox *dialog)
{
    auto done = std::make_shared<Completion>();
    const auto finish = [done] { done->complete(true); };
    QObject::connect(dialog, &QDialog::finished, done.get(), finish);
    QObject::connect(dialog, &QObject::destroyed, done.get(), finish);
    dialog->open();
    co_await Completion::wait(done);
}

// True when the dialog was closed by its yes button; false without a dialog.
QCoro::Task<bool> answered(QMessageBox *dialog, QPushButton *yes)
{
    if (!dialog)
        co_return false;
    auto said = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, yes, said] { *said = dialog->clickedButton() == yes; });
    co_await shown(dialog);
    co_return *said;
}

QMessageBox *box(QWidget *context, const QString &title, const QString &text)
{
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, context->window());
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OfflineDataMissing &missing) {
        return missing.text();
    } catch (const ServerRefusal &refusal) {
        return refusal.message;
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QString();
}

}

QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page)
{
    if (!context) {
        delete page;
        co_return QVariant();
    }
    QWidget *window = context->window();
    page->setParent(window);
    page->setGeometry(window->rect());
    Shown shown{page, std::make_shared<Completion>(), std::make_shared<QVariant>()};
    QObject::connect(page, &QObject::destroyed, shown.closed.get(),
                     [closed = shown.closed] { closed->complete(true); });
    stack().append(shown);
    page->show();
    page->raise();
    co_await Completion::wait(shown.closed);
    forgetGone();
    co_return QVariant(*shown.result);
}

void pop(QWidget *page, const QVariant &result)
{
    if (!page)
        return;
    for (const Shown &shown : stack())
        if (shown.page == page)
            *shown.result = result;
    page->hide();
    page->deleteLater();
}

bool isCurrent(const QWidget *page)
{
    if (QApplication::activeModalWidget())
        return false;
    forgetGone();
    for (const Shown &shown : stack())
        if (shown.page != page && shown.page->isVisible())
            return false;
    return true;
}

QCoro::Task<> message(QPointer<QWidget> context, QString title, QString text)
{
    if (!context)
        return nothing();
    QMessageBox *dialog = box(context, title, text);
    dialog->addButton(L::t("ok"), QMessageBox::AcceptRole);
    return shown(dialog);
}

QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString text)
{
    if (!context)
        return answered(nullptr, nullptr);
    QMessageBox *dialog = box(context, title, text);
    QPushButton *yes = dialog->addButton(L::t("yes"), QMessageBox::YesRole);
    dialog->addButton(L::t("no"), QMessageBox::NoRole);
    return answered(dialog, yes);
}

QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title)
{
    return message(context, title, failureText(error));
}

void goLogin(QPointer<QWidget> context)
{
    AppSession::signOut();
    forgetGone();
    for (const Shown &shown : stack())
        pop(shown.page);
    if (context)
        pop(context->window() == context ? context.data() : context->window());
}

}
