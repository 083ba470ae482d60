#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A report design's layout as read from its JSON: bands and the elements
// drawn in them, in millimetres from the top-left corner of their band.
struct ReportLayout {
    struct Font {
        // Points; 0 or less means the page default.
        double size = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::optional<QString> color;
        std::optional<QString> family;
    };

    struct Band {
        double height = 0;
        bool visible = true;
        std::optional<QString> printOn;
    };

    struct Element {
        std::optional<QString> band;
        std::optional<QString> type;
        double x = 0;
        double y = 0;
        double w = 0;
        double h = 0;
        std::optional<QString> text;
        std::optional<QString> binding;
        std::optional<QString> expr;
        std::optional<QString> src;
        std::optional<QString> prefix;
        std::optional<QString> format;
        std::optional<QString> align;
        std::optional<QString> valign;
        std::optional<QString> back;
        bool border = false;
        std::optional<QString> borderColor;
        double borderW = 0;
        qint64 rotate = 0;
        std::optional<Font> font;

        QString typeText() const { return type.value_or(QString()); }
        QString bindingText() const { return binding.value_or(QString()); }
    };

    std::optional<QString> lang;
    bool detailWrap = false;
    std::optional<QString> bgImg;
    bool bgPrint = false;
    qint64 labelCols = 0;
    double labelGapX = 0;
    double labelGapY = 0;
    // Keyed by the band's name exactly as written.
    QHash<QString, Band> bands;
    QList<Element> elements;

    // The band when it exists and is visible.
    const Band *shown(const QString &name) const
    {
        const auto found = bands.constFind(name);
        return found != bands.cend() && found->visible ? &*found : nullptr;
    }
};
