#include "support/ScreenTest.h"

#include "Main.h"
#include "RorodApp.h"
#include "core/Crash.h"
#include "core/L.h"
#include "core/PrefStore.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/ScreenLook.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"
#include "ui/PageStack.h"
#include "ui/RorodPage.h"
#include "ui/widgets.h"

namespace test_support {

// Network links the test changes by hand.
class ScreenTest::Links : public ConnectivitySource {
public:
    void start() override {}
    void fire(const QStringList &kinds) { emit changed(kinds); }
};

namespace {

// Stands in for the login page, which the root shows first: the real one asks the server at once.
QWidget *standInLogin()
{
    auto *page = new RorodPage;
    page->setObjectName(QStringLiteral("login"));
    return page;
}

}

void ScreenTest::SetUp()
{
    FakeServerTest::SetUp();
    PrefStore::write(QStringLiteral("AppLang"), QStringLiteral("en"));
    // The caller owns each source made here; links_ keeps only a weak pointer, so one destroyed
    // with its owner reads as null. The lambda holds this fixture, which is why TearDown() clears
    // it.
    SyncService::connectivitySource = [this] {
        auto links = std::make_unique<Links>();
        links_.append(links.get());
        return links;
    };
    dialogs_ = std::make_shared<ScriptedDialogs>();
    Dialogs::use(dialogs_);
    RorodApp::loginPage = &standInLogin;
    host.show();
    // The callback hands each root the program shows to the host, so a later change of root also
    // lands in this window.
    runTask(Main::main([this](QWidget *root) { host.setRoot(root); }));
    ASSERT_NE(root(), nullptr) << "the start failed: " << Crash::tail(6).join('\n').toStdString();
    signInAs(QStringLiteral("admin"), QStringLiteral("1234"));
}

void ScreenTest::TearDown()
{
    // Replacing the root with an empty widget only queues the old one for deletion; the next line
    // carries that deletion out at once, while the base fixture's set-up still stands.
    host.setRoot(new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SyncService::connectivitySource = nullptr;
    FakeServerTest::TearDown();
}

void ScreenTest::signInAs(const QString &user, const QString &password)
{
    // Only a reply that is present and ok reaches the session; otherwise the assertion returns
    // from here and the session is left as it was.
    const auto reply = runTask(Api::login(QStringLiteral("demo"), user, password, QString()));
    ASSERT_TRUE(reply && reply->ok()) << (reply ? reply->js.toString().toStdString() : "no reply");
    AppSession::signIn(*reply, QStringLiteral("demo"), user, false);
}

void ScreenTest::useLang(const QString &lang) { runTask(L::setLang(lang)); }

void ScreenTest::linksChanged(const QStringList &kinds)
{
    for (const QPointer<Links> &links : links_)
        if (links)
            links->fire(kinds);
}

Pending<QVariant> ScreenTest::open(QWidget *page) { return Pending<QVariant>(widgets::push(top(), page)); }

RorodApp *ScreenTest::root() const { return qobject_cast<RorodApp *>(host.root()); }

QWidget *ScreenTest::top() const
{
    // Null when there is no stack yet, so callers must allow for a missing page.
    PageStack *stack = widgets::appNav();
    return stack ? stack->currentWidget() : nullptr;
}

// Layout requests travel up one parent per turn of the event loop.
void ScreenTest::settle() const
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

bool ScreenTest::waitFor(const QString &name, std::chrono::milliseconds bound) const
{
    return waitUntil([&] { return find(name) != nullptr; }, bound);
}

QString ScreenTest::savePicture(const QString &area, const QString &name, QWidget *widget) const
{
    QWidget *target = widget ? widget : const_cast<RootHost *>(&host);
    settle();
    return saveShot(target, QStringLiteral("screen-%1-%2-%3").arg(area, name, L::lang()));
}

}
