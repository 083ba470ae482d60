/*
 * Runs pages and dialogs as coroutines that wait on a Completion. push() registers a page in
 * open() and waits until it is destroyed; pop() leaves the result there before closing it, and
 * goLogin() closes whatever is still registered. Messages, questions and errors all pass through
 * dialog(), which a test can answer by a function, as it can replace the customer picker. These
 * hooks and the page table are function statics shared by all callers, so a test must reset them.
 */
#include "ui/pages/service/ServiceShell.h"

#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "sync/Completion.h"

#include <QHash>
#include <QInputDialog>
#include <QMessageBox>

namespace service_shell {

namespace {

// Held by both the table and the waiting push(), so the result outlives the page and its table
// entry.
struct Closing {
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    QVariant result;
};

QHash<QWidget *, std::shared_ptr<Closing>> &open()
{
    static QHash<QWidget *, std::shared_ptr<Closing>> pages;
    return pages;
}

Answer &answerer()
{
    static Answer answer;
    return answer;
}

// An installed answer replies at once and no box is made. Otherwise only the Yes button gives
// true; Ok on a plain message gives false, which the callers of messages ignore.
QCoro::Task<bool> dialog(QPointer<QWidget> context, QString title, QString body, bool question)
{
    if (answerer())
        co_return answerer()(title, body, question);
    auto *box = new QMessageBox(question ? QMessageBox::Question : QMessageBox::Information, title, body,
                                question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                                context ? context->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto mark = std::make_shared<Completion>();
    QObject::connect(box, &QMessageBox::finished, mark.get(),
                     [mark = mark.get()](int result) { mark->complete(result == QMessageBox::Yes); });
    // Covers a box destroyed without finishing, for instance together with its parent window; the
    // wait would otherwise never end.
    QObject::connect(box, &QObject::destroyed, mark.get(), [mark = mark.get()] { mark->complete(false); });
    box->open();
    const bool yes = co_await Completion::wait(mark);
    co_return yes;
}

CustomerPicker &customerPicker()
{
    static CustomerPicker picker;
    return picker;
}

QCoro::Task<std::optional<QString>> chooseName(QPointer<QWidget> context, QString title, QStringList names)
{
    auto *box = new QInputDialog(context ? context->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setLabelText(title);
    box->setComboBoxItems(names);
    auto mark = std::make_shared<Completion>();
    auto chosen = std::make_shared<QString>();
    // The text is copied while the box still exists, because it deletes itself on closing and may
    // be gone when the wait returns.
    QObject::connect(box, &QInputDialog::finished, mark.get(), [box, chosen, mark = mark.get()](int result) {
        *chosen = box->textValue();
        mark->complete(result == QDialog::Accepted);
    });
    QObject::connect(box, &QObject::destroyed, mark.get(), [mark = mark.get()] { mark->complete(false); });
    box->open();
    const bool accepted = co_await Completion::wait(mark);
    if (!accepted)
        co_return std::nullopt;
    co_return std::optional<QString>(*chosen);
}

}

QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title)
{
    if (customerPicker()) {
        const std::optional<Picked> picked = co_await customerPicker()(context, title);
        co_return picked;
    }
    const QList<EntryAccountRow> accounts = co_await Data::entryAccountList(QString(), 3);
    QStringList names;
    QList<Picked> picks;
    // Offers at most the first 60 accounts. names and picks grow together, so a position in one is
    // the same position in the other; number 12 and name Ali read "12 — Ali".
    for (const EntryAccountRow &account : accounts.mid(0, 60)) {
        const QString name = account.no().value_or(QString()) + QStringLiteral(" — ") + account.name().value_or(QString());
        names << name;
        picks << Picked{account.aid(), 0, name, std::nullopt, std::nullopt, account.balance()};
    }
    const std::optional<QString> chosen = co_await chooseName(context, title, names);
    if (!chosen || !names.contains(*chosen))
        co_return std::nullopt;
    const std::optional<Picked> picked = picks.at(names.indexOf(*chosen));
    co_return picked;
}

void pickCustomersForTest(CustomerPicker picker) { customerPicker() = std::move(picker); }

// Completes when the page is destroyed, not merely closed, so the caller goes on only after the
// page is gone. Without a pop() the result stays an invalid QVariant.
QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page)
{
    auto closing = std::make_shared<Closing>();
    open().insert(page, closing);
    // The page is already being torn down here, so its pointer serves only as the key to remove.
    QObject::connect(page, &QObject::destroyed, closing->done.get(), [page, mark = closing->done.get()] {
        open().remove(page);
        mark->complete(true);
    });
    page->setAttribute(Qt::WA_DeleteOnClose);
    if (context)
        page->resize(context->window()->size());
    page->show();
    co_await Completion::wait(closing->done);
    co_return closing->result;
}

void pop(QWidget *page, const QVariant &result)
{
    // The result must be stored before close(), which starts the page's end. A page that was never
    // pushed is simply closed.
    if (const auto closing = open().value(page))
        closing->result = result;
    page->close();
}

QCoro::Task<> showMessage(QPointer<QWidget> context, QString title, QString body)
{
    co_await dialog(context, title, body, false);
}

QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body)
{
    const bool yes = co_await dialog(context, title, body, true);
    co_return yes;
}

// error must hold an exception, since rethrowing a null pointer is undefined. The specific types
// stand before std::exception, which would otherwise catch those derived from it.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OfflineDataMissing &missing) {
        return missing.text();
    } catch (const OnlineOnly &refused) {
        return refused.text();
    } catch (const ServerRefusal &refusal) {
        return refusal.message;
    } catch (const NetFault &fault) {
        return fault.message;
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title)
{
    co_await dialog(context, title, errorText(error), false);
}

void goLogin(QWidget *)
{
    AppSession::signOut();
    // keys() returns a copy, so pages leaving the table do not disturb the loop. Each waiting
    // push() then completes.
    for (QWidget *page : open().keys())
        page->close();
}

bool isSessionLost(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionLost &) {
        return true;
    } catch (...) {
    }
    return false;
}

void answerForTest(Answer answer) { answerer() = std::move(answer); }

void resetForTest()
{
    answerer() = nullptr;
    customerPicker() = nullptr;
    // Deleting runs the destroyed handlers at once, so the waiting pushes complete before this
    // returns, whereas close() would leave the deletion to the event loop.
    for (QWidget *page : open().keys())
        delete page;
    open().clear();
}

}
