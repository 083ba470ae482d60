#pragma once

#include <QProxyStyle>

// The program's style over Qt's own: every scroll bar, of a page or of a
// list, is the kit's thin one in the palette's colours, with a rounded
// handle and no arrow buttons. Qt puts a vertical bar at the reading side's
// end (the left in right-to-left layouts), so no direction is handled here.
// Shortcut letters are not underlined and Qt's dialog buttons have no icons.
class KitStyle : public QProxyStyle {
public:
    static constexpr int barWidth = 8;
    static constexpr int handleMin = 32;

    // Makes the kit's style the application's, once.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
};
