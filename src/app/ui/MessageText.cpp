/*
 * Chooses the widget for a message body by asking L::longOf for a longer wording of the same text.
 */
#include "ui/MessageText.h"

#include "core/L.h"
#include "ui/Glyph.h"
#include "ui/IcText.h"
#include "ui_kit/MoreText.h"
#include "ui_kit/T.h"

namespace {

TextStyle bodyStyle() { return T::reg(14.5); }

}

QWidget *MessageText::make(const QString &body)
{
    if (const std::optional<QString> longer = L::longOf(body)) {
        // Both wordings pass through Glyph::plain here, while IcText below receives the body as it
        // came.
        return new MoreText(Glyph::plain(body), Glyph::plain(*longer), L::t(QStringLiteral("more.details")), &bodyStyle);
    }
    return new IcText(body, IcText::Look{.style = &bodyStyle});
}
