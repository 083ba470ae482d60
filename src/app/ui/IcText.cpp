/*
 * Splits a label with Glyph::lead() and hands the icon and the rest to TextBlock separately,
 * keeping the whole string in source_.
 */
#include "ui/IcText.h"

#include "ui/Glyph.h"

IcText::IcText(const QString &text, QWidget *parent) : IcText(text, Look{}, parent) {}

IcText::IcText(const QString &text, const Look &look, QWidget *parent) : TextBlock({}, look.style, parent), look_(look)
{
    setTextDirection(look.direction);
    setMaxLines(look.maxLines);
    setAlignment(look.alignment.value_or(look.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop));
    setSource(text);
}

void IcText::setSource(const QString &text)
{
    source_ = text;
    const GlyphLead lead = Glyph::lead(text);
    setIcon(lead.icon);
    // Without an explicit choice, a text with no symbol or with maxLines 0 gets no ellipsis.
    setElide(look_.ellipsis.value_or(lead.icon.has_value() && look_.maxLines > 0));
    setText(lead.rest);
}
