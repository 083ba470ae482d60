#pragma once

#include "net/BookItem.h"
#include "net/EntryAccountRow.h"
#include "net/JsonObject.h"
#include "net/NamedItem.h"
#include "net/OpenInvoicesResult.h"
#include "net/PrintReportsInfo.h"
#include "print/LocalDoc.h"
#include "data/Picked.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The receipt (7) or payment (8) voucher being written: its book, number,
// cash account and lines, each line's open invoices and how the line amount
// is spread over them. Owned by its page through a shared pointer, so a read
// still running when the page closes keeps it alive.
class TakePayPageState {
public:
    struct Alloc {
        OpenInvoiceRow row;
        double amount = 0;
        bool on = false;
        QString ctrl;
        bool old = false;
        qint64 delegateId = 0;
    };

    struct Line {
        std::optional<Picked> acc;
        double amount = 0;
        QString note;
        QList<Alloc> allocs;
        bool invShown = false;
        QString invSummary;
        QString amountCtrl;
        QString noteCtrl;
        quint64 key = 0;
    };

    // One line of the payload.
    struct Out {
        qint64 account = 0;
        QString accName;
        double amount = 0;
        QString note;
        qint64 invIid = 0;
        QString invNum;
        QString invBook;
        qint64 invType = 0;
        qint64 delegateId = 0;
    };

    // What a save came to; the page turns it into messages and the preview.
    struct SaveOutcome {
        enum class Kind { Refused, Failed, Queued, Sent };
        Kind kind = Kind::Refused;
        QString title;
        QString text;
        qint64 id = 0;
        // The number of the voucher just saved, kept before the next is fetched.
        QString number;
        QString postText;
        std::optional<LocalDoc> doc;
        double total = 0;
    };

    TakePayPageState(qint64 tp, const QDateTime &now, std::optional<Picked> preset = std::nullopt);

    const qint64 tp;
    QList<Line> _lines;
    QString _noteCtrl;
    int _bookIndex = 0;
    QDateTime _date;
    std::optional<PrintReportsInfo> _reports;
    std::optional<Picked> _cash;
    QString _cashText;
    QString _number;
    qint64 _prop = 0;
    // The chosen book's number is on its way; number, book and cash box then change together.
    bool _numberPending = false;
    qint64 _delegateDays = 0;
    QList<NamedItem> _delegates;
    std::optional<QList<EntryAccountRow>> _entryAccs;
    bool _busy = false;

    const QList<BookItem> &_books();
    QString _title() const;
    Line *_lineByKey(quint64 key);
    void _addLine();
    void _removeLine(quint64 key);
    double _footTotal() const;
    QString _delName(qint64 id) const;
    // The delegate of that name credited for the invoice; false when there are none.
    bool _pickDelegate(Alloc &alloc, const QString &name) const;

    static double round2(double x);
    static QDateTime _dateOf(const std::optional<QString> &text);
    // The invoices in allocation order: date, number read as a number, server order.
    static QList<Alloc> _ordered(const QList<OpenInvoiceRow> &rows, qint64 delegateDays);

    static double _allocTotal(const Line &line);
    static void _refreshInvSummary(Line &line);
    static void _reallocate(Line &line);
    static void _clampManual(Line &line);
    static void _amountChanged(Line &line);
    // False when the line has nothing left to give (the caller warns) or the invoice owes nothing.
    static bool _tick(Line &line, int index, bool value);
    static void _payTyped(Line &line, int index);
    // The newest open invoice's remainder; 0 without invoices.
    static double _lastInvoice(const Line &line);
    // Writes the amount into the line's field and spreads it as a typed one would be.
    static void _setAmount(Line &line, double x);

    void _peekBox();
    // The chosen book's number and cash box. Raises SessionLost.
    QCoro::Task<> _refreshNumber();
    // The book's report designs, asked for once its number is in. Raises SessionLost.
    QCoro::Task<> _loadReports();
    QCoro::Task<> _applyBookBox(qint64 prop, quint64 gen);
    QCoro::Task<> _loadInvoices(quint64 key);
    // The line's account balance as the collection job sees it now; false when
    // the line kept its balance (no answer, a failure, another account meanwhile).
    QCoro::Task<bool> _refreshBalance(quint64 key);

    QList<Line> _savedLines() const;
    QList<Out> _buildOutLines(const QList<Line> &saved) const;
    static double _outTotal(const QList<Out> &outs);
    JsonObjectPtr _payload(const QList<Out> &outs, double total) const;
    static QString _guid();
    // The warning that refuses the save, none when it may go ahead.
    std::optional<QString> _refusal(const QList<Line> &saved) const;
    LocalDoc _buildLocalDoc(const QList<Out> &outs, const QString &date, const JsonObject &payload,
                            const QList<Line> &saved, double total) const;
    QString _docBookName(const QString &title) const;
    static QString _docBalance(const QList<Out> &outs, const QList<Line> &saved, bool receipt);
    QString _amountWords(double total, bool ar) const;
    static TextFields _docRow(const Out &o, qsizetype i, bool receipt, const QString &date);
    static QString _accNoOf(const QString &name);
    static QString _accNameOf(const QString &name);

    // Checks, saves, posts a sent voucher, records a receipt's customers and
    // resets the voucher for the next one. Raises SessionLost; another failure
    // of the save comes back as Failed with its text.
    QCoro::Task<SaveOutcome> _saveCore();
    void _resetAfterSave();

private:
    Line _newLine();
    static QCoro::Task<> _touchCustomers(QList<Line> saved, double total);

    std::optional<QList<BookItem>> books_;
    quint64 nextKey_ = 1;
    quint64 numberGen_ = 0;
    QHash<quint64, quint64> loadGen_;
};
