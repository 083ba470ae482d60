#include "ui/widgets.h"

#include "core/L.h"
#include "ui_kit/Sym.h"

namespace widgets {

char32_t backIcon() { return L::lang() == u"ar" ? Sym::arrowForward : Sym::arrowBack; }

}
