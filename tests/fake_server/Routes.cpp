#include "Routes.h"

namespace fake {

void installRoutes(Server &server)
{
    installSignInRoutes(server);
}

}
