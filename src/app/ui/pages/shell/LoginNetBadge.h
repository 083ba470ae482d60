#pragma once

#include <QWidget>
#include <optional>

// The login page's own network badge ("login.net"): a dot and "Online" in
// green or "Offline" in red on a white pill; hidden while the state is unknown.
class LoginNetBadge : public QWidget {
    Q_OBJECT
public:
    explicit LoginNetBadge(QWidget *parent = nullptr);

    void setOnline(std::optional<bool> online);
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor tint() const;

    bool online_ = false;
};
