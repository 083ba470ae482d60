#pragma once

#include "core/LangNotifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <optional>

// The words shown to the user, in Arabic (the default), English or French.
class L {
public:
    static QString t(const QString &key);
    static QString f(const QString &key, const QVariantList &args);
    static Qt::LayoutDirection dir();
    static QString iso(const QString &text);
    static QString ltr(const QString &text);
    static QString part(const QString &text);
    static QCoro::Task<> load();
    static QCoro::Task<> setLang(QString code);
    // The main table's text of the key, skipping the short Orvane-mode wordings.
    static QString longText(const QString &key);
    // The fuller wording of a short Orvane-mode text already shown, or nothing.
    static std::optional<QString> longOf(const QString &shown);

    static QString lang();
    static LangNotifier *changed();

    // While on, t() looks a key up among the shorter Orvane-mode wordings first;
    // the look preferences set it.
    static bool orvaneMode();
    static void setOrvaneMode(bool on);

    static constexpr char16_t LRI = 0x2066;
    static constexpr char16_t RLI = 0x2067;
    static constexpr char16_t PDI = 0x2069;

    // Keys of each table in table order, for checks of the tables themselves.
    static QStringList mainKeys();
    static QStringList overlayKeys();
    static QStringList textsOf(const QString &key, bool overlay);

    static void resetForTest();

private:
    static QString &current();
    static bool &orvane();
    static void publish(const QString &code);
};
