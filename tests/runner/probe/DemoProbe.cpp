// The program with its real start, watched from inside: once the window shows
// the text QEL_PROBE_EXPECT names, it saves a picture of the window to
// QEL_PROBE_PICTURE (when set), writes "shown" on standard output and closes
// the window. Until then it writes each new set of visible texts as "texts [...]".
#include "runner/AppWindow.h"
#include "runner/ApplicationStart.h"
#include "runner/QelRorod.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int lookEveryMs = 250;
// Lets the page finish its entrance before the picture.
constexpr int settleMs = 800;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QString shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text();
    if (const auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    return {};
}

QStringList visibleTexts(const QWidget &window)
{
    QStringList texts;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const QString text = widget->isVisible() ? shownText(widget) : QString();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

void finish(AppWindow &window)
{
    const QString picture = qEnvironmentVariable("QEL_PROBE_PICTURE");
    if (!picture.isEmpty())
        window.grab().save(picture);
    say("shown");
    window.close();
}

void watch(AppWindow &window)
{
    const QString expected = qEnvironmentVariable("QEL_PROBE_EXPECT");
    auto *timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, &window, [&window, timer, expected, last = QStringList()]() mutable {
        if (!window.IsRevealed())
            return;
        const QStringList texts = visibleTexts(window);
        if (texts != last)
            say("texts " + QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
        last = texts;
        if (expected.isEmpty() || !texts.join('\n').contains(expected))
            return;
        timer->stop();
        QTimer::singleShot(settleMs, &window, [&window] { finish(window); });
    });
    timer->start(lookEveryMs);
}

void startWatched(AppWindow &window, const QStringList &arguments)
{
    ApplicationStart::Begin(window, arguments);
    watch(window);
}

}

int main(int argc, char **argv) { return QelRorod::Run(argc, argv, startWatched); }
