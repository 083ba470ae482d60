#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class BranchItem;
class LoginResponse;
class MenuInfo;
class PermInfo;
class UserInfo;

// The signed-in session of the application's one user: the sign-in answer,
// whether it works against the local data, and the scope that keys every
// row kept on the device. Every permission question is answered from the
// answer at the moment it is asked; without a session the answers are those
// of empty bit sets (every module visible, nothing hidden, nothing granted).
class AppSession {
public:
    static const std::optional<LoginResponse> &current();
    static bool offline();
    // Kept after a sign-out until the next sign-in replaces it.
    static const QString &scope();

    // Online or offline sign-in, and the silent re-login (which passes the
    // offline flag it found).
    static void signIn(const LoginResponse &answer, const QString &slug, const QString &user, bool offline);
    static void setOffline(bool offline);
    // Sign-out and session loss.
    static void signOut();

    static QString scopeOf(const QString &slug, const QString &user);
    // The local store's row holding the scope's last sign-in answer, for the offline sign-in.
    static QString snapshotKeyOf(const QString &scope);
    static bool hasSession();
    static bool onlineOnly();

    static UserInfo user();
    static PermInfo perms();
    static MenuInfo menu();
    static QList<BranchItem> branches();
    static QString branchNameOf(qint64 id);
    // Users tied to a branch always work in their own one.
    static qint64 clampBranch(qint64 branch);
    static qint64 userStockId();
    // 1 January of this year when the answer gives no readable start.
    static QDate yearStart();

    static bool canSale();
    static bool canSaleRet();
    static bool canTake();
    static bool canPay();
    static bool canOrder();
    static bool canTransfer();
    static bool canStock();
    static bool canLedger();
    static bool canCustomers();
    static bool canDaily();
    static bool canReports();
    static bool showItemSearch();
    static bool showAccountSearch();
    static bool showLineDiscount();
    static bool showLineTotal();
    static bool hideNoBalance();
    static bool blockOverBalance();
    static bool entryWithoutClient();
    static bool canChangePrice();
    static bool canMakeOrder();
    static bool showMatCode();
    static bool canAddCustomer();
    static bool canPrintLedgerInvoice();
    static bool collectOldestFirst();

    static void resetForTest();

private:
    static bool _canSeeModule(int module);
    static bool _mobHidden(int bit);
    static bool _mobGranted(int bit);
    static bool _mobHiddenOpt2(int bit);
    static bool _privileged();
};
