// What a card costs to paint into the window: a tall card with the kit's two
// shadows, as the checkout shows it, and a card holding a column of cards, as
// the cart does, each beside a bare window of the same size in the same run;
// and the first paint of a shadowed card of a look not seen before, beside the
// same with its shadow blurred ahead.
#include "ui_kit/CoatCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr QSize windowSize(1280, 720);

enum class Scene { Bare, Shadowed, Nested };

CoatCard::Look shadowedLook(qreal radius) { return {.padding = {16, 14, 16, 14}, .radius = radius, .shadow = true}; }

// A window on the kit's ground holding the scene's card in its middle.
class Host : public QWidget {
public:
    explicit Host(Scene scene, qreal radius = 20)
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(40, 40, 40, 40);
        if (scene == Scene::Shadowed) {
            auto *card = new CoatCard(shadowedLook(radius));
            card->setFixedSize(430, 600);
            column->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
        }
        if (scene == Scene::Nested) {
            auto *outer = new CoatCard({.padding = {10, 10, 10, 10}, .radius = 16});
            outer->setFixedSize(480, 640);
            for (int row = 0; row < 8; ++row) {
                auto *inner = new CoatCard({.padding = {8, 8, 8, 8}, .radius = 12});
                inner->setFixedHeight(70);
                outer->content()->addWidget(inner);
            }
            column->addWidget(outer, 0, Qt::AlignHCenter | Qt::AlignTop);
        }
        resize(windowSize);
        show();
    }
};

void BM_RepaintWindow(benchmark::State &state)
{
    Host host(Scene(state.range(0)));
    QCoreApplication::processEvents();
    host.repaint();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        host.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    static const char *const names[] = {"bare window", "shadowed card", "card of cards"};
    state.SetLabel(names[state.range(0)]);
}

BENCHMARK(BM_RepaintWindow)
    ->Arg(int(Scene::Bare))
    ->Arg(int(Scene::Shadowed))
    ->Arg(int(Scene::Nested))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every iteration's card has a corner of its own, so no blur of an earlier one serves it.
void BM_FirstPaintOfShadowedCard(benchmark::State &state)
{
    const bool ahead = state.range(0) != 0;
    qreal radius = 20;
    for (auto _ : state) {
        radius += 0.001;
        Host host(Scene::Shadowed, radius);
        auto *card = host.findChild<CoatCard *>();
        card->hide();
        QCoreApplication::processEvents();
        if (ahead)
            CoatCard::blurAhead(shadowedLook(radius), host.devicePixelRatioF());
        card->show();
        QElapsedTimer clock;
        clock.start();
        host.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.SetLabel(ahead ? "blurred ahead" : "blurred at its paint");
}

BENCHMARK(BM_FirstPaintOfShadowedCard)->Arg(0)->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
