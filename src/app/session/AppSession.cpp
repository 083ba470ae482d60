/*
 * Holds the login answer of the current user in one static state and derives from it the user, the
 * branches and what the user may do. signIn fills the state and signOut clears the answer; without
 * an answer the accessors build their objects from an empty Js. The permission questions combine
 * bits of the user's option sets through a few helpers, which differ in whether a set bit takes
 * something away or grants it, and in who is exempt.
 */
#include "session/AppSession.h"

#include "core/Clock.h"
#include "net/IsoTime.h"
#include "net/LoginResponse.h"

#include <charconv>

namespace {

struct _State {
    std::optional<LoginResponse> current;
    bool offline = false;
    QString scope;
};

_State &_state()
{
    static _State state;
    return state;
}

// The bit must lie within 0 to 63. The set 5 (binary 101) has bits 0 and 2 but not bit 1.
bool _bit(qint64 set, int bit)
{
    return (quint64(set) >> bit) & 1u;
}

// Branch ids come as text; only plain digits (with a sign) name a branch.
std::optional<qint64> _wholeNumber(const QString &text)
{
    const QByteArray ascii = text.toLatin1();
    const char *at = ascii.constData();
    const char *end = at + ascii.size();
    // from_chars takes a minus but no plus, so the plus is skipped here. In "+-5" it is kept,
    // which makes the text fail instead of reading as -5.
    if (end - at > 1 && at[0] == '+' && at[1] != '-')
        ++at;
    qint64 value = 0;
    const auto read = std::from_chars(at, end, value);
    // The whole text must be used up: "12a" stops at the a and gives none, as do an empty text and
    // a number too large for 64 bits.
    if (at == end || read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

}

const std::optional<LoginResponse> &AppSession::current() { return _state().current; }
bool AppSession::offline() { return _state().offline; }
const QString &AppSession::scope() { return _state().scope; }

void AppSession::signIn(const LoginResponse &answer, const QString &slug, const QString &user, bool offline)
{
    _State &state = _state();
    state.current = answer;
    state.scope = scopeOf(slug, user);
    state.offline = offline;
}

void AppSession::setOffline(bool offline) { _state().offline = offline; }

// The scope is kept, so it still names the last user after signing out.
void AppSession::signOut()
{
    _state().current.reset();
    _state().offline = false;
}

void AppSession::resetForTest() { _state() = _State(); }

// Lowercasing makes the scope independent of letter case: Shop and Ann give "shop:ann".
QString AppSession::scopeOf(const QString &slug, const QString &user) { return (slug + u':' + user).toLower(); }

QString AppSession::snapshotKeyOf(const QString &scope) { return scope + QStringLiteral(":login-snapshot"); }

// An answer may be present without being ok, and then there is no session.
bool AppSession::hasSession() { return current() && current()->ok(); }

bool AppSession::onlineOnly() { return hasSession() && user().workMode() == 1; }

UserInfo AppSession::user() { return current() ? current()->user() : UserInfo(Js()); }
PermInfo AppSession::perms() { return current() ? current()->perms() : PermInfo(Js()); }
MenuInfo AppSession::menu() { return current() ? current()->menu() : MenuInfo(Js()); }
QList<BranchItem> AppSession::branches() { return current() ? current()->branches() : QList<BranchItem>(); }

QString AppSession::branchNameOf(qint64 id)
{
    for (const BranchItem &branch : branches()) {
        // Ids are compared as numbers, so "007" matches 7, while an id that is not a whole number
        // matches nothing. The first match wins.
        if (_wholeNumber(branch.id()) == id)
            return branch.name();
    }
    return QString();
}


qint64 AppSession::clampBranch(qint64 branch)
{
    const UserInfo who = user();
    // An ordinary user of branch 3 who asks for 7 gets 3. Administrators and users with a branch
    // id below 1 keep the branch they asked for.
    return who.isAdmin() || who.branchId() < 1 ? branch : who.branchId();
}

qint64 AppSession::userStockId() { return user().stockId(); }

QDate AppSession::yearStart()
{
    if (current()) {
        if (const auto start = current()->yearStart()) {
            if (const auto parsed = IsoTime::parse(start->trimmed()))
                return parsed->date();
        }
    }
    // Reached without an answer, without a start date in it, or when that date cannot be parsed.
    return QDate(Clock::now().date().year(), 1, 1);
}

bool AppSession::_privileged() { return perms().isMain() || user().isAdmin(); }

// Bit 1 of opt3 closes all modules, and any other bit closes the module of its number: opt3 = 64
// closes module 6 and leaves 4 open. Only isMain is exempt; being an administrator is not enough
// here.
bool AppSession::_canSeeModule(int module)
{
    const PermInfo p = perms();
    if (p.isMain())
        return true;
    if (_bit(p.opt3(), 1))
        return false;
    return module <= 0 || !_bit(p.opt3(), module);
}

// A set bit takes something away here but grants it in _mobGranted. Privileged users come out
// ahead both ways, with nothing hidden and everything granted.
bool AppSession::_mobHidden(int bit) { return !_privileged() && _bit(perms().opt5(), bit); }
bool AppSession::_mobGranted(int bit) { return _privileged() || _bit(perms().opt5(), bit); }
bool AppSession::_mobHiddenOpt2(int bit) { return !_privileged() && _bit(perms().opt2(), bit); }

// The first number is a bit of opt3 and the second a bit of opt5, so equal numbers in the two
// calls are unrelated.
bool AppSession::canSale() { return _canSeeModule(6) && !_mobHidden(5); }
bool AppSession::canSaleRet() { return _canSeeModule(6) && !_mobHidden(6); }
bool AppSession::canTake() { return _canSeeModule(4) && !_mobHidden(7); }
bool AppSession::canPay() { return _canSeeModule(4) && !_mobHidden(8); }
bool AppSession::canOrder() { return _canSeeModule(10) && !_mobHidden(9); }
// Closing either module is enough to refuse this.
bool AppSession::canTransfer() { return _canSeeModule(6) && _canSeeModule(4) && !_mobHidden(10); }
bool AppSession::canStock() { return _canSeeModule(5) && !_mobHidden(12); }
bool AppSession::canLedger() { return _canSeeModule(3) && !_mobHidden(14); }
bool AppSession::canCustomers() { return _canSeeModule(3); }
bool AppSession::canDaily() { return !_mobHidden(15); }
bool AppSession::canReports() { return !_mobHidden(17); }
bool AppSession::showItemSearch() { return !_mobHidden(2); }
bool AppSession::showAccountSearch() { return !_mobHidden(3); }
bool AppSession::showLineDiscount() { return !_mobHidden(27); }
bool AppSession::showLineTotal() { return !_mobHidden(28); }
// Returned without negation, so a set bit switches this restriction on, and it stays off for
// privileged users.
bool AppSession::hideNoBalance() { return _mobHidden(29); }
bool AppSession::blockOverBalance() { return _mobHidden(30); }
bool AppSession::entryWithoutClient() { return _mobGranted(1); }
bool AppSession::canChangePrice() { return _mobGranted(22); }
bool AppSession::canMakeOrder() { return _mobGranted(23); }
bool AppSession::showMatCode() { return !_mobHiddenOpt2(9); }
bool AppSession::canAddCustomer() { return _privileged() || _bit(perms().opt6(), 12); }
bool AppSession::canPrintLedgerInvoice() { return _privileged() || _bit(perms().opt6(), 19); }
// No exemption applies here: the bit decides for privileged users as well.
bool AppSession::collectOldestFirst() { return _bit(perms().opt5(), 0); }
