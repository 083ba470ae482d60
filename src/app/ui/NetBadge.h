#pragma once

#include <QWidget>

// The glass pill at the top of the header band ("net.badge"): a dot and a word
// for whether the last exchange with the server got a reply, then the kind of
// session ("Online" or, in amber, "Offline"). Nothing shows until the first
// exchange; it redraws on every change of the connection or the sync state.
// It is made inside the header it stands in: shown at the first exchange
// without a parent, it would be a window of its own.
class NetBadge : public QWidget {
    Q_OBJECT
public:
    explicit NetBadge(QWidget *parent);

    // What the badge says, as read out: "<reply word> · <session kind>".
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    struct Part;
    QList<Part> parts() const;
};
